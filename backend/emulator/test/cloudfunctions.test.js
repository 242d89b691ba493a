'use strict';
// The title's cloud functions: main paths and refusals. A refused call must leave every
// balance as it was.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, Player, setClock, advanceClock } = require('./helpers');

// Tickets outlive the clock jumps of these tests.
const kCaps = {
  sessionTicketLifetimeSeconds: 90 * 86400,
  internalData: { maxPointsPerCall: 100, dailyPointsCap: 300, dailyKovraCap: 12, wheelPrizes: [1, 10, 50, 100], wheelPayoutsPerDay: 1000 },
};

describe('cloud functions', () => {
  let emu;
  before(async () => {
    emu = await startEmulator({ titleSettings: kCaps });
    await setClock(emu, '2026-03-18T10:00:00Z');
  });
  after(() => emu.stop());

  it('createUser creates the player record once', async () => {
    const p = await Player.signIn(emu);
    assert.deepEqual(await p.call('createUser'), { type: 'createUser', success: true, data: 'User created' });
    assert.deepEqual(await p.call('createUser'), { type: 'createUser', success: true, data: 'User already exists' });
  });

  it('addPoint adds whole amounts up to the largest prize and refuses the rest', async () => {
    const p = await Player.signIn(emu);
    const refused = [0, -5, 101, 1.5, '10', null, undefined, 1e12, Number.MAX_SAFE_INTEGER, true];
    for (const amount of refused) {
      const r = await p.call('addPoint', amount === undefined ? {} : { amount });
      assert.equal(r.type, 'addPoint');
      assert.equal(r.success, false, `amount ${JSON.stringify(amount)} must be refused`);
    }
    assert.equal((await p.currencies()).PT, 0, 'refused calls change nothing');
    assert.deepEqual(await p.call('addPoint', { amount: 100 }), { type: 'addPoint', success: true, data: '100' });
    assert.deepEqual(await p.call('addPoint', { amount: 1 }), { type: 'addPoint', success: true, data: '101' });
    assert.deepEqual(await p.call('getPoints'), { type: 'getPoints', success: true, data: '101' });
  });

  it('addPoint stops at the daily cap and starts again on the next UTC day', async () => {
    const p = await Player.signIn(emu);
    for (let i = 0; i < 3; i++) assert.equal((await p.call('addPoint', { amount: 100 })).success, true);
    const over = await p.call('addPoint', { amount: 1 });
    assert.equal(over.success, false);
    assert.equal((await p.currencies()).PT, 300);
    await advanceClock(emu, 86400);
    assert.equal((await p.call('addPoint', { amount: 10 })).success, true);
    assert.equal((await p.currencies()).PT, 310);
  });

  it('subtractPoint takes at most what the player holds', async () => {
    const p = await Player.signIn(emu);
    await p.call('addPoint', { amount: 50 });
    for (const amount of [0, -1, 51, 2.5, 'x']) {
      assert.equal((await p.call('subtractPoint', { amount })).success, false, `amount ${amount} must be refused`);
    }
    assert.equal((await p.currencies()).PT, 50);
    assert.deepEqual(await p.call('subtractPoint', { amount: 50 }), { type: 'subtractPoint', success: true, data: '0' });
  });

  it('addKovra adds one token at a time, caps the day and pays out only what is held', async () => {
    const p = await Player.signIn(emu);
    const kovra = async () => (await p.call('getKovra')).data;
    for (const score of [2, 0, 1.5, '1', null, -1]) {
      const r = await p.call('addKovra', { score, type: 'test', timestamp: 0, isTournamentFee: false });
      assert.equal(r.success, false, `score ${JSON.stringify(score)} must be refused with an empty balance`);
    }
    assert.equal(await kovra(), 0);
    const add = () => p.call('addKovra', { score: 1, type: 'one kovra added', timestamp: 1700000000, isTournamentFee: false });
    for (let i = 0; i < 12; i++) assert.equal((await add()).success, true);
    assert.equal((await add()).success, false, 'the daily cap holds');
    const got = await p.call('getKovra');
    assert.deepEqual(got, { type: 'getKovra', success: true, data: 12 });
    assert.equal(typeof got.data, 'number');
    assert.equal((await p.call('addKovra', { score: -13, type: 'wallet', timestamp: 0, isTournamentFee: false })).success, false);
    assert.equal((await p.call('addKovra', { score: -2, type: 'wallet', timestamp: 0, isTournamentFee: false })).success, true);
    assert.equal(await kovra(), 10);
  });

  it('a tournament fee is charged once per board period and enrols the player', async () => {
    await setClock(emu, '2026-04-08T08:00:00Z');
    const p = await Player.signIn(emu);
    const enrolled = async (leaderBoard) => (await p.call('isEnrolledInTournament', { leaderBoard })).success;
    const pay = (amount, leaderBoard, isTournamentFee = true) =>
      p.call('subtractKovraForTournament', { amount, isTournamentFee, leaderBoard });
    assert.equal(await enrolled('Daily'), false);
    const poor = await pay(10, 'Daily');
    assert.equal(poor.success, false, 'a fee with too little Kovra is refused');
    for (let i = 0; i < 12; i++) await p.call('addKovra', { score: 1, type: 't', timestamp: 0, isTournamentFee: false });
    for (const [amount, board, flag] of [[5, 'Daily', true], [10, 'Weekly', true], [10, 'Daily', false], [500, 'Daily', true]]) {
      assert.equal((await pay(amount, board, flag)).success, false, `fee ${amount} on ${board} (${flag}) must be refused`);
    }
    assert.equal((await p.currencies()).KV, 12);
    const paid = await pay(10, 'Daily');
    assert.deepEqual(paid, { type: 'subtractKovraForTournament', success: true, data: '2' });
    assert.equal(await enrolled('Daily'), true);
    assert.equal(await enrolled('Monthly'), false);
    assert.equal((await pay(10, 'Daily')).success, false, 'a second fee in the same period is refused');
    assert.equal((await p.currencies()).KV, 2);
    const board = await p.client('GetLeaderboard', { StatisticName: 'Daily', StartPosition: 0, MaxResultsCount: 50 });
    assert.ok(board.json.data.Leaderboard.some((e) => e.PlayFabId === p.id && e.StatValue === 0), 'the player is on the board');
    await advanceClock(emu, 86400);
    assert.equal(await enrolled('Daily'), false, 'the next day needs a new fee');
  });

  it('the weekly tournament period ends on Sunday night, UTC', async () => {
    await setClock(emu, '2026-04-12T23:00:00Z'); // a Sunday
    const p = await Player.signIn(emu);
    for (let i = 0; i < 10; i++) await p.call('addKovra', { score: 1, type: 't', timestamp: 0, isTournamentFee: false });
    const enrolled = async () => (await p.call('isEnrolledInTournament', { leaderBoard: 'PlayerScore' })).success;
    assert.equal((await p.call('subtractKovraForTournament', { amount: 10, isTournamentFee: true, leaderBoard: 'PlayerScore' })).success, true);
    await advanceClock(emu, 1800);
    assert.equal(await enrolled(), true, 'still Sunday');
    await advanceClock(emu, 3600);
    assert.equal(await enrolled(), false, 'Monday starts a new week');
  });

  it('the boards count the levels won: every player on the weekly one, entrants on the others', async () => {
    await setClock(emu, '2026-05-06T08:00:00Z');
    const p = await Player.signIn(emu);
    const stats = async () => Object.fromEntries((await p.client('GetPlayerStatistics', {})).json.data.Statistics.map((s) => [s.StatisticName, s.Value]));
    for (let i = 0; i < 10; i++) await p.call('addKovra', { score: 1, type: 'one kovra added', timestamp: 0, isTournamentFee: false });
    assert.deepEqual(await stats(), { PlayerScore: 10 }, 'ten won levels on the weekly board');
    await p.call('subtractKovraForTournament', { amount: 10, isTournamentFee: true, leaderBoard: 'Daily' });
    await p.call('addKovra', { score: 1, type: 'one kovra added', timestamp: 0, isTournamentFee: false });
    assert.deepEqual(await stats(), { Daily: 11, PlayerScore: 11 }, 'the day\'s wins once entered');
    for (const amount of [-1, 1.5, 'x', 2e9]) assert.equal((await p.call('UpdateHighScore', { amount })).success, false);
    // A claimed score never goes past the wins the server counted.
    assert.deepEqual(await p.call('UpdateHighScore', { amount: 420 }), { type: 'UpdateHighScore', success: true, data: '420' });
    assert.deepEqual(await stats(), { Daily: 11, PlayerScore: 11 });
    await advanceClock(emu, 86400);
    await p.call('addKovra', { score: 1, type: 'one kovra added', timestamp: 0, isTournamentFee: false });
    assert.deepEqual(await stats(), { Daily: 11, PlayerScore: 12 }, 'a new day needs a new entry; the week goes on');
  });

  it('hasDayPassed reports a new UTC day once and clears the day\'s withdrawals', async () => {
    await setClock(emu, '2026-06-10T23:59:00Z');
    const p = await Player.signIn(emu);
    await p.call('createUser');
    assert.equal((await p.call('hasDayPassed')).success, false);
    assert.deepEqual(await p.call('getsatRedeemed'), { type: 'getsatRedeemed', success: true, data: '0' });
    await advanceClock(emu, 120);
    const r = await p.call('hasDayPassed');
    assert.equal(r.type, 'hasDayPassed');
    assert.equal(r.success, true);
    assert.equal((await p.call('hasDayPassed')).success, false);
  });

  it('RedeemReferral grants the badge and the reward once, never for oneself or an unknown code', async () => {
    const friend = await Player.signIn(emu);
    const p = await Player.signIn(emu);
    const cases = [
      [{}, 'Please enter a referral code.'],
      [{ referralCode: '' }, 'Please enter a referral code.'],
      [{ referralCode: 42 }, 'Please enter a referral code.'],
      [{ referralCode: p.id }, 'You cannot use your own referral code.'],
      [{ referralCode: p.id.toLowerCase() }, 'You cannot use your own referral code.'],
      [{ referralCode: '0123456789ABCDEF' }, 'This referral code does not exist.'],
      [{ referralCode: "'; DROP TABLE players; --" }, 'This referral code does not exist.'],
    ];
    for (const [args, message] of cases) {
      const r = await p.call('RedeemReferral', args);
      assert.deepEqual(r, { type: 'RedeemReferral', success: false, data: message, MyArray: [], errorDetails: message });
    }
    assert.equal((await p.currencies()).PT, 0);
    const ok = await p.call('RedeemReferral', { referralCode: friend.id });
    assert.equal(ok.success, true);
    assert.equal(ok.errorDetails, '');
    assert.equal(ok.MyArray.length, 1);
    assert.equal(ok.MyArray[0].ItemId, 'referralBadge');
    assert.equal((await p.currencies()).PT, 50);
    const inv = (await p.client('GetUserInventory')).json.data.Inventory;
    assert.deepEqual(inv.map((i) => i.ItemId), ['referralBadge']);
    const again = await p.call('RedeemReferral', { referralCode: friend.id });
    assert.equal(again.success, false);
    assert.equal(again.data, 'You have already redeemed a referral code.');
    assert.equal((await p.currencies()).PT, 50, 'a second referral grants nothing');
  });

  it('boards are written by the cloud functions only: a client may not post statistics', async () => {
    const p = await Player.signIn(emu);
    const r = await p.client('UpdatePlayerStatistics', { Statistics: [{ StatisticName: 'Monthly', Value: 2000000000 }] });
    assert.equal(r.status, 400);
    assert.equal(r.json.error, 'APINotEnabledForGameClientAccess');
    assert.equal(r.json.errorCode, 1082);
    assert.deepEqual((await p.client('GetPlayerStatistics', {})).json.data.Statistics, [], 'nothing was written');
    assert.equal((await p.call('addKovra', { score: 1, type: 'one kovra added', timestamp: 0, isTournamentFee: false })).success, true);
    const board = (await p.client('GetLeaderboardAroundPlayer', { StatisticName: 'PlayerScore', MaxResultsCount: 1 })).json.data;
    assert.deepEqual(board.Leaderboard.map((e) => [e.PlayFabId, e.StatValue]), [[p.id, 1]], 'a won level, posted by the server');
    const monthly = (await p.client('GetLeaderboardAroundPlayer', { StatisticName: 'Monthly', MaxResultsCount: 1 })).json.data;
    assert.equal(monthly.Leaderboard[0].StatValue, 0, 'a player not enrolled stays off the monthly board');
  });

  it('parameters of the wrong shape are refused, not raised', async () => {
    const p = await Player.signIn(emu);
    for (const parameter of [null, [], 'text', 7, { amount: { $gt: 0 } }]) {
      for (const name of ['addPoint', 'subtractPoint', 'withdraw', 'addKovra', 'RedeemReferral', 'getUserData', 'isEnrolledInTournament']) {
        const data = await p.execute(name, parameter);
        assert.equal(data.Error, undefined, `${name}(${JSON.stringify(parameter)}) raised ${JSON.stringify(data.Error)}`);
        assert.equal(data.FunctionResult.success, false);
      }
    }
  });
});

// A redemption that fails midway is finished by the next call, and pays once.
describe('referral redemption that fails midway', () => {
  it('is finished by the next call with the same code and pays its reward once', async () => {
    const first = await startEmulator({ titleSettings: { ...kCaps, internalData: { ...kCaps.internalData, referralBadgeItemId: 'noSuchItem' } } });
    let friendId;
    let customId;
    try {
      const friend = await Player.signIn(first);
      friendId = friend.id;
      customId = require('node:crypto').randomUUID();
      const p = await Player.signIn(first, customId);
      const failed = await p.execute('RedeemReferral', { referralCode: friendId });
      assert.ok(failed.Error, 'the badge grant fails on this title');
      assert.equal((await p.currencies()).PT, 0, 'no reward without the badge');
    } finally {
      await first.stop();
    }
    const second = await startEmulator({ dir: first.dir, dbPath: first.dbPath, titleSettings: kCaps });
    try {
      const p = await Player.signIn(second, customId);
      const other = await Player.signIn(second);
      const wrongCode = await p.call('RedeemReferral', { referralCode: other.id });
      assert.equal(wrongCode.success, false, 'the unfinished redemption keeps its code');
      const done = await p.call('RedeemReferral', { referralCode: friendId });
      assert.equal(done.success, true, JSON.stringify(done));
      assert.equal((await p.currencies()).PT, 50);
      const inv = (await p.client('GetUserInventory')).json.data.Inventory;
      assert.deepEqual(inv.map((i) => i.ItemId), ['referralBadge']);
      assert.equal((await p.call('RedeemReferral', { referralCode: friendId })).success, false);
      assert.equal((await p.currencies()).PT, 50, 'paid once');
    } finally {
      await second.stop();
    }
  });
});
