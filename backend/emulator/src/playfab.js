'use strict';
// The PlayFab Client API calls the game uses, under /Client/<Operation>, with PlayFab's
// envelopes: {code, status, data} on success and {code, status, error, errorCode,
// errorMessage, errorDetails} on failure.

const { ApiError, invalidParams } = require('./errors');
const model = require('./model');

function ok(data) {
  return { status: 200, json: { code: 200, status: 'OK', data } };
}

function fail(err) {
  return { status: err.httpCode, json: err.envelope() };
}

function optionalBool(body, field) {
  const v = body[field];
  if (v !== undefined && v !== null && typeof v !== 'boolean') throw invalidParams(field, `${field} must be true or false.`);
  return v === true;
}

function resultCount(body) {
  const n = body.MaxResultsCount;
  if (n === undefined || n === null) return 10;
  if (!Number.isInteger(n) || n < 0 || n > 100) throw invalidParams('MaxResultsCount', 'MaxResultsCount must be between 0 and 100.');
  return n;
}

function requireStatistic(store, body) {
  const name = body.StatisticName;
  if (typeof name !== 'string' || name.length === 0) throw invalidParams('StatisticName', 'The StatisticName field is required.');
  return store.getStatistic(name);
}

// A display name must have 3 to 25 characters, none of them control characters.
function checkDisplayName(name) {
  if (typeof name !== 'string') throw invalidParams('DisplayName', 'The DisplayName field is required.');
  const length = [...name].length;
  if (length < 3 || length > 25) throw invalidParams('DisplayName', 'DisplayName must be between 3 and 25 characters.');
  if (/[\u0000-\u001f\u007f]/.test(name) || name.trim().length === 0) throw invalidParams('DisplayName', 'DisplayName contains characters that are not allowed.');
}

function createClientApi({ store, title, runner }) {
  const entry = (row, position, profile) => {
    const e = { PlayFabId: row.playfab_id, StatValue: row.value, Position: position };
    if (row.display_name !== null && row.display_name !== undefined) e.DisplayName = row.display_name;
    if (profile) {
      e.Profile = { PublisherId: title.titleId, TitleId: title.titleId, PlayerId: row.playfab_id };
      if (e.DisplayName !== undefined) e.Profile.DisplayName = e.DisplayName;
    }
    return e;
  };

  const boardReply = (stat, version, entries) => {
    const data = { Leaderboard: entries, Version: version };
    const next = stat ? store.nextReset(stat) : null;
    if (next) data.NextReset = next;
    return data;
  };

  const ops = {
    LoginWithCustomID(body) {
      if (body.TitleId !== title.titleId) throw new ApiError(400, 'InvalidTitleId', 'Invalid title id');
      const customId = body.CustomId;
      if (typeof customId !== 'string' || customId.length === 0 || customId.length > 100) {
        throw invalidParams('CustomId', 'CustomId must have 1 to 100 characters.');
      }
      const create = optionalBool(body, 'CreateAccount');
      const info = body.InfoRequestParameters;
      if (info !== undefined && info !== null && (typeof info !== 'object' || Array.isArray(info))) {
        throw invalidParams('InfoRequestParameters', 'InfoRequestParameters must be an object.');
      }
      let player = store.findPlayerByCustomId(customId);
      let newlyCreated = false;
      if (!player) {
        if (!create) throw new ApiError(400, 'AccountNotFound', 'User not found');
        player = store.createPlayer(customId);
        newlyCreated = true;
      }
      const lastLogin = player.last_login;
      store.touchLogin(player.playfab_id);
      player = store.getPlayer(player.playfab_id);
      const data = {
        SessionTicket: store.createSession(player.playfab_id, title.sessionTicketLifetimeSeconds),
        PlayFabId: player.playfab_id,
        NewlyCreated: newlyCreated,
        SettingsForUser: { NeedsAttribution: false, GatherDeviceInfo: true, GatherFocusInfo: true },
        LastLoginTime: lastLogin ? model.iso(lastLogin) : '0001-01-01T00:00:00Z',
      };
      if (info) data.InfoResultPayload = this.combinedInfo(player, info);
      return data;
    },

    combinedInfo(player, info) {
      const id = player.playfab_id;
      const out = { UserDataVersion: 0, UserReadOnlyDataVersion: 0 };
      if (info.GetUserAccountInfo) out.AccountInfo = model.userAccountInfo(player, title.titleId);
      if (info.GetUserInventory) out.UserInventory = store.inventory(id).map(model.itemInstance);
      if (info.GetUserVirtualCurrency) {
        out.UserVirtualCurrency = store.getCurrencies(id);
        out.UserVirtualCurrencyRechargeTimes = {};
      }
      if (info.GetUserData) {
        const d = store.getUserData(id, 'data', null);
        out.UserData = d.Data;
        out.UserDataVersion = d.DataVersion;
      }
      if (info.GetUserReadOnlyData) {
        const d = store.getUserData(id, 'readonly', null);
        out.UserReadOnlyData = d.Data;
        out.UserReadOnlyDataVersion = d.DataVersion;
      }
      if (info.GetTitleData) out.TitleData = {};
      if (info.GetPlayerStatistics) out.PlayerStatistics = model.playerStatistics(store, id, info.PlayerStatisticNames);
      if (info.GetPlayerProfile && player.last_login !== player.created) {
        out.PlayerProfile = { PublisherId: title.titleId, TitleId: title.titleId, PlayerId: id };
        if (player.display_name !== null) out.PlayerProfile.DisplayName = player.display_name;
      }
      return out;
    },

    GetAccountInfo(body, playerId) {
      let player;
      if (typeof body.PlayFabId === 'string' && body.PlayFabId) player = store.getPlayer(body.PlayFabId);
      else if (typeof body.TitleDisplayName === 'string' && body.TitleDisplayName) player = store.findPlayerByDisplayName(body.TitleDisplayName);
      else if (body.Username || body.Email) player = null;
      else player = store.getPlayer(playerId);
      if (!player) throw new ApiError(400, 'AccountNotFound', 'User not found');
      return { AccountInfo: model.userAccountInfo(player, title.titleId) };
    },

    UpdateUserTitleDisplayName(body, playerId) {
      checkDisplayName(body.DisplayName);
      if (!store.setDisplayName(playerId, body.DisplayName)) {
        throw new ApiError(400, 'NameNotAvailable', 'Name not available');
      }
      return { DisplayName: body.DisplayName };
    },

    // Off unless the title allows it, as on a real title: the boards are then written only by
    // the cloud functions, which check what they post.
    UpdatePlayerStatistics(body, playerId) {
      if (title.allowClientToPostPlayerStatistics !== true) {
        throw new ApiError(400, 'APINotEnabledForGameClientAccess', 'The title does not allow clients to post player statistics');
      }
      model.updateStatistics(store, playerId, body.Statistics);
      return {};
    },

    GetPlayerStatistics(body, playerId) {
      const names = Array.isArray(body.StatisticNames) ? body.StatisticNames.filter((n) => typeof n === 'string') : null;
      return { Statistics: model.playerStatistics(store, playerId, names) };
    },

    GetLeaderboard(body) {
      const stat = requireStatistic(store, body);
      const start = body.StartPosition;
      if (!Number.isInteger(start) || start < 0) throw invalidParams('StartPosition', 'StartPosition must be 0 or more.');
      const count = resultCount(body);
      const profile = !!(body.ProfileConstraints && body.ProfileConstraints.ShowDisplayName);
      if (!stat) return { Leaderboard: [], Version: 0 };
      const version = store.statisticVersion(stat);
      const rows = store.leaderboard(stat, version, start, count);
      return boardReply(stat, version, rows.map((row, i) => entry(row, start + i, profile)));
    },

    // Entries centred on the player; a player without a value is reported at position 0
    // with value 0, before the top of the board.
    GetLeaderboardAroundPlayer(body, playerId) {
      const stat = requireStatistic(store, body);
      const count = resultCount(body);
      const target = typeof body.PlayFabId === 'string' && body.PlayFabId ? body.PlayFabId : playerId;
      const player = store.getPlayer(target);
      if (!player) throw new ApiError(400, 'AccountNotFound', 'User not found');
      const profile = !!(body.ProfileConstraints && body.ProfileConstraints.ShowDisplayName);
      if (!stat) return { Leaderboard: [], Version: 0 };
      const version = store.statisticVersion(stat);
      if (count === 0) return boardReply(stat, version, []);
      const position = store.position(stat, version, target);
      let entries;
      if (position === null) {
        const own = entry({ playfab_id: target, value: 0, display_name: player.display_name }, 0, profile);
        const rest = store.leaderboard(stat, version, 0, count - 1).map((row, i) => entry(row, i, profile));
        entries = [own, ...rest];
      } else {
        const start = Math.max(0, position - Math.floor((count - 1) / 2));
        entries = store.leaderboard(stat, version, start, count).map((row, i) => entry(row, start + i, profile));
      }
      return boardReply(stat, version, entries);
    },

    GetUserInventory(body, playerId) {
      return {
        Inventory: store.inventory(playerId).map(model.itemInstance),
        VirtualCurrency: store.getCurrencies(playerId),
        VirtualCurrencyRechargeTimes: {},
      };
    },

    ExecuteCloudScript(body, playerId) {
      const name = body.FunctionName;
      if (typeof name !== 'string' || name.length === 0 || name.length > 100) {
        throw invalidParams('FunctionName', 'The FunctionName field is required.');
      }
      const argsText = body.FunctionParameter === undefined ? undefined : JSON.stringify(body.FunctionParameter);
      if (argsText !== undefined && Buffer.byteLength(argsText) > title.cloudScript.argumentSizeLimitBytes) {
        throw new ApiError(400, 'CloudScriptFunctionArgumentSizeExceeded', 'The function argument is too large');
      }
      optionalBool(body, 'GeneratePlayStreamEvent');
      // As on a real title, an execution is not one transaction: each server call commits on
      // its own, and what a failed run wrote before it failed stays written.
      return runner.execute(playerId, name, argsText);
    },
  };

  const kPublic = new Set(['LoginWithCustomID']);
  const kOperations = new Set(['LoginWithCustomID', 'GetAccountInfo', 'UpdateUserTitleDisplayName', 'UpdatePlayerStatistics',
    'GetPlayerStatistics', 'GetLeaderboard', 'GetLeaderboardAroundPlayer', 'GetUserInventory', 'ExecuteCloudScript']);

  // req: { method, path, headers, body (Buffer) }. Returns { status, json }. With the header
  // X-ReportErrorAsSuccess: true an error comes with HTTP 200 and its real code in `code`.
  function handle(req, operation) {
    const reply = answer(req, operation);
    if (reply.status !== 200 && String(req.headers['x-reporterrorassuccess']).toLowerCase() === 'true') {
      return { ...reply, status: 200 };
    }
    return reply;
  }

  function answer(req, operation) {
    try {
      if (!kOperations.has(operation)) throw new ApiError(404, 'InvalidRequest', `Unknown API operation ${operation}`);
      if (req.method !== 'POST') throw new ApiError(405, 'InvalidRequest', 'Use POST');
      let playerId = null;
      if (!kPublic.has(operation)) {
        const ticket = req.headers['x-authorization'];
        if (!ticket) throw new ApiError(401, 'NotAuthenticated', 'This API method requires a valid session ticket');
        playerId = store.resolveTicket(ticket);
        if (!playerId) throw new ApiError(401, 'InvalidSessionTicket', 'Session ticket is not valid');
      }
      let body;
      const text = req.body.length ? req.body.toString('utf8') : '{}';
      try {
        body = JSON.parse(text);
      } catch {
        throw new ApiError(400, 'InvalidRequest', 'The request body is not valid JSON');
      }
      if (body === null || typeof body !== 'object' || Array.isArray(body)) {
        throw new ApiError(400, 'InvalidRequest', 'The request body must be a JSON object');
      }
      if (operation === 'ExecuteCloudScript') return ok(ops.ExecuteCloudScript(body, playerId));
      return ok(store.transaction(() => ops[operation](body, playerId)));
    } catch (err) {
      if (err instanceof ApiError) return fail(err);
      process.stderr.write(`Client/${operation} failed: ${err && err.stack}\n`);
      return fail(new ApiError(500, 'UnkownError', 'Internal server error'));
    }
  }

  return { handle };
}

module.exports = { createClientApi };
