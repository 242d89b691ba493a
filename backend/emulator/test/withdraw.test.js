'use strict';
// ZEBEDEE sign-in through "getUserData" and withdrawals through "withdraw": the daily
// limit per player and per ZEBEDEE account, the balance, payments that fail, and many
// withdrawals at once.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const {
  startEmulator, Player, post, setClock, advanceClock, pkcePair, approveZebedee, linkZebedee, kClientId, kRedirect,
} = require('./helpers');

// Funding goes through the wheel's prizes: every amount the tests need, as often as they need.
const kSettings = {
  sessionTicketLifetimeSeconds: 90 * 86400,
  internalData: { dailyPointsCap: 5000, wheelPrizes: [10, 30, 45, 100], wheelPayoutsPerDay: 1000 },
};

async function fund(player, points) {
  for (let left = points; left > 0; left -= Math.min(100, left)) {
    const r = await player.call('addPoint', { amount: Math.min(100, left) });
    assert.equal(r.success, true, `funding failed: ${r.data}`);
  }
}

async function paidTo(emu, gamertag) {
  const r = await fetch(`${emu.url}/_emulator/zbd/paid?gamertag=${gamertag}`);
  return (await r.json()).sats;
}

describe('ZEBEDEE sign-in and withdrawals', () => {
  let emu;
  before(async () => {
    emu = await startEmulator({ titleSettings: kSettings });
    await setClock(emu, '2027-02-10T12:00:00Z');
  });
  after(() => emu.stop());

  it('withdraw asks for a ZEBEDEE sign-in when no account is linked', async () => {
    const p = await Player.signIn(emu);
    await fund(p, 100);
    assert.deepEqual(await p.call('withdraw', { amount: 50 }), { type: 'withdraw', success: false, data: 'please login with ZEBEDEE' });
    assert.equal((await p.currencies()).PT, 100);
  });

  it('getUserData links the account and returns e-mail and gamer tag, without any secret', async () => {
    const p = await Player.signIn(emu);
    const { verifier, challenge } = pkcePair();
    const { code } = await approveZebedee(emu, { gamertag: 'alice', challenge });
    const r = await p.client('ExecuteCloudScript', {
      FunctionName: 'getUserData', GeneratePlayStreamEvent: true,
      FunctionParameter: { client_id: kClientId, code_verifier: verifier, grant_type: 'authorization_code', redirect_uri: kRedirect, code },
    });
    assert.deepEqual(r.json.data.FunctionResult, { type: 'getUserData', success: true, data: { email: 'alice@zbd.local', gamertag: 'alice' } });
    for (const secret of ['local-dev-client-secret', 'local-dev-api-key', verifier, code]) {
      assert.ok(!r.text.includes(secret), 'no secret, verifier or code in the reply or its logs');
    }
  });

  it('getUserData refuses a wrong verifier, a reused code and a missing code, and links nothing', async () => {
    const p = await Player.signIn(emu);
    const { verifier, challenge } = pkcePair();
    const { code } = await approveZebedee(emu, { gamertag: 'mallory', challenge });
    const args = { client_id: kClientId, code_verifier: pkcePair().verifier, grant_type: 'authorization_code', redirect_uri: kRedirect, code };
    const failed = { type: 'getUserData', success: false, data: null };
    assert.deepEqual(await p.call('getUserData', args), failed, 'wrong verifier');
    assert.deepEqual(await p.call('getUserData', { ...args, code_verifier: verifier }), failed, 'the code was spent by the failed try');
    const { code: code2 } = await approveZebedee(emu, { gamertag: 'mallory', challenge });
    assert.deepEqual(await p.call('getUserData', { ...args, code_verifier: verifier, code: undefined }), failed, 'missing code');
    assert.deepEqual(await p.call('getUserData', { ...args, code_verifier: verifier, code: code2, client_id: 'other' }), failed, 'other client');
    await fund(p, 10);
    assert.equal((await p.call('withdraw', { amount: 5 })).data, 'please login with ZEBEDEE');
  });

  it('pays through ZEBEDEE up to the day\'s limit and refuses what is above it or above the balance', async () => {
    const p = await Player.signIn(emu);
    await linkZebedee(p, 'bob');
    await fund(p, 500);
    const state = async () => ({ ...(await p.currencies()), paid: await paidTo(emu, 'bob') });
    for (const amount of [0, -10, 201, 12.5, '100', null]) {
      const r = await p.call('withdraw', { amount });
      assert.equal(r.success, false, `amount ${JSON.stringify(amount)} must be refused`);
    }
    assert.deepEqual(await state(), { PT: 500, SR: 0, KV: 0, paid: 0 });
    const first = await p.call('withdraw', { amount: 150 });
    assert.deepEqual(first, { type: 'withdraw', success: true, data: 'WITHDRAW SUCCESSFUL! 150 sats sent to bob' });
    assert.deepEqual(await state(), { PT: 350, SR: 150, KV: 0, paid: 150 });
    assert.deepEqual(await p.call('getsatRedeemed'), { type: 'getsatRedeemed', success: true, data: '150' });
    const over = await p.call('withdraw', { amount: 60 });
    assert.deepEqual(over, { type: 'withdraw', success: false, data: 'You can withdraw 50 more sats today.' });
    assert.deepEqual(await state(), { PT: 350, SR: 150, KV: 0, paid: 150 });
    assert.equal((await p.call('withdraw', { amount: 50 })).success, true);
    assert.equal((await p.call('withdraw', { amount: 1 })).success, false);
    assert.deepEqual(await state(), { PT: 300, SR: 200, KV: 0, paid: 200 });
    assert.equal((await p.call('setsatRedeemed')).data, '200', 'the client cannot clear the day\'s count');

    await advanceClock(emu, 86400);
    assert.equal((await p.call('hasDayPassed')).success, true);
    assert.equal((await p.currencies()).SR, 0);
    assert.equal((await p.call('withdraw', { amount: 200 })).success, true);
    assert.deepEqual(await state(), { PT: 100, SR: 200, KV: 0, paid: 400 });
  });

  it('refuses a withdrawal above the balance', async () => {
    const p = await Player.signIn(emu);
    await linkZebedee(p, 'carol');
    await fund(p, 30);
    const r = await p.call('withdraw', { amount: 40 });
    assert.deepEqual(r, { type: 'withdraw', success: false, data: 'NOT ENOUGH BALANCE! You have 30 sats.' });
    assert.deepEqual(await p.currencies(), { PT: 30, SR: 0, KV: 0 });
  });

  it('deducts nothing when ZEBEDEE does not confirm the payment', async () => {
    const p = await Player.signIn(emu);
    await linkZebedee(p, 'dave');
    await fund(p, 100);
    await post(`${emu.url}/_emulator/faults`, { paymentFailure: 'Insufficient project balance' });
    try {
      const r = await p.call('withdraw', { amount: 80 });
      assert.deepEqual(r, { type: 'withdraw', success: false, data: 'Payment failed: Insufficient project balance' });
    } finally {
      await post(`${emu.url}/_emulator/faults`, { paymentFailure: null });
    }
    assert.deepEqual(await p.currencies(), { PT: 100, SR: 0, KV: 0 });
    assert.equal(await paidTo(emu, 'dave'), 0);
    assert.equal((await p.call('withdraw', { amount: 80 })).success, true);
  });

  it('keeps the day\'s limit per ZEBEDEE account across players and a changed gamertag', async () => {
    const a = await Player.signIn(emu);
    const b = await Player.signIn(emu);
    await linkZebedee(a, 'erin');
    await linkZebedee(b, 'erin');
    await fund(a, 300);
    await fund(b, 300);
    assert.equal((await a.call('withdraw', { amount: 120 })).success, true);
    assert.deepEqual(await b.call('withdraw', { amount: 100 }), { type: 'withdraw', success: false, data: 'You can withdraw 80 more sats today.' });
    const renamed = await post(`${emu.url}/_emulator/zbd/rename`, { from: 'erin', to: 'erin_new' });
    assert.equal(renamed.status, 200);
    const relinked = await linkZebedee(b, 'erin_new');
    assert.equal(relinked.data.gamertag, 'erin_new');
    assert.equal((await b.call('withdraw', { amount: 100 })).success, false, 'the same ZEBEDEE user keeps the limit');
    assert.equal((await b.call('withdraw', { amount: 80 })).success, true);
    assert.equal(await paidTo(emu, 'erin_new'), 200);
  });

  it('50 withdrawals at once never pay more than the limit or the balance', async () => {
    const rich = await Player.signIn(emu);
    await linkZebedee(rich, 'frank');
    await fund(rich, 1000);
    const poor = await Player.signIn(emu);
    await linkZebedee(poor, 'grace');
    await fund(poor, 45);
    const burst = (p, amount) => Promise.all(Array.from({ length: 50 }, () => p.call('withdraw', { amount })));
    const [richResults, poorResults] = await Promise.all([burst(rich, 7), burst(poor, 10)]);

    const richPaid = richResults.filter((r) => r.success).length * 7;
    assert.equal(richPaid, 196, 'as many 7-sat payments as fit in 200');
    assert.deepEqual(await rich.currencies(), { PT: 1000 - richPaid, SR: richPaid, KV: 0 });
    assert.equal(await paidTo(emu, 'frank'), richPaid);

    const poorPaid = poorResults.filter((r) => r.success).length * 10;
    assert.equal(poorPaid, 40, 'as many 10-sat payments as the balance covers');
    assert.deepEqual(await poor.currencies(), { PT: 5, SR: 40, KV: 0 });
    assert.equal(await paidTo(emu, 'grace'), 40);
  });
});
