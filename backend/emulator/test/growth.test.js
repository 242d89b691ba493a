'use strict';
// What a client may add to its own points: fortune-wheel prizes (amounts of the title's prize
// table, a number of payouts a day) and follow-and-win pages (each of the title's pages once
// per player). Every refusal says why and changes no balance.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { startEmulator, Player, setClock, advanceClock } = require('./helpers');

const title = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'title-settings.json'), 'utf8'));
const game = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', '..', 'config', 'settings.json'), 'utf8'));
const kLinks = title.internalData.followLinks;

describe('wheel prizes and follow-and-win pages', () => {
  let emu;
  before(async () => {
    emu = await startEmulator({ titleSettings: { sessionTicketLifetimeSeconds: 90 * 86400 } });
    await setClock(emu, '2027-05-04T09:00:00Z');
  });
  after(() => emu.stop());

  it('the title pays exactly the pages the game links to', () => {
    assert.deepEqual(kLinks, game.links.followAndWin);
  });

  it('pays a wheel prize of the table and refuses any other amount, saying why', async () => {
    const p = await Player.signIn(emu);
    for (const amount of title.internalData.wheelPrizes) {
      assert.equal((await p.call('addPoint', { amount })).success, true, `prize ${amount}`);
    }
    const paid = title.internalData.wheelPrizes.reduce((a, b) => a + b, 0);
    for (const amount of [7, 11, 99]) {
      const r = await p.call('addPoint', { amount });
      assert.deepEqual(r, { type: 'addPoint', success: false, data: `${amount} sats is not a prize of the wheel.` });
    }
    assert.equal((await p.currencies()).PT, paid);
  });

  it('pays the wheel a set number of times a UTC day', async () => {
    const p = await Player.signIn(emu);
    const perDay = title.internalData.wheelPayoutsPerDay;
    for (let i = 0; i < perDay; i++) assert.equal((await p.call('addPoint', { amount: 10 })).success, true, `payout ${i + 1}`);
    const over = await p.call('addPoint', { amount: 10 });
    assert.deepEqual(over, { type: 'addPoint', success: false, data: `The wheel paid ${perDay} prizes today. Come back tomorrow.` });
    assert.equal((await p.currencies()).PT, 10 * perDay);
    const other = await Player.signIn(emu);
    assert.equal((await other.call('addPoint', { amount: 10 })).success, true, 'the count is per player');
    await advanceClock(emu, 86400);
    assert.equal((await p.call('addPoint', { amount: 10 })).success, true, 'a new day pays again');
  });

  it('pays each follow-and-win page once per player, whatever the device keeps', async () => {
    const customId = crypto.randomUUID();
    const p = await Player.signIn(emu, customId);
    const reward = title.internalData.followReward;
    const cases = [
      { args: { amount: reward, link: 'http://127.0.0.1:47800/links/elsewhere' }, data: 'This page pays no reward.' },
      { args: { amount: reward, link: 42 }, data: 'This page pays no reward.' },
      { args: { amount: reward + 10, link: kLinks[0] }, data: `This page pays ${reward} sats.` },
    ];
    for (const { args, data } of cases) {
      assert.deepEqual(await p.call('addPoint', args), { type: 'addPoint', success: false, data }, JSON.stringify(args));
    }
    assert.equal((await p.currencies()).PT, 0);
    assert.equal((await p.call('addPoint', { amount: reward, link: kLinks[0] })).success, true);
    assert.deepEqual(await p.call('addPoint', { amount: reward, link: kLinks[0] }),
      { type: 'addPoint', success: false, data: 'This page has already paid its reward.' });
    // The same account signing in afresh (the device's own record of paid pages wiped) is not
    // paid again.
    const again = await Player.signIn(emu, customId);
    assert.equal(again.id, p.id);
    assert.equal((await again.call('addPoint', { amount: reward, link: kLinks[0] })).success, false);
    assert.equal((await again.call('addPoint', { amount: reward, link: kLinks[1] })).success, true, 'another page pays');
    const friend = await Player.signIn(emu);
    assert.equal((await friend.call('addPoint', { amount: reward, link: kLinks[0] })).success, true, 'another player is paid');
    assert.equal((await p.currencies()).PT, 2 * reward);
  });
});
