'use strict';
// The PlayFab Server API calls that CloudScript handlers use, answered from the store.
// Each takes the request object and returns the reply's `data` part, or throws an ApiError.

const crypto = require('node:crypto');
const { ApiError, invalidParams } = require('./errors');
const model = require('./model');

const kDataKinds = {
  GetUserData: 'data', GetUserReadOnlyData: 'readonly', GetUserInternalData: 'internal',
  UpdateUserData: 'data', UpdateUserReadOnlyData: 'readonly', UpdateUserInternalData: 'internal',
};

function requireObject(request) {
  if (request === null || typeof request !== 'object' || Array.isArray(request)) {
    throw new ApiError(400, 'InvalidParams', 'The request must be an object');
  }
  return request;
}

function requireCurrency(store, code) {
  if (!store.isCurrency(code)) throw new ApiError(400, 'InvalidVirtualCurrency', `Unknown virtual currency ${code}`);
}

function requireAmount(amount) {
  if (!model.isInt32(amount)) throw invalidParams('Amount', 'Amount must be a 32-bit integer.');
  if (amount < 0) throw invalidParams('Amount', 'Amount must not be negative.');
}

function keyList(keys, field) {
  if (keys === undefined || keys === null) return null;
  if (!Array.isArray(keys) || keys.some((k) => typeof k !== 'string')) throw invalidParams(field, `${field} must be a list of strings.`);
  return keys;
}

function createServerApi({ store, title, configuredInternalData }) {
  const api = {};

  api.GetUserAccountInfo = (r) => {
    const player = model.requirePlayer(store, requireObject(r).PlayFabId);
    return { UserInfo: model.userAccountInfo(player, title.titleId) };
  };

  for (const name of ['GetUserData', 'GetUserReadOnlyData', 'GetUserInternalData']) {
    api[name] = (r) => {
      requireObject(r);
      model.requirePlayer(store, r.PlayFabId);
      const got = store.getUserData(r.PlayFabId, kDataKinds[name], keyList(r.Keys, 'Keys'));
      return { PlayFabId: r.PlayFabId, DataVersion: got.DataVersion, Data: got.Data };
    };
  }

  for (const name of ['UpdateUserData', 'UpdateUserReadOnlyData', 'UpdateUserInternalData']) {
    api[name] = (r) => {
      requireObject(r);
      model.requirePlayer(store, r.PlayFabId);
      const data = r.Data === undefined || r.Data === null ? {} : r.Data;
      if (typeof data !== 'object' || Array.isArray(data)) throw invalidParams('Data', 'Data must be an object of texts.');
      for (const [key, value] of Object.entries(data)) {
        if (key.trim() === '' || key.startsWith('!') || key.length > 100) throw invalidParams('Data', `Invalid key ${key}`);
        if (value !== null && typeof value !== 'string') throw invalidParams('Data', `The value of ${key} must be a text.`);
        if (value !== null && value.length > 300000) throw invalidParams('Data', `The value of ${key} is too long.`);
      }
      const remove = keyList(r.KeysToRemove, 'KeysToRemove') || [];
      const permission = r.Permission === 'Public' ? 'Public' : 'Private';
      return { DataVersion: store.updateUserData(r.PlayFabId, kDataKinds[name], data, remove, permission) };
    };
  }

  const changeCurrency = (r, sign) => {
    requireObject(r);
    model.requirePlayer(store, r.PlayFabId);
    requireCurrency(store, r.VirtualCurrency);
    requireAmount(r.Amount);
    const balance = store.changeCurrency(r.PlayFabId, r.VirtualCurrency, sign * r.Amount);
    return { PlayFabId: r.PlayFabId, VirtualCurrency: r.VirtualCurrency, BalanceChange: sign * r.Amount, Balance: balance };
  };
  api.AddUserVirtualCurrency = (r) => changeCurrency(r, 1);
  api.SubtractUserVirtualCurrency = (r) => changeCurrency(r, -1);

  api.GetUserInventory = (r) => {
    requireObject(r);
    model.requirePlayer(store, r.PlayFabId);
    return {
      PlayFabId: r.PlayFabId,
      Inventory: store.inventory(r.PlayFabId).map(model.itemInstance),
      VirtualCurrency: store.getCurrencies(r.PlayFabId),
      VirtualCurrencyRechargeTimes: {},
    };
  };

  api.GrantItemsToUser = (r) => {
    requireObject(r);
    model.requirePlayer(store, r.PlayFabId);
    const ids = keyList(r.ItemIds, 'ItemIds');
    if (!ids || ids.length === 0) throw invalidParams('ItemIds', 'The ItemIds field is required.');
    const items = ids.map((id) => {
      const item = title.catalog.find((c) => c.ItemId === id);
      if (!item) throw new ApiError(400, 'ItemNotFound', `Item ${id} is not in the catalog`);
      return item;
    });
    const annotation = typeof r.Annotation === 'string' ? r.Annotation.slice(0, 200) : null;
    return {
      ItemGrantResults: items.map((item) => ({
        ...model.itemInstance(store.grantItem(r.PlayFabId, item, annotation)),
        PlayFabId: r.PlayFabId,
        Result: true,
      })),
    };
  };

  api.UpdatePlayerStatistics = (r) => {
    requireObject(r);
    model.requirePlayer(store, r.PlayFabId);
    model.updateStatistics(store, r.PlayFabId, r.Statistics, { force: r.ForceUpdate === true });
    return {};
  };

  api.GetPlayerStatistics = (r) => {
    requireObject(r);
    model.requirePlayer(store, r.PlayFabId);
    return { PlayFabId: r.PlayFabId, Statistics: model.playerStatistics(store, r.PlayFabId, keyList(r.StatisticNames, 'StatisticNames')) };
  };

  // Configured keys (secrets and limits from the title settings) come first; keys that
  // the cloud functions wrote themselves come from the store.
  api.GetTitleInternalData = (r) => {
    const keys = keyList(requireObject(r).Keys, 'Keys');
    const all = { ...store.titleInternalData(keys), ...configuredInternalData() };
    const data = {};
    for (const [key, value] of Object.entries(all)) if (!keys || keys.includes(key)) data[key] = value;
    return { Data: data };
  };

  api.SetTitleInternalData = (r) => {
    requireObject(r);
    if (typeof r.Key !== 'string' || r.Key.length === 0 || r.Key.length > 100) throw invalidParams('Key', 'The Key field is required.');
    if (r.Value !== undefined && r.Value !== null && typeof r.Value !== 'string') throw invalidParams('Value', 'Value must be a text.');
    if (r.Key in configuredInternalData()) throw invalidParams('Key', 'This key is set by the title settings.');
    store.setTitleInternalData(r.Key, r.Value);
    return {};
  };

  // Signs in (and with CreateAccount creates) the account of a server-side custom id.
  api.LoginWithServerCustomId = (r) => {
    requireObject(r);
    const id = r.ServerCustomId;
    if (typeof id !== 'string' || id.length === 0 || id.length > 200) throw invalidParams('ServerCustomId', 'The ServerCustomId field is required.');
    let player = store.findPlayerByServerCustomId(id);
    const created = !player;
    if (!player) {
      if (r.CreateAccount !== true) throw new ApiError(400, 'AccountNotFound', 'User not found');
      player = store.createServerPlayer(id);
    }
    return { PlayFabId: player.playfab_id, NewlyCreated: created };
  };

  // The emulator keeps no PlayStream; an event is accepted and given an id.
  api.WritePlayerEvent = (r) => {
    requireObject(r);
    model.requirePlayer(store, r.PlayFabId);
    if (typeof r.EventName !== 'string' || r.EventName.length === 0) throw invalidParams('EventName', 'The EventName field is required.');
    return { EventId: crypto.randomBytes(8).toString('hex') };
  };

  // Each call is all or nothing on its own, as a real title's server calls are; a run of
  // calls in one execution is not.
  for (const [name, call] of Object.entries(api)) api[name] = (r) => store.transaction(() => call(r));
  return api;
}

module.exports = { createServerApi };
