'use strict';
// The PlayFab Client API calls: sign-in, session tickets, envelopes and error codes, display
// names, statistics and leaderboards with their resets, inventory.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { startEmulator, Player, post, setClock, advanceClock } = require('./helpers');

const kOperations = ['GetAccountInfo', 'UpdateUserTitleDisplayName', 'UpdatePlayerStatistics', 'GetLeaderboard',
  'GetLeaderboardAroundPlayer', 'GetUserInventory', 'ExecuteCloudScript'];

function assertError(r, status, error, errorCode) {
  assert.equal(r.status, status, r.text);
  assert.equal(r.json.code, status);
  assert.equal(r.json.error, error);
  assert.equal(r.json.errorCode, errorCode);
  assert.equal(typeof r.json.errorMessage, 'string');
  assert.ok(!/\bat .*\.js:\d+/.test(r.text), `no stack trace in ${r.text}`);
}

describe('PlayFab Client API', () => {
  let emu;
  let login;
  before(async () => {
    // This title lets clients post statistics, so that the boards can be filled directly.
    emu = await startEmulator({ titleSettings: { sessionTicketLifetimeSeconds: 86400, allowClientToPostPlayerStatistics: true } });
    login = (body) => post(`${emu.url}/Client/LoginWithCustomID`, body);
  });
  after(() => emu.stop());

  it('LoginWithCustomID creates an account once and returns the currencies', async () => {
    const customId = crypto.randomUUID();
    const body = { TitleId: 'V4N7R', CustomId: customId, CreateAccount: true, InfoRequestParameters: { GetUserVirtualCurrency: true } };
    const first = await login(body);
    assert.equal(first.status, 200);
    assert.equal(first.json.code, 200);
    assert.equal(first.json.status, 'OK');
    const d = first.json.data;
    assert.equal(d.NewlyCreated, true);
    assert.match(d.PlayFabId, /^[0-9A-F]{16}$/);
    assert.ok(d.SessionTicket.length > 20);
    assert.deepEqual(d.InfoResultPayload.UserVirtualCurrency, { PT: 0, SR: 0, KV: 0, ZD: 0 });
    const again = await login(body);
    assert.equal(again.json.data.NewlyCreated, false);
    assert.equal(again.json.data.PlayFabId, d.PlayFabId);
    assert.notEqual(again.json.data.SessionTicket, d.SessionTicket);
    assert.equal((await login({ TitleId: 'V4N7R', CustomId: customId })).json.data.InfoResultPayload, undefined);
  });

  it('LoginWithCustomID refuses bad requests', async () => {
    const cases = [
      [{ TitleId: 'OTHER', CustomId: 'x', CreateAccount: true }, 400, 'InvalidTitleId', 1004],
      [{ TitleId: 'V4N7R', CustomId: crypto.randomUUID(), CreateAccount: false }, 400, 'AccountNotFound', 1001],
      [{ TitleId: 'V4N7R', CreateAccount: true }, 400, 'InvalidParams', 1000],
      [{ TitleId: 'V4N7R', CustomId: 'x'.repeat(101), CreateAccount: true }, 400, 'InvalidParams', 1000],
      [{ TitleId: 'V4N7R', CustomId: 'x', CreateAccount: 'yes' }, 400, 'InvalidParams', 1000],
      [{ TitleId: 'V4N7R', CustomId: 'x', CreateAccount: true, InfoRequestParameters: 5 }, 400, 'InvalidParams', 1000],
    ];
    for (const [body, status, error, code] of cases) assertError(await login(body), status, error, code);
  });

  it('checks the session ticket on every other call', async () => {
    const p = await Player.signIn(emu);
    for (const op of kOperations) {
      assertError(await post(`${emu.url}/Client/${op}`, {}), 401, 'NotAuthenticated', 1074);
      for (const ticket of ['nonsense', `${p.id}-forged`, p.ticket.slice(0, -1), 'x'.repeat(500)]) {
        assertError(await post(`${emu.url}/Client/${op}`, {}, { 'X-Authorization': ticket }), 401, 'InvalidSessionTicket', 1100);
      }
    }
  });

  it('answers malformed requests with an error envelope', async () => {
    const p = await Player.signIn(emu);
    const headers = { 'X-Authorization': p.ticket };
    for (const body of ['{"FunctionName": ', 'not json', '[1,2]', 'null', '"text"']) {
      assertError(await post(`${emu.url}/Client/ExecuteCloudScript`, body, headers), 400, 'InvalidRequest', 1071);
    }
    assertError(await post(`${emu.url}/Client/ExecuteCloudScript`, { FunctionName: 7 }, headers), 400, 'InvalidParams', 1000);
    assertError(await post(`${emu.url}/Client/NoSuchCall`, {}, headers), 404, 'InvalidRequest', 1071);
    const asSuccess = await post(`${emu.url}/Client/NoSuchCall`, {}, { ...headers, 'X-ReportErrorAsSuccess': 'true' });
    assert.equal(asSuccess.status, 200);
    assert.equal(asSuccess.json.code, 404);
    assert.equal(asSuccess.json.error, 'InvalidRequest');
    const get = await fetch(`${emu.url}/Client/GetAccountInfo`, { headers });
    assert.equal(get.status, 405);
    const big = await post(`${emu.url}/Client/ExecuteCloudScript`, `{"FunctionName":"x","FunctionParameter":"${'y'.repeat(2 * 1024 * 1024)}"}`, headers);
    assert.equal(big.status, 413);
  });

  it('a session ticket expires after its lifetime', async () => {
    const p = await Player.signIn(emu);
    assert.equal((await p.client('GetAccountInfo')).status, 200);
    await advanceClock(emu, 86401);
    assertError(await p.client('GetAccountInfo'), 401, 'InvalidSessionTicket', 1100);
  });

  it('display names follow PlayFab\'s rules and are unique per title', async () => {
    const a = await Player.signIn(emu);
    const b = await Player.signIn(emu);
    const info = async (p) => (await p.client('GetAccountInfo')).json.data.AccountInfo;
    const fresh = await info(a);
    assert.equal(fresh.PlayFabId, a.id);
    assert.equal('DisplayName' in fresh.TitleInfo, false, 'no display name is an absent key');
    const name = `Ann${crypto.randomBytes(3).toString('hex')}`;
    const set = await a.client('UpdateUserTitleDisplayName', { DisplayName: name });
    assert.deepEqual(set.json, { code: 200, status: 'OK', data: { DisplayName: name } });
    assert.equal((await info(a)).TitleInfo.DisplayName, name);
    assert.equal((await a.client('UpdateUserTitleDisplayName', { DisplayName: name })).status, 200, 'one\'s own name again');
    const cases = [
      [{ DisplayName: '' }, 'InvalidParams', 1000],
      [{ DisplayName: 'ab' }, 'InvalidParams', 1000],
      [{ DisplayName: 'x'.repeat(26) }, 'InvalidParams', 1000],
      [{ DisplayName: 'bad\nname' }, 'InvalidParams', 1000],
      [{ DisplayName: '     ' }, 'InvalidParams', 1000],
      [{}, 'InvalidParams', 1000],
      [{ DisplayName: name }, 'NameNotAvailable', 1058],
      [{ DisplayName: name.toUpperCase() }, 'NameNotAvailable', 1058],
    ];
    for (const [body, error, code] of cases) assertError(await b.client('UpdateUserTitleDisplayName', body), 400, error, code);
    assert.equal('DisplayName' in (await info(b)).TitleInfo, false, 'refused names change nothing');
    assert.equal((await b.client('UpdateUserTitleDisplayName', { DisplayName: 'x'.repeat(25) })).status, 200);
    const other = await b.client('GetAccountInfo', { PlayFabId: a.id });
    assert.equal(other.json.data.AccountInfo.TitleInfo.DisplayName, name);
  });

  it('boards rank by value with positions, names and each board\'s next reset', async () => {
    // Wednesday 17 March 2027, 15:00 UTC
    await setClock(emu, '2027-03-17T15:00:00Z');
    const players = [];
    for (let i = 0; i < 4; i++) {
      const p = await Player.signIn(emu);
      await p.client('UpdateUserTitleDisplayName', { DisplayName: `Rank${i}${crypto.randomBytes(2).toString('hex')}` });
      players.push(p);
    }
    const values = [30, 70, 50, 10];
    for (const [i, p] of players.entries()) {
      for (const name of ['Daily', 'PlayerScore', 'Monthly', 'Custom']) {
        const r = await p.client('UpdatePlayerStatistics', { Statistics: [{ StatisticName: name, Value: values[i] }] });
        assert.deepEqual(r.json, { code: 200, status: 'OK', data: {} });
      }
    }
    const expected = { Daily: '2027-03-18T00:00:00.000Z', PlayerScore: '2027-03-22T00:00:00.000Z', Monthly: '2027-04-01T00:00:00.000Z', Custom: undefined };
    for (const [name, next] of Object.entries(expected)) {
      const r = await players[0].client('GetLeaderboard', { StatisticName: name, StartPosition: 0, MaxResultsCount: 10, ProfileConstraints: { ShowDisplayName: true } });
      const d = r.json.data;
      assert.equal(d.NextReset, next, name);
      const mine = d.Leaderboard.filter((e) => players.some((p) => p.id === e.PlayFabId));
      assert.deepEqual(mine.map((e) => e.StatValue), [70, 50, 30, 10], name);
      assert.deepEqual(d.Leaderboard.map((e) => e.Position), d.Leaderboard.map((_, i) => i));
      assert.equal(mine[0].Profile.DisplayName, mine[0].DisplayName);
    }
    const page = await players[0].client('GetLeaderboard', { StatisticName: 'Custom', StartPosition: 1, MaxResultsCount: 2 });
    assert.deepEqual(page.json.data.Leaderboard.map((e) => [e.Position, e.StatValue]), [[1, 50], [2, 30]]);
    const around = await players[0].client('GetLeaderboardAroundPlayer', { StatisticName: 'Custom', MaxResultsCount: 1 });
    assert.deepEqual(around.json.data.Leaderboard.map((e) => [e.PlayFabId, e.Position, e.StatValue]), [[players[0].id, 2, 30]]);
    const aroundDaily = await players[0].client('GetLeaderboardAroundPlayer', { StatisticName: 'Daily', MaxResultsCount: 1 });
    assert.equal(aroundDaily.json.data.NextReset, expected.Daily);
  });

  it('a board starts empty after its reset and a player without a value is at position 0', async () => {
    await setClock(emu, '2027-03-18T10:00:00Z');
    const p = await Player.signIn(emu);
    const board = async (name) => (await p.client('GetLeaderboard', { StatisticName: name, StartPosition: 0 })).json.data;
    assert.deepEqual((await board('Daily')).Leaderboard, [], 'the daily board reset at midnight');
    assert.ok((await board('PlayerScore')).Leaderboard.length > 0, 'the weekly board did not');
    const around = await p.client('GetLeaderboardAroundPlayer', { StatisticName: 'Daily', MaxResultsCount: 1 });
    assert.deepEqual(around.json.data.Leaderboard.map((e) => [e.PlayFabId, e.Position, e.StatValue]), [[p.id, 0, 0]]);
  });

  it('statistic updates are checked before anything is written', async () => {
    const p = await Player.signIn(emu);
    const cases = [
      [{}, 'InvalidParams', 1000],
      [{ Statistics: [] }, 'InvalidParams', 1000],
      [{ Statistics: [{ StatisticName: 'Daily', Value: 1.5 }] }, 'InvalidParams', 1000],
      [{ Statistics: [{ StatisticName: 'Daily', Value: 2 ** 31 }] }, 'InvalidParams', 1000],
      [{ Statistics: [{ StatisticName: 'Daily', Value: 5 }, { StatisticName: 'Daily', Value: 6 }] }, 'DuplicateStatisticName', 1253],
      [{ Statistics: [{ StatisticName: 'Daily', Value: 5 }, { StatisticName: 'bad/name', Value: 6 }] }, 'InvalidStatisticName', 1222],
      [{ Statistics: [{ StatisticName: 'Daily', Value: 5, Version: 99 }] }, 'StatisticVersionClosedForWrites', 1197],
    ];
    for (const [body, error, code] of cases) assertError(await p.client('UpdatePlayerStatistics', body), 400, error, code);
    assert.deepEqual((await p.client('GetPlayerStatistics', {})).json.data.Statistics, []);
    for (const body of [{ StatisticName: 'Daily', StartPosition: -1 }, { StatisticName: 'Daily', StartPosition: 0, MaxResultsCount: 101 }, { StartPosition: 0 }]) {
      assertError(await p.client('GetLeaderboard', body), 400, 'InvalidParams', 1000);
    }
  });

  it('GetUserInventory lists items and currencies', async () => {
    const p = await Player.signIn(emu);
    const r = await p.client('GetUserInventory', {});
    assert.deepEqual(r.json.data, { Inventory: [], VirtualCurrency: { PT: 0, SR: 0, KV: 0, ZD: 0 }, VirtualCurrencyRechargeTimes: {} });
  });
});
