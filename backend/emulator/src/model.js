'use strict';
// Record shapes shared by the Client API and the CloudScript `server` API.

const { ApiError, invalidParams } = require('./errors');

const kInt32Min = -2147483648;
const kInt32Max = 2147483647;

function isInt32(v) {
  return Number.isInteger(v) && v >= kInt32Min && v <= kInt32Max;
}

function iso(ms) {
  return new Date(ms).toISOString();
}

function userAccountInfo(player, titleId) {
  const titleInfo = {
    Origination: 'CustomId',
    Created: iso(player.created),
    FirstLogin: iso(player.created),
    LastLogin: iso(player.last_login || player.created),
    isBanned: false,
    TitlePlayerAccount: { Id: player.playfab_id, Type: 'title_player_account', TypeString: 'title_player_account' },
  };
  if (player.display_name !== null && player.display_name !== undefined) titleInfo.DisplayName = player.display_name;
  return {
    PlayFabId: player.playfab_id,
    Created: iso(player.created),
    TitleInfo: titleInfo,
    PrivateInfo: {},
    CustomIdInfo: { CustomId: player.custom_id },
    TitleId: titleId,
  };
}

function itemInstance(row) {
  const item = {
    ItemId: row.item_id,
    ItemInstanceId: row.instance_id,
    PurchaseDate: iso(row.purchased),
    UnitPrice: 0,
  };
  if (row.item_class) item.ItemClass = row.item_class;
  if (row.catalog_version) item.CatalogVersion = row.catalog_version;
  if (row.display_name) item.DisplayName = row.display_name;
  if (row.annotation) item.Annotation = row.annotation;
  return item;
}

function requirePlayer(store, playfabId) {
  if (typeof playfabId !== 'string' || playfabId.length === 0) throw invalidParams('PlayFabId', 'The PlayFabId field is required.');
  const player = store.getPlayer(playfabId);
  if (!player) throw new ApiError(400, 'AccountNotFound', 'User not found');
  return player;
}

const kStatisticName = /^[A-Za-z0-9_\- .]{1,50}$/;

// Validates a whole update list before writing any of it, so a refused update changes nothing.
function updateStatistics(store, playfabId, statistics, { force = false } = {}) {
  if (!Array.isArray(statistics) || statistics.length === 0) {
    throw invalidParams('Statistics', 'The Statistics field is required.');
  }
  if (statistics.length > 100) throw invalidParams('Statistics', 'At most 100 statistics per update.');
  const seen = new Set();
  const checked = [];
  for (const update of statistics) {
    if (update === null || typeof update !== 'object') throw invalidParams('Statistics', 'Each update must be an object.');
    const { StatisticName: name, Value: value, Version: version } = update;
    if (typeof name !== 'string' || !kStatisticName.test(name)) {
      throw new ApiError(400, 'InvalidStatisticName', `Invalid statistic name`);
    }
    if (!isInt32(value)) throw invalidParams('Value', 'Value must be a 32-bit integer.');
    if (seen.has(name)) throw new ApiError(400, 'DuplicateStatisticName', `Statistic ${name} appears more than once`);
    seen.add(name);
    const stat = store.getStatistic(name) || { name, reset_interval: 'Never', aggregation: 'Last', isNew: true };
    if (version !== undefined && version !== null) {
      if (!stat.isNew && version !== store.statisticVersion(stat)) {
        throw new ApiError(400, 'StatisticVersionClosedForWrites', `Version ${version} of ${name} is closed for writes`);
      }
    }
    checked.push({ stat, value });
  }
  for (const { stat, value } of checked) {
    const def = stat.isNew ? store.ensureStatistic(stat.name) : stat;
    store.updateStatistic(def, playfabId, value, force);
  }
}

function playerStatistics(store, playfabId, names) {
  const out = [];
  const wanted = Array.isArray(names) ? names : store.title.statistics.map((s) => s.name);
  for (const name of wanted) {
    const stat = store.getStatistic(name);
    if (!stat) continue;
    const version = store.statisticVersion(stat);
    const value = store.statisticValue(stat, version, playfabId);
    if (value !== null) out.push({ StatisticName: name, Value: value, Version: version });
  }
  return out;
}

module.exports = {
  isInt32,
  iso,
  userAccountInfo,
  itemInstance,
  requirePlayer,
  updateStatistics,
  playerStatistics,
  kInt32Max,
};
