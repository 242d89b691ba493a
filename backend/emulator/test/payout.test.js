'use strict';
// Payouts of "withdraw": each paid once whatever becomes of ZEBEDEE's reply, to the ZEBEDEE
// account's gamertag of the moment, a new day told to the game before anything is paid, and
// the day's limit per ZEBEDEE account held by servers running withdrawals at the same time.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, Player, post, setClock, advanceClock, linkZebedee } = require('./helpers');

const kSettings = { sessionTicketLifetimeSeconds: 90 * 86400, internalData: { dailyPointsCap: 5000 } };
const kStillChecking = 'Your last withdrawal is still being confirmed by ZEBEDEE. Please try again in a moment.';

async function fund(player, points) {
  for (let left = points; left > 0; left -= Math.min(100, left)) {
    const r = await player.call('addPoint', { amount: Math.min(100, left) });
    assert.equal(r.success, true, `funding failed: ${r.data}`);
  }
}

async function paid(emu, gamertag) {
  const r = await fetch(`${emu.url}/_emulator/zbd/paid?gamertag=${gamertag}`);
  return r.json();
}

describe('withdrawal payouts', () => {
  let emu;
  before(async () => {
    emu = await startEmulator({ titleSettings: kSettings });
    await setClock(emu, '2027-02-10T12:00:00Z');
  });
  after(() => emu.stop());

  it('pays once when ZEBEDEE settles a payment but its reply is lost', async () => {
    const p = await Player.signIn(emu);
    await linkZebedee(p, 'hank');
    await fund(p, 100);
    await post(`${emu.url}/_emulator/faults`, { losePaymentReplies: 1 });
    const lost = await p.call('withdraw', { amount: 60 });
    assert.deepEqual(lost, { type: 'withdraw', success: false, data: kStillChecking });
    assert.deepEqual(await paid(emu, 'hank'), { sats: 60, payments: 1 }, 'ZEBEDEE paid');
    assert.deepEqual(await p.currencies(), { PT: 40, SR: 60, KV: 0 }, 'nothing given back for a paid withdrawal');
    // At once, the first withdrawal may still be running elsewhere: it is left alone.
    assert.deepEqual(await p.call('withdraw', { amount: 60 }),
      { type: 'withdraw', success: false, data: 'Another withdrawal is on its way. Please try again in a moment.' });
    assert.deepEqual(await paid(emu, 'hank'), { sats: 60, payments: 1 });
    await advanceClock(emu, 61);
    const again = await p.call('withdraw', { amount: 60 });
    assert.deepEqual(again, { type: 'withdraw', success: true, data: 'WITHDRAW SUCCESSFUL! 60 sats sent to hank' });
    assert.deepEqual(await paid(emu, 'hank'), { sats: 60, payments: 1 }, 'the retry found the payment and paid nothing more');
    assert.deepEqual(await p.currencies(), { PT: 40, SR: 60, KV: 0 });
    assert.equal((await p.call('withdraw', { amount: 40 })).success, true);
    assert.deepEqual(await paid(emu, 'hank'), { sats: 100, payments: 2 });
    assert.deepEqual(await p.currencies(), { PT: 0, SR: 100, KV: 0 });
  });

  it('pays the gamertag the ZEBEDEE account has at payout time', async () => {
    const p = await Player.signIn(emu);
    await linkZebedee(p, 'ivy');
    await fund(p, 50);
    assert.equal((await post(`${emu.url}/_emulator/zbd/rename`, { from: 'ivy', to: 'ivy_renamed' })).status, 200);
    // Someone else takes the old gamertag: the payment must not go to them.
    const other = await Player.signIn(emu);
    await linkZebedee(other, 'ivy');
    const r = await p.call('withdraw', { amount: 30 });
    assert.deepEqual(r, { type: 'withdraw', success: true, data: 'WITHDRAW SUCCESSFUL! 30 sats sent to ivy_renamed' });
    assert.deepEqual(await paid(emu, 'ivy_renamed'), { sats: 30, payments: 1 });
    assert.deepEqual(await paid(emu, 'ivy'), { sats: 0, payments: 0 });
  });

  it('tells the game of a new day before paying, and the day starts afresh', async () => {
    const p = await Player.signIn(emu);
    await linkZebedee(p, 'judy');
    await fund(p, 300);
    assert.equal((await p.call('withdraw', { amount: 200 })).success, true);
    await advanceClock(emu, 86400);
    // The game still counts yesterday's 200 and asks for what is left of the limit: nothing.
    const r = await p.call('withdraw', { amount: 0 });
    assert.deepEqual(r, { type: 'hasDayPassed', success: true, data: 'A new day has begun: you can withdraw 200 sats today.' });
    assert.deepEqual(await p.call('setsatRedeemed'), { type: 'setsatRedeemed', success: true, data: '0' });
    assert.deepEqual(await p.currencies(), { PT: 100, SR: 0, KV: 0 });
    assert.equal((await p.call('withdraw', { amount: 100 })).success, true);
    assert.deepEqual(await paid(emu, 'judy'), { sats: 300, payments: 2 });
    const full = await p.call('withdraw', { amount: 0 });
    assert.equal(full.type, 'withdraw');
    assert.equal(full.success, false);
  });
});

describe('withdrawals on several servers at once', () => {
  const servers = [];
  before(async () => {
    servers.push(await startEmulator({ titleSettings: kSettings }));
    // More front ends on the same store, as a real title runs its cloud functions on many
    // machines at once.
    for (let i = 0; i < 3; ++i) servers.push(await startEmulator({ titleSettings: kSettings, dbPath: servers[0].dbPath }));
    for (const s of servers) await setClock(s, '2027-02-11T09:00:00Z');
  });
  after(async () => {
    for (const s of servers) await s.stop();
  });

  it('50 withdrawals by players sharing one ZEBEDEE account pay exactly the day\'s limit', async () => {
    const players = [];
    for (let i = 0; i < 10; ++i) {
      const p = await Player.signIn(servers[0]);
      // As the game does after each sign-in: the player's record starts its withdrawal day,
      // so that no withdrawal below is taken for the first of a new day.
      assert.equal((await p.call('createUser')).success, true);
      await linkZebedee(p, 'kim');
      await fund(p, 100);
      players.push(p);
    }
    const results = await Promise.all(Array.from({ length: 50 }, (_, i) => {
      const p = players[i % players.length];
      return new Player(servers[i % servers.length], p.login).call('withdraw', { amount: 20 });
    }));
    const accepted = results.filter((r) => r.success);
    assert.equal(accepted.length * 20, 200, `paid ${accepted.length} of 20 sats: ${JSON.stringify(results.filter((r) => !r.success).map((r) => r.data).slice(0, 3))}`);
    assert.deepEqual(await paid(servers[0], 'kim'), { sats: 200, payments: accepted.length });
    let pt = 0;
    let sr = 0;
    for (const p of players) {
      const c = await p.currencies();
      pt += c.PT;
      sr += c.SR;
    }
    assert.equal(pt, 1000 - 200, 'only the paid withdrawals cost points');
    assert.equal(sr, 200);
  });
});
