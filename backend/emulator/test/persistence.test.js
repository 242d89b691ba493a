'use strict';
// State lives in one SQLite file: it survives a restart of the emulator and a SIGKILL in
// the middle of writes, and every acknowledged call is still there afterwards.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const path = require('node:path');
const Database = require('better-sqlite3');
const { startEmulator, Player, post, tempDir } = require('./helpers');

const kWheel = { wheelPrizes: [1, 77], wheelPayoutsPerDay: 1000000 };
const kSettings = { internalData: { dailyPointsCap: 1000000, ...kWheel } };

describe('persistence', () => {
  it('keeps accounts, balances and names across a restart', async () => {
    const dir = tempDir();
    const customId = crypto.randomUUID();
    let emu = await startEmulator({ dir, titleSettings: kSettings });
    const p = await Player.signIn(emu, customId);
    await p.call('addPoint', { amount: 77 });
    await p.client('UpdateUserTitleDisplayName', { DisplayName: 'Keeper' });
    await fetch(`${emu.url}/rtdb/keeper.json`, { method: 'PUT', body: '{"GamerTag":"keeper"}' });
    assert.equal((await emu.stop()).code, 0);

    emu = await startEmulator({ dir, titleSettings: kSettings });
    try {
      const again = await Player.signIn(emu, customId);
      assert.equal(again.id, p.id);
      assert.equal(again.login.NewlyCreated, false);
      assert.equal((await again.currencies()).PT, 77);
      const info = await again.client('GetAccountInfo');
      assert.equal(info.json.data.AccountInfo.TitleInfo.DisplayName, 'Keeper');
      assert.deepEqual(await (await fetch(`${emu.url}/rtdb/keeper.json`)).json(), { GamerTag: 'keeper' });
      const old = await post(`${emu.url}/Client/GetAccountInfo`, {}, { 'X-Authorization': p.ticket });
      assert.equal(old.status, 200, 'a session ticket outlives a restart');
    } finally {
      await emu.stop();
    }
  });

  it('loses no acknowledged write and no consistency when killed mid-write', async () => {
    const kWorkers = 8;
    const dir = tempDir();
    const customId = crypto.randomUUID();
    let emu = await startEmulator({ dir, titleSettings: kSettings });
    const p = await Player.signIn(emu, customId);
    let acknowledged = 0;
    let sent = 0;
    let killed = false;
    const worker = async () => {
      while (!killed) {
        sent += 1;
        try {
          const r = await p.call('addPoint', { amount: 1 });
          if (r.success) acknowledged += 1;
        } catch {
          return; // the connection died with the process
        }
        if (acknowledged >= 200 && !killed) {
          killed = true;
          await emu.kill();
        }
      }
    };
    await Promise.all(Array.from({ length: kWorkers }, worker));
    assert.equal((await emu.exited).signal, 'SIGKILL');

    const db = new Database(path.join(dir, 'backend.sqlite'));
    assert.equal(db.pragma('integrity_check', { simple: true }), 'ok');
    db.close();

    // With a daily cap just above what was sent, the calls left before the cap show the
    // daily count the cloud functions kept. A function's server calls commit one by one, and
    // addPoint grants the point before it counts it (a failure between never costs the player
    // a prize), so a kill may leave each call in flight granted but not counted: the count
    // never runs ahead of the balance, and trails it by at most one call per worker.
    const cap = sent + 5;
    emu = await startEmulator({ dir, titleSettings: { internalData: { dailyPointsCap: cap, ...kWheel } } });
    try {
      const again = await Player.signIn(emu, customId);
      const pt = (await again.currencies()).PT;
      assert.ok(pt >= acknowledged, `balance ${pt} holds every acknowledged call (${acknowledged})`);
      assert.ok(pt <= sent, `balance ${pt} holds no call that was never sent (${sent})`);
      let more = 0;
      while ((await again.call('addPoint', { amount: 1 })).success) more += 1;
      assert.ok(more >= cap - pt, `the daily count (${cap - more}) ran ahead of the balance (${pt})`);
      assert.ok(more <= cap - pt + kWorkers, `the daily count (${cap - more}) trails the balance (${pt}) by more than the calls in flight`);
    } finally {
      await emu.stop();
    }
  });
});
