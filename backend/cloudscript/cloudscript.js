// Cloud functions of the Vantrel PlayFab title (legacy CloudScript).
//
// The server is the authority over every balance: amounts are whole numbers checked for
// range, no balance goes below zero, what a client may add to its own balances is capped
// per call and per UTC day, withdrawals are limited per player and per ZEBEDEE account and
// per UTC day on the server's clock, and the ZEBEDEE secrets never leave the server.
//
// Title Internal Data holds the settings (see backend/emulator/title-settings.json for the
// keys and the local development values). Currencies: "PT" points, "SR" satoshis withdrawn
// today, "KV" Kovra, "ZD" satoshis paid to a ZEBEDEE account on a day (on that account's and
// day's ledger account). Per-player state lives in the player's internal data under "vantrel".
//
// Every function replies { type, success, data } with `type` naming the function; "getKovra"
// gives `data` as a number, "getUserData" gives `data` = { email, gamertag }, and
// "RedeemReferral" adds `MyArray` (granted items) and `errorDetails`.

var kStateKey = 'vantrel';
var kDayMs = 86400000;
var kSettingKeys = [
  'zebedeeBaseUrl', 'zebedeeClientId', 'zebedeeClientSecret', 'zebedeeApiKey', 'dailyWithdrawLimitSats',
  'maxPointsPerCall', 'dailyPointsCap', 'maxKovraPerCall', 'dailyKovraCap', 'referralRewardPoints',
  'referralBadgeItemId', 'tournaments', 'maxHighScore', 'weekStartsOn', 'wheelPrizes', 'wheelPayoutsPerDay',
  'followLinks', 'followReward'
];
var kWeekdays = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
var kInt32Max = 2147483647;

function reply(type, success, data) {
  return { type: type, success: success, data: data === undefined || data === null ? '' : String(data) };
}

function settings() {
  var raw = server.GetTitleInternalData({ Keys: kSettingKeys }).Data || {};
  var number = function (key, fallback) {
    var n = Number(raw[key]);
    return isFinite(n) && raw[key] !== undefined && raw[key] !== '' ? n : fallback;
  };
  var tournaments = {};
  try {
    tournaments = JSON.parse(raw.tournaments || '{}') || {};
  } catch (e) {
    tournaments = {};
  }
  var list = function (key, fallback) {
    try {
      var v = JSON.parse(raw[key] || 'null');
      return Array.isArray(v) ? v : fallback;
    } catch (e) {
      return fallback;
    }
  };
  var baseUrl = raw.zebedeeBaseUrl || 'https://api.zebedee.io/';
  if (baseUrl.charAt(baseUrl.length - 1) !== '/') baseUrl += '/';
  return {
    zbdBaseUrl: baseUrl,
    zbdClientId: raw.zebedeeClientId || '',
    zbdClientSecret: raw.zebedeeClientSecret || '',
    zbdApiKey: raw.zebedeeApiKey || '',
    dailyWithdrawLimit: number('dailyWithdrawLimitSats', 200),
    maxPointsPerCall: number('maxPointsPerCall', 100),
    dailyPointsCap: number('dailyPointsCap', 1000),
    maxKovraPerCall: number('maxKovraPerCall', 1),
    dailyKovraCap: number('dailyKovraCap', 150),
    referralReward: number('referralRewardPoints', 50),
    badgeItemId: raw.referralBadgeItemId || 'referralBadge',
    tournaments: tournaments,
    maxHighScore: number('maxHighScore', 1000000000),
    weekStart: Math.max(0, kWeekdays.indexOf(raw.weekStartsOn || 'Monday')),
    wheelPrizes: list('wheelPrizes', [10, 25, 50, 100]),
    wheelPayoutsPerDay: number('wheelPayoutsPerDay', 10),
    followLinks: list('followLinks', []),
    followReward: number('followReward', 10)
  };
}

// Whole number within [min, max]; texts and fractions are refused.
function isWhole(value, min, max) {
  return typeof value === 'number' && isFinite(value) && Math.floor(value) === value && value >= min && value <= max;
}

function param(args, name) {
  return args && typeof args === 'object' && Object.prototype.hasOwnProperty.call(args, name) ? args[name] : undefined;
}

function pad(n, width) {
  var s = String(n);
  while (s.length < width) s = '0' + s;
  return s;
}

function utcDay(ms) {
  var d = new Date(ms);
  return d.getUTCFullYear() + '-' + pad(d.getUTCMonth() + 1, 2) + '-' + pad(d.getUTCDate(), 2);
}

// The board period a moment falls in, matching the statistics' reset intervals (UTC; weeks
// start on the title's `weekStartsOn`, 0 = Sunday).
function periodOf(reset, ms, weekStart) {
  var d = new Date(ms);
  if (reset === 'Day') return utcDay(ms);
  if (reset === 'Month') return d.getUTCFullYear() + '-' + pad(d.getUTCMonth() + 1, 2);
  if (reset === 'Week') {
    var sinceStart = (d.getUTCDay() - weekStart + 7) % 7;
    return 'W' + utcDay(Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate()) - sinceStart * kDayMs);
  }
  return 'always';
}

function readState() {
  var data = server.GetUserInternalData({ PlayFabId: currentPlayerId, Keys: [kStateKey] }).Data || {};
  var state = null;
  if (data[kStateKey]) {
    try {
      state = JSON.parse(data[kStateKey].Value);
    } catch (e) {
      state = null;
    }
  }
  if (!state || typeof state !== 'object') state = { created: false };
  if (!state.enrolments) state.enrolments = {};
  return state;
}

function writeState(state) {
  var data = {};
  data[kStateKey] = JSON.stringify(state);
  server.UpdateUserInternalData({ PlayFabId: currentPlayerId, Data: data });
}

function balances() {
  var vc = server.GetUserInventory({ PlayFabId: currentPlayerId }).VirtualCurrency || {};
  return { PT: vc.PT || 0, SR: vc.SR || 0, KV: vc.KV || 0 };
}

function addCurrency(code, amount) {
  return server.AddUserVirtualCurrency({ PlayFabId: currentPlayerId, VirtualCurrency: code, Amount: amount }).Balance;
}

function subtractCurrency(code, amount) {
  return server.SubtractUserVirtualCurrency({ PlayFabId: currentPlayerId, VirtualCurrency: code, Amount: amount }).Balance;
}

// Starts a new withdrawal day when the UTC date has changed since the count "SR" was kept.
// Returns true when it did.
function rollWithdrawDay(state, now, sr) {
  var today = utcDay(now);
  if (state.srDay === today) return false;
  var first = !state.srDay;
  if (sr > 0) subtractCurrency('SR', sr);
  state.srDay = today;
  return !first || sr > 0;
}

// Counts what the client added to its own balances today against the daily caps.
function dailyAdded(state, now, field) {
  var today = utcDay(now);
  if (!state.added || state.added.day !== today) state.added = { day: today, points: 0, kovra: 0 };
  return state.added[field] || 0;
}

handlers.createUser = function (args, context) {
  var state = readState();
  if (state.created) return reply('createUser', true, 'User already exists');
  state.created = true;
  state.createdAt = new Date().toISOString();
  if (!state.srDay) state.srDay = utcDay(Date.now());
  writeState(state);
  return reply('createUser', true, 'User created');
};

handlers.hasDayPassed = function (args, context) {
  var state = readState();
  var day = state.srDay;
  var rolled = rollWithdrawDay(state, Date.now(), balances().SR);
  if (state.srDay !== day) writeState(state);
  return reply('hasDayPassed', rolled, rolled ? 'A new day has begun' : 'The day has not passed yet');
};

handlers.getPoints = function (args, context) {
  return reply('getPoints', true, balances().PT);
};

handlers.getsatRedeemed = function (args, context) {
  var state = readState();
  var b = balances();
  var sr = b.SR;
  var day = state.srDay;
  if (rollWithdrawDay(state, Date.now(), sr)) sr = 0;
  if (state.srDay !== day) writeState(state);
  return reply('getsatRedeemed', true, sr);
};

// The day's count is reset only when the server's date has changed; a client cannot clear it.
handlers.setsatRedeemed = function (args, context) {
  var state = readState();
  var sr = balances().SR;
  var day = state.srDay;
  var rolled = rollWithdrawDay(state, Date.now(), sr);
  if (state.srDay !== day) writeState(state);
  return reply('setsatRedeemed', true, rolled ? 0 : sr);
};

// The client adds points for two things only, each bounded here: a fortune-wheel prize (no
// `link`: an amount of the wheel's prize table, a number of times a day) and a visited
// follow-and-win page (`link`: one of the title's pages, paid once per player). Both count
// against the per-call and the daily points caps.
handlers.addPoint = function (args, context) {
  var s = settings();
  var amount = param(args, 'amount');
  var link = param(args, 'link');
  if (!isWhole(amount, 1, s.maxPointsPerCall)) {
    return reply('addPoint', false, 'Invalid amount: from 1 to ' + s.maxPointsPerCall + ' points');
  }
  var state = readState();
  var now = Date.now();
  var today = utcDay(now);
  if (link !== undefined) {
    if (typeof link !== 'string' || s.followLinks.indexOf(link) < 0) return reply('addPoint', false, 'This page pays no reward.');
    if (amount !== s.followReward) return reply('addPoint', false, 'This page pays ' + s.followReward + ' sats.');
    if (!state.followed || typeof state.followed !== 'object') state.followed = {};
    if (state.followed[link]) return reply('addPoint', false, 'This page has already paid its reward.');
  } else {
    if (s.wheelPrizes.indexOf(amount) < 0) return reply('addPoint', false, amount + ' sats is not a prize of the wheel.');
    if (!state.wheel || state.wheel.day !== today) state.wheel = { day: today, count: 0 };
    if (state.wheel.count >= s.wheelPayoutsPerDay) {
      return reply('addPoint', false, 'The wheel paid ' + s.wheelPayoutsPerDay + ' prizes today. Come back tomorrow.');
    }
  }
  var added = dailyAdded(state, now, 'points');
  if (added + amount > s.dailyPointsCap) return reply('addPoint', false, 'Daily points limit reached');
  var b = balances();
  if (b.PT + amount > kInt32Max) return reply('addPoint', false, 'Balance limit reached');
  // Granted first: a count that fails to be written afterwards never costs the player a prize.
  var balance = addCurrency('PT', amount);
  state.added.points = added + amount;
  if (link !== undefined) state.followed[link] = true;
  else state.wheel.count += 1;
  writeState(state);
  return reply('addPoint', true, balance);
};

handlers.subtractPoint = function (args, context) {
  var amount = param(args, 'amount');
  if (!isWhole(amount, 1, kInt32Max)) return reply('subtractPoint', false, 'Invalid amount');
  var b = balances();
  if (amount > b.PT) return reply('subtractPoint', false, 'Not enough points');
  var balance = subtractCurrency('PT', amount);
  if (balance < 0) {
    addCurrency('PT', amount);
    return reply('subtractPoint', false, 'Not enough points');
  }
  return reply('subtractPoint', true, balance);
};

// A board's score is the number of levels the player won in the board's current period, as
// counted here from the level rewards ("addKovra"): what a client claims is never posted as
// such. The weekly board ("PlayerScore") takes every player; the daily and monthly boards
// the players enrolled for the current period.
function boardWins(state, s, now) {
  if (!state.wins || typeof state.wins !== 'object') state.wins = {};
  var out = {};
  for (var board in s.tournaments) {
    if (!Object.prototype.hasOwnProperty.call(s.tournaments, board)) continue;
    var period = periodOf(s.tournaments[board].reset, now, s.weekStart);
    var w = state.wins[board];
    if (!w || w.period !== period || !isWhole(w.count, 0, kInt32Max)) w = { period: period, count: 0 };
    state.wins[board] = w;
    out[board] = { wins: w, enrolled: state.enrolments[board] === period };
  }
  return out;
}

function postBoards(boards, valueOf) {
  var updates = [];
  for (var board in boards) {
    if (!Object.prototype.hasOwnProperty.call(boards, board)) continue;
    if (board === 'PlayerScore' || boards[board].enrolled) updates.push({ StatisticName: board, Value: valueOf(boards[board]) });
  }
  if (updates.length) server.UpdatePlayerStatistics({ PlayFabId: currentPlayerId, Statistics: updates });
}

// Posts the player's score to the boards, no higher than the wins the server counted.
handlers.UpdateHighScore = function (args, context) {
  var s = settings();
  var amount = param(args, 'amount');
  if (!isWhole(amount, 0, s.maxHighScore)) return reply('UpdateHighScore', false, 'Invalid score');
  var state = readState();
  var boards = boardWins(state, s, Date.now());
  postBoards(boards, function (b) { return Math.min(amount, b.wins.count); });
  return reply('UpdateHighScore', true, amount);
};

// The day's limit per ZEBEDEE account is counted on one ledger account per ZEBEDEE account
// and UTC day, in the currency "ZD": adding to a balance is atomic on the title, so
// withdrawals running at the same time on different servers each see every reservation made
// before theirs, and together never pass the limit.
function zbdLedger(zbdId, day) {
  return server.LoginWithServerCustomId({ ServerCustomId: 'zbd-day:' + zbdId + ':' + day, CreateAccount: true }).PlayFabId;
}

function changeLedger(ledger, amount) {
  var request = { PlayFabId: ledger, VirtualCurrency: 'ZD', Amount: Math.abs(amount) };
  return (amount >= 0 ? server.AddUserVirtualCurrency(request) : server.SubtractUserVirtualCurrency(request)).Balance;
}

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch (e) {
    return null;
  }
}

// The ZEBEDEE account's gamertag now: gamertags can change, the account id does not.
function currentGamertag(s, zbdId) {
  var text;
  try {
    text = http.request(s.zbdBaseUrl + 'v0/gamertag/user-id/' + encodeURIComponent(zbdId), 'get', null, null, { apikey: s.zbdApiKey }, false);
  } catch (e) {
    return null;
  }
  var res = parseJson(text);
  return res && res.success === true && res.data && typeof res.data.gamertag === 'string' && res.data.gamertag ? res.data.gamertag : null;
}

// Pays through ZEBEDEE; returns { outcome: 'paid' | 'refused' | 'unknown', message }. The
// payment carries the withdrawal's id, under which ZEBEDEE pays it at most once: sending
// the same withdrawal again answers with the payment already made. Only a reply saying
// the payment settled counts as paid, and only a reply refusing it as refused; no reply
// (or one that cannot be read) leaves the outcome unknown.
function payGamertag(s, pending) {
  var body = JSON.stringify({
    amount: String(pending.amount * 1000), gamertag: pending.gamertag, description: 'Vantrel withdrawal', internalId: pending.id
  });
  var text;
  try {
    text = http.request(s.zbdBaseUrl + 'v0/gamertag/send-payment', 'post', body, 'application/json', { apikey: s.zbdApiKey }, false);
  } catch (e) {
    return { outcome: 'unknown', message: 'ZEBEDEE did not answer' };
  }
  var res = parseJson(text);
  if (res && res.success === true && res.data && (res.data.status === 'settled' || res.data.status === 'completed')) {
    return { outcome: 'paid', transactionId: res.data.transactionId };
  }
  if (res && res.success === false) {
    var message = typeof res.message === 'string' ? res.message : 'refused';
    return { outcome: 'refused', message: message.slice(0, 200) };
  }
  return { outcome: 'unknown', message: 'unexpected reply' };
}

// Gives back what a withdrawal reserved: the points, the player's count of the day (when
// it is still that day) and the ZEBEDEE account's count on its day's ledger.
function refund(state, pending) {
  addCurrency('PT', pending.amount);
  if (state.srDay === pending.day) subtractCurrency('SR', pending.amount);
  changeLedger(pending.ledger, -pending.amount);
}

function successText(pending) {
  return 'WITHDRAW SUCCESSFUL! ' + pending.amount + ' sats sent to ' + pending.gamertag;
}

var kStillChecking = 'Your last withdrawal is still being confirmed by ZEBEDEE. Please try again in a moment.';
var kOnItsWay = 'Another withdrawal is on its way. Please try again in a moment.';
var kPendingPrefix = 'withdrawal_';
// [ms] a withdrawal younger than this may still be running on another server: it is left to
// that call rather than settled here.
var kSettleAfterMs = 60000;

// Withdrawals whose outcome is not known yet, each under its own key of the player's internal
// data, so that withdrawals running at once never overwrite each other's record.
function pendingWithdrawals() {
  var data = server.GetUserInternalData({ PlayFabId: currentPlayerId }).Data || {};
  var out = [];
  for (var key in data) {
    if (!Object.prototype.hasOwnProperty.call(data, key) || key.indexOf(kPendingPrefix) !== 0) continue;
    var p = parseJson(data[key].Value);
    if (p && typeof p === 'object' && isWhole(p.amount, 1, kInt32Max)) out.push(p);
  }
  return out;
}

function writePending(pending) {
  var data = {};
  data[kPendingPrefix + pending.id] = JSON.stringify(pending);
  server.UpdateUserInternalData({ PlayFabId: currentPlayerId, Data: data });
}

function clearPending(pending) {
  server.UpdateUserInternalData({ PlayFabId: currentPlayerId, KeysToRemove: [kPendingPrefix + pending.id] });
}

// Finishes a withdrawal whose outcome was unknown; returns its outcome.
function settlePending(s, state, pending) {
  var paid = payGamertag(s, pending);
  if (paid.outcome === 'unknown') return paid;
  // Closed before anything is given back: a call that fails in between can lose the
  // reservation, never pay or refund it twice.
  clearPending(pending);
  if (paid.outcome === 'refused') refund(state, pending);
  else log.info('withdrawal paid', { sats: pending.amount, transactionId: paid.transactionId });
  return paid;
}

handlers.withdraw = function (args, context) {
  var s = settings();
  var amount = param(args, 'amount');
  var state = readState();
  if (!state.zbd || !state.zbd.id) return reply('withdraw', false, 'please login with ZEBEDEE');
  var now = Date.now();
  var earlier = pendingWithdrawals();
  for (var i = 0; i < earlier.length; i++) {
    var age = typeof earlier[i].at === 'number' ? now - earlier[i].at : kSettleAfterMs;
    if (age < kSettleAfterMs) return reply('withdraw', false, kOnItsWay);
    var settled = settlePending(s, state, earlier[i]);
    if (settled.outcome === 'unknown') return reply('withdraw', false, kStillChecking);
    if (settled.outcome === 'paid') return reply('withdraw', true, successText(earlier[i]));
  }
  var b = balances();
  // A new day is told to the game before anything is paid, so that it starts the day's
  // count afresh ("setsatRedeemed") and asks again for the amount it may withdraw.
  var day = state.srDay;
  var rolled = rollWithdrawDay(state, now, b.SR);
  if (state.srDay !== day) writeState(state);
  if (rolled) return reply('hasDayPassed', true, 'A new day has begun: you can withdraw ' + s.dailyWithdrawLimit + ' sats today.');
  if (!isWhole(amount, 1, s.dailyWithdrawLimit)) {
    if (b.SR >= s.dailyWithdrawLimit) return reply('withdraw', false, 'You can withdraw ' + s.dailyWithdrawLimit + ' sats in a day. Come back tomorrow.');
    return reply('withdraw', false, 'Invalid amount: from 1 to ' + s.dailyWithdrawLimit + ' sats');
  }
  var left = s.dailyWithdrawLimit - b.SR;
  if (left <= 0) return reply('withdraw', false, 'You can withdraw ' + s.dailyWithdrawLimit + ' sats in a day. Come back tomorrow.');
  if (amount > left) return reply('withdraw', false, 'You can withdraw ' + left + ' more sats today.');
  if (amount > b.PT) return reply('withdraw', false, 'NOT ENOUGH BALANCE! You have ' + b.PT + ' sats.');
  var gamertag = currentGamertag(s, state.zbd.id);
  if (!gamertag) return reply('withdraw', false, 'Your ZEBEDEE account could not be found. Please sign in with ZEBEDEE again.');
  var ledger = zbdLedger(state.zbd.id, state.srDay);

  // Reserve first, each with one atomic change whose result is checked afterwards, so that
  // withdrawals running at the same time cannot spend the same balance or the same part of
  // a day's limit; a refused reservation is given back.
  var pending = { id: null, amount: amount, day: state.srDay, ledger: ledger, gamertag: gamertag, at: now };
  var pt = subtractCurrency('PT', amount);
  var refuse = null;
  var done = 1;
  var written = false;
  try {
    if (pt < 0) {
      refuse = 'NOT ENOUGH BALANCE!';
    } else {
      var sr = addCurrency('SR', amount);
      done = 2;
      var accountSats = changeLedger(ledger, amount);
      done = 3;
      if (sr > s.dailyWithdrawLimit) refuse = 'You can withdraw ' + s.dailyWithdrawLimit + ' sats in a day. Come back tomorrow.';
      else if (accountSats > s.dailyWithdrawLimit) {
        var accountLeft = Math.max(0, s.dailyWithdrawLimit - (accountSats - amount));
        refuse = accountLeft > 0 ? 'You can withdraw ' + accountLeft + ' more sats today.'
          : 'This ZEBEDEE account has had ' + s.dailyWithdrawLimit + ' sats today. Come back tomorrow.';
      }
    }
    if (!refuse) {
      // The withdrawal is written, with its own id, before ZEBEDEE is asked: from here on
      // it is paid or given back exactly once, whatever becomes of this call.
      pending.id = String(currentPlayerId) + '-' + now.toString(36) + '-' + Math.floor(Math.random() * 1e9).toString(36);
      writePending(pending);
      written = true;
    }
  } catch (e) {
    if (!written) {
      addCurrency('PT', amount);
      if (done >= 2) subtractCurrency('SR', amount);
      if (done >= 3) changeLedger(ledger, -amount);
    }
    throw e;
  }
  if (refuse) {
    addCurrency('PT', amount);
    if (done >= 2) subtractCurrency('SR', amount);
    if (done >= 3) changeLedger(ledger, -amount);
    return reply('withdraw', false, refuse);
  }
  var paid = payGamertag(s, pending);
  if (paid.outcome === 'unknown') return reply('withdraw', false, kStillChecking);
  clearPending(pending);
  if (paid.outcome === 'refused') {
    refund(state, pending);
    return reply('withdraw', false, 'Payment failed: ' + paid.message);
  }
  log.info('withdrawal paid', { sats: amount, transactionId: paid.transactionId });
  return reply('withdraw', true, successText(pending));
};

handlers.getKovra = function (args, context) {
  return { type: 'getKovra', success: true, data: balances().KV };
};

// Positive scores are the game's level rewards (capped per call and per day); negative
// scores pay out Kovra the player holds.
handlers.addKovra = function (args, context) {
  var s = settings();
  var score = param(args, 'score');
  if (!isWhole(score, -kInt32Max, kInt32Max) || score === 0) return reply('addKovra', false, 'Invalid amount');
  var b = balances();
  if (score < 0) {
    if (-score > b.KV) return reply('addKovra', false, 'Not enough Kovra');
    var left = subtractCurrency('KV', -score);
    if (left < 0) {
      addCurrency('KV', -score);
      return reply('addKovra', false, 'Not enough Kovra');
    }
    return reply('addKovra', true, left);
  }
  if (score > s.maxKovraPerCall) return reply('addKovra', false, 'At most ' + s.maxKovraPerCall + ' Kovra at a time');
  var state = readState();
  var added = dailyAdded(state, Date.now(), 'kovra');
  if (added + score > s.dailyKovraCap) return reply('addKovra', false, 'Daily Kovra limit reached');
  // Granted first: a count that fails to be written afterwards never costs the player a Kovra.
  var balance = addCurrency('KV', score);
  state.added.kovra = added + score;
  // Each level reward is a won level: it counts on the boards.
  var boards = boardWins(state, s, Date.now());
  for (var board in boards) if (Object.prototype.hasOwnProperty.call(boards, board)) boards[board].wins.count += 1;
  writeState(state);
  postBoards(boards, function (b) { return b.wins.count; });
  return reply('addKovra', true, balance);
};

function tournamentOf(s, args) {
  var board = param(args, 'leaderBoard');
  if (typeof board !== 'string' || !Object.prototype.hasOwnProperty.call(s.tournaments, board)) return null;
  return { name: board, fee: s.tournaments[board].fee, reset: s.tournaments[board].reset };
}

handlers.isEnrolledInTournament = function (args, context) {
  var s = settings();
  var t = tournamentOf(s, args);
  if (!t) return reply('isEnrolledInTournament', false, 'Unknown leaderboard');
  var enrolled = readState().enrolments[t.name] === periodOf(t.reset, Date.now(), s.weekStart);
  return reply('isEnrolledInTournament', enrolled, enrolled ? 'Enrolled' : 'Not enrolled');
};

// Charges the board's fee once per board period and enrols the player, who then appears on
// the board with a score of 0 until a better one is posted.
handlers.subtractKovraForTournament = function (args, context) {
  var type = 'subtractKovraForTournament';
  var s = settings();
  var t = tournamentOf(s, args);
  if (!t) return reply(type, false, 'Unknown leaderboard');
  if (param(args, 'isTournamentFee') !== true) return reply(type, false, 'Only tournament fees are taken here');
  if (param(args, 'amount') !== t.fee) return reply(type, false, 'The entry fee is ' + t.fee + ' Kovra');
  var state = readState();
  var period = periodOf(t.reset, Date.now(), s.weekStart);
  if (state.enrolments[t.name] === period) return reply(type, false, 'Already enrolled in this tournament');
  var b = balances();
  if (b.KV < t.fee) return reply(type, false, t.fee + ' Kovra needs to participate');
  // The enrolment is written before the fee is taken: a call that fails between the two
  // leaves an entry without a fee, never a fee without an entry (which a retry would charge
  // again). A refused charge takes the enrolment back.
  var previous = state.enrolments[t.name];
  state.enrolments[t.name] = period;
  writeState(state);
  var left;
  try {
    left = subtractCurrency('KV', t.fee);
  } catch (e) {
    state.enrolments[t.name] = previous;
    writeState(state);
    throw e;
  }
  if (left < 0) {
    addCurrency('KV', t.fee);
    state.enrolments[t.name] = previous;
    writeState(state);
    return reply(type, false, t.fee + ' Kovra needs to participate');
  }
  server.UpdatePlayerStatistics({ PlayFabId: currentPlayerId, Statistics: [{ StatisticName: t.name, Value: 0 }] });
  return reply(type, true, left);
};

function failedSignIn() {
  return { type: 'getUserData', success: false, data: null };
}

// Exchanges the sign-in code (with its PKCE verifier) at ZEBEDEE, reads the user and links
// the ZEBEDEE account to this player for withdrawals.
handlers.getUserData = function (args, context) {
  var s = settings();
  var fields = ['client_id', 'code_verifier', 'grant_type', 'redirect_uri', 'code'];
  for (var i = 0; i < fields.length; i++) {
    var v = param(args, fields[i]);
    if (typeof v !== 'string' || v.length === 0 || v.length > 2000) {
      log.info('sign-in refused: missing ' + fields[i]);
      return failedSignIn();
    }
  }
  if (args.grant_type !== 'authorization_code' || args.client_id !== s.zbdClientId) {
    log.info('sign-in refused: wrong client or grant type');
    return failedSignIn();
  }
  var tokenText;
  var userText;
  try {
    tokenText = http.request(s.zbdBaseUrl + 'v0/oauth2/token', 'post', JSON.stringify({
      client_id: s.zbdClientId,
      client_secret: s.zbdClientSecret,
      code: args.code,
      code_verifier: args.code_verifier,
      grant_type: 'authorization_code',
      redirect_uri: args.redirect_uri
    }), 'application/json', {}, false);
  } catch (e) {
    log.error('ZEBEDEE token endpoint could not be reached');
    return failedSignIn();
  }
  var token = null;
  try {
    token = JSON.parse(tokenText);
  } catch (e) {
    token = null;
  }
  var accessToken = token && (token.access_token || token.accessToken);
  if (typeof accessToken !== 'string' || !accessToken) {
    log.info('sign-in refused by ZEBEDEE', { error: token && token.error });
    return failedSignIn();
  }
  try {
    userText = http.request(s.zbdBaseUrl + 'v0/oauth2/user', 'get', null, null, { apikey: s.zbdApiKey, usertoken: accessToken }, false);
  } catch (e) {
    log.error('ZEBEDEE user endpoint could not be reached');
    return failedSignIn();
  }
  var user = null;
  try {
    user = JSON.parse(userText);
  } catch (e) {
    user = null;
  }
  var u = user && user.success === true && user.data;
  if (!u || typeof u.id !== 'string' || typeof u.gamertag !== 'string') {
    log.info('ZEBEDEE user could not be read');
    return failedSignIn();
  }
  var state = readState();
  state.zbd = { id: u.id, gamertag: u.gamertag, email: typeof u.email === 'string' ? u.email : '' };
  writeState(state);
  return { type: 'getUserData', success: true, data: { email: state.zbd.email, gamertag: state.zbd.gamertag } };
};

// A player's referral code is a friend's PlayFab id. It is granted once per account, never
// for one's own code or an unknown one; the badge item marks the account as referred.
handlers.RedeemReferral = function (args, context) {
  var s = settings();
  var refuse = function (message) {
    var r = reply('RedeemReferral', false, message);
    r.MyArray = [];
    r.errorDetails = message;
    return r;
  };
  var code = param(args, 'referralCode');
  if (typeof code !== 'string' || code.replace(/\s+/g, '') === '') return refuse('Please enter a referral code.');
  code = code.replace(/\s+/g, '').toUpperCase();
  if (!/^[0-9A-F]{1,32}$/.test(code)) return refuse('This referral code does not exist.');
  if (code === currentPlayerId) return refuse('You cannot use your own referral code.');
  var state = readState();
  var inventory = server.GetUserInventory({ PlayFabId: currentPlayerId }).Inventory || [];
  var hasBadge = inventory.some(function (item) { return item.ItemId === s.badgeItemId; });
  // A redemption runs in steps, each written once it is done: the claim of the code, the
  // badge, the reward. A call that failed midway is finished by the next call with the same
  // code; a finished one, or one begun with another code, is refused.
  var claim = state.referral;
  // Accounts claimed before the steps were kept: referred without the badge means unfinished.
  if (!claim && state.referredBy && !hasBadge) claim = { code: state.referredBy, rewarded: false };
  if (!claim && (state.referredBy || hasBadge)) return refuse('You have already redeemed a referral code.');
  if (claim && (claim.rewarded || claim.code !== code)) return refuse('You have already redeemed a referral code.');
  if (!claim) {
    try {
      server.GetUserAccountInfo({ PlayFabId: code });
    } catch (e) {
      // An unknown player id is reported as either of these, depending on the call.
      var error = e && e.apiErrorInfo && e.apiErrorInfo.apiError && e.apiErrorInfo.apiError.error;
      if (error === 'AccountNotFound' || error === 'InvalidParams') {
        return refuse('This referral code does not exist.');
      }
      throw e;
    }
    claim = { code: code, rewarded: false };
    state.referral = claim;
    state.referredBy = code;
    writeState(state);
  }
  var granted = [];
  if (!hasBadge) {
    granted = server.GrantItemsToUser({ PlayFabId: currentPlayerId, ItemIds: [s.badgeItemId], Annotation: 'Referred by ' + code }).ItemGrantResults || [];
  }
  if (s.referralReward > 0) addCurrency('PT', s.referralReward);
  claim.rewarded = true;
  state.referral = claim;
  writeState(state);
  var r = reply('RedeemReferral', true, 'Referral code redeemed! You earned ' + s.referralReward + ' sats.');
  r.MyArray = granted.map(function (item) {
    return { ItemId: item.ItemId, ItemInstanceId: item.ItemInstanceId, ItemClass: item.ItemClass, DisplayName: item.DisplayName };
  });
  r.errorDetails = '';
  return r;
};
