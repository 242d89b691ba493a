'use strict';
// All state of the emulator in one SQLite file. WAL with synchronous=NORMAL: every
// committed transaction survives a killed process; only a power cut may lose the last ones.

const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const Database = require('better-sqlite3');
const { periodIndex, periodStart } = require('./clock');

const kInt32Max = 2147483647;

const kSchema = `
CREATE TABLE IF NOT EXISTS players (
  playfab_id TEXT PRIMARY KEY,
  custom_id TEXT NOT NULL UNIQUE,
  display_name TEXT,
  display_name_key TEXT UNIQUE,
  created INTEGER NOT NULL,
  last_login INTEGER
);
CREATE TABLE IF NOT EXISTS sessions (
  ticket_hash TEXT PRIMARY KEY,
  playfab_id TEXT NOT NULL,
  expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS currencies (
  playfab_id TEXT NOT NULL,
  code TEXT NOT NULL,
  balance INTEGER NOT NULL,
  PRIMARY KEY (playfab_id, code)
);
CREATE TABLE IF NOT EXISTS user_data (
  playfab_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  permission TEXT NOT NULL,
  updated INTEGER NOT NULL,
  PRIMARY KEY (playfab_id, kind, key)
);
CREATE TABLE IF NOT EXISTS user_data_versions (
  playfab_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  version INTEGER NOT NULL,
  PRIMARY KEY (playfab_id, kind)
);
CREATE TABLE IF NOT EXISTS statistics (
  name TEXT PRIMARY KEY,
  reset_interval TEXT NOT NULL,
  aggregation TEXT NOT NULL,
  first_period INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS statistic_values (
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  playfab_id TEXT NOT NULL,
  value INTEGER NOT NULL,
  updated INTEGER NOT NULL,
  PRIMARY KEY (name, version, playfab_id)
);
CREATE INDEX IF NOT EXISTS statistic_rank ON statistic_values (name, version, value DESC, updated, playfab_id);
CREATE TABLE IF NOT EXISTS inventory (
  instance_id TEXT PRIMARY KEY,
  playfab_id TEXT NOT NULL,
  item_id TEXT NOT NULL,
  item_class TEXT,
  catalog_version TEXT,
  display_name TEXT,
  annotation TEXT,
  purchased INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS inventory_owner ON inventory (playfab_id);
CREATE TABLE IF NOT EXISTS title_internal_data (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS zbd_users (
  id TEXT PRIMARY KEY,
  gamertag TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS zbd_requests (
  id TEXT PRIMARY KEY,
  client_id TEXT NOT NULL,
  redirect_uri TEXT NOT NULL,
  challenge TEXT NOT NULL,
  scope TEXT NOT NULL,
  state TEXT NOT NULL,
  expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS zbd_codes (
  code_hash TEXT PRIMARY KEY,
  client_id TEXT NOT NULL,
  redirect_uri TEXT NOT NULL,
  challenge TEXT NOT NULL,
  user_id TEXT NOT NULL,
  scope TEXT NOT NULL,
  expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS zbd_tokens (
  token_hash TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  client_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS zbd_payments (
  id TEXT PRIMARY KEY,
  transaction_id TEXT NOT NULL,
  receiver_id TEXT NOT NULL,
  gamertag TEXT NOT NULL,
  amount_msats INTEGER NOT NULL,
  comment TEXT NOT NULL,
  settled INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS cloudscript_revisions (
  revision INTEGER PRIMARY KEY,
  created TEXT NOT NULL,
  published INTEGER NOT NULL,
  files TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS server_custom_ids (
  server_custom_id TEXT PRIMARY KEY,
  playfab_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS rtdb (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  tree TEXT NOT NULL
);
`;

function sha256(text) {
  return crypto.createHash('sha256').update(text).digest('hex');
}

function newPlayFabId() {
  return crypto.randomBytes(8).toString('hex').toUpperCase();
}

function clampInt32(n) {
  return Math.max(-kInt32Max - 1, Math.min(kInt32Max, n));
}

function revisionRecord(row) {
  if (!row) return null;
  return { revision: row.revision, created: row.created, published: row.published === 1, files: JSON.parse(row.files) };
}

class Store {
  constructor(file, { clock, title }) {
    if (file !== ':memory:') fs.mkdirSync(path.dirname(file), { recursive: true });
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('synchronous = NORMAL');
    this.db.pragma('busy_timeout = 5000');
    this.db.exec(kSchema);
    // Payments carry the payer's own id since the store's second version.
    const paymentColumns = this.db.prepare('PRAGMA table_info(zbd_payments)').all().map((c) => c.name);
    if (!paymentColumns.includes('internal_id')) this.db.exec('ALTER TABLE zbd_payments ADD COLUMN internal_id TEXT');
    this.db.exec('CREATE UNIQUE INDEX IF NOT EXISTS zbd_payment_internal_id ON zbd_payments (internal_id) WHERE internal_id IS NOT NULL');
    this.clock = clock;
    this.title = title;
    this.currencyCodes = title.currencies.map((c) => c.code);
    this.sessionCache = new Map();
    this.prepare();
    for (const s of title.statistics) this.ensureStatistic(s.name, s.resetInterval, s.aggregation);
  }

  prepare() {
    const q = (sql) => this.db.prepare(sql);
    this.sql = {
      playerByCustomId: q('SELECT * FROM players WHERE custom_id = ?'),
      player: q('SELECT * FROM players WHERE playfab_id = ?'),
      playerByNameKey: q('SELECT * FROM players WHERE display_name_key = ?'),
      insertPlayer: q('INSERT INTO players (playfab_id, custom_id, created) VALUES (?, ?, ?)'),
      touchPlayer: q('UPDATE players SET last_login = ? WHERE playfab_id = ?'),
      setName: q('UPDATE players SET display_name = ?, display_name_key = ? WHERE playfab_id = ?'),
      insertSession: q('INSERT INTO sessions (ticket_hash, playfab_id, expires) VALUES (?, ?, ?)'),
      session: q('SELECT playfab_id, expires FROM sessions WHERE ticket_hash = ?'),
      purgeSessions: q('DELETE FROM sessions WHERE expires < ?'),
      currencies: q('SELECT code, balance FROM currencies WHERE playfab_id = ?'),
      currency: q('SELECT balance FROM currencies WHERE playfab_id = ? AND code = ?'),
      setCurrency: q('INSERT INTO currencies (playfab_id, code, balance) VALUES (?, ?, ?) ON CONFLICT (playfab_id, code) DO UPDATE SET balance = excluded.balance'),
      userData: q('SELECT key, value, permission, updated FROM user_data WHERE playfab_id = ? AND kind = ?'),
      setUserData: q('INSERT INTO user_data (playfab_id, kind, key, value, permission, updated) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (playfab_id, kind, key) DO UPDATE SET value = excluded.value, permission = excluded.permission, updated = excluded.updated'),
      removeUserData: q('DELETE FROM user_data WHERE playfab_id = ? AND kind = ? AND key = ?'),
      dataVersion: q('SELECT version FROM user_data_versions WHERE playfab_id = ? AND kind = ?'),
      bumpDataVersion: q('INSERT INTO user_data_versions (playfab_id, kind, version) VALUES (?, ?, 1) ON CONFLICT (playfab_id, kind) DO UPDATE SET version = version + 1'),
      statistic: q('SELECT * FROM statistics WHERE name = ?'),
      insertStatistic: q('INSERT INTO statistics (name, reset_interval, aggregation, first_period) VALUES (?, ?, ?, ?)'),
      updateStatisticDef: q('UPDATE statistics SET reset_interval = ?, aggregation = ? WHERE name = ?'),
      statValue: q('SELECT value FROM statistic_values WHERE name = ? AND version = ? AND playfab_id = ?'),
      setStatValue: q('INSERT INTO statistic_values (name, version, playfab_id, value, updated) VALUES (?, ?, ?, ?, ?) ON CONFLICT (name, version, playfab_id) DO UPDATE SET value = excluded.value, updated = excluded.updated'),
      board: q('SELECT v.playfab_id, v.value, p.display_name FROM statistic_values v JOIN players p ON p.playfab_id = v.playfab_id WHERE v.name = ? AND v.version = ? ORDER BY v.value DESC, v.updated, v.playfab_id LIMIT ? OFFSET ?'),
      rankAbove: q('SELECT COUNT(*) AS n FROM statistic_values WHERE name = ? AND version = ? AND (value > @value OR (value = @value AND (updated < @updated OR (updated = @updated AND playfab_id < @id))))'),
      statRow: q('SELECT value, updated FROM statistic_values WHERE name = ? AND version = ? AND playfab_id = ?'),
      inventory: q('SELECT * FROM inventory WHERE playfab_id = ? ORDER BY purchased, instance_id'),
      insertItem: q('INSERT INTO inventory (instance_id, playfab_id, item_id, item_class, catalog_version, display_name, annotation, purchased) VALUES (?, ?, ?, ?, ?, ?, ?, ?)'),
      titleData: q('SELECT key, value FROM title_internal_data'),
      titleDataKey: q('SELECT value FROM title_internal_data WHERE key = ?'),
      setTitleData: q('INSERT INTO title_internal_data (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value'),
      removeTitleData: q('DELETE FROM title_internal_data WHERE key = ?'),
      latestRevision: q('SELECT MAX(revision) AS n FROM cloudscript_revisions'),
      insertRevision: q('INSERT INTO cloudscript_revisions (revision, created, published, files) VALUES (?, ?, ?, ?)'),
      revision: q('SELECT * FROM cloudscript_revisions WHERE revision = ?'),
      liveRevision: q('SELECT * FROM cloudscript_revisions WHERE published = 1 ORDER BY revision DESC LIMIT 1'),
      rtdb: q('SELECT tree FROM rtdb WHERE id = 1'),
      setRtdb: q('INSERT INTO rtdb (id, tree) VALUES (1, ?) ON CONFLICT (id) DO UPDATE SET tree = excluded.tree'),
    };
  }

  // Runs fn inside one transaction; a throw rolls every write back. The write lock is taken
  // at the start, so that processes sharing the file wait for each other instead of failing
  // a read-then-write.
  transaction(fn) {
    return this.db.transaction(fn).immediate();
  }

  // The player of a server-side custom id (its own namespace, apart from the clients' ids).
  findPlayerByServerCustomId(serverCustomId) {
    const row = this.db.prepare('SELECT playfab_id FROM server_custom_ids WHERE server_custom_id = ?').get(serverCustomId);
    return row ? this.getPlayer(row.playfab_id) : null;
  }

  createServerPlayer(serverCustomId) {
    const player = this.createPlayer(`server:${crypto.randomUUID()}`);
    this.db.prepare('INSERT INTO server_custom_ids (server_custom_id, playfab_id) VALUES (?, ?)').run(serverCustomId, player.playfab_id);
    return player;
  }

  close() {
    this.db.close();
  }

  // Players and sessions

  findPlayerByCustomId(customId) {
    return this.sql.playerByCustomId.get(customId) || null;
  }

  getPlayer(playfabId) {
    return this.sql.player.get(playfabId) || null;
  }

  findPlayerByDisplayName(name) {
    return this.sql.playerByNameKey.get(name.toLowerCase()) || null;
  }

  createPlayer(customId) {
    const now = this.clock.now();
    let id;
    do id = newPlayFabId(); while (this.getPlayer(id));
    this.sql.insertPlayer.run(id, customId, now);
    for (const c of this.title.currencies) this.sql.setCurrency.run(id, c.code, c.initialDeposit || 0);
    return this.getPlayer(id);
  }

  touchLogin(playfabId) {
    this.sql.touchPlayer.run(this.clock.now(), playfabId);
  }

  // Display names are unique per title regardless of letter case. Returns false when taken.
  setDisplayName(playfabId, name) {
    const owner = this.findPlayerByDisplayName(name);
    if (owner && owner.playfab_id !== playfabId) return false;
    this.sql.setName.run(name, name.toLowerCase(), playfabId);
    return true;
  }

  // The ticket itself is handed to the client only; the table keeps its hash.
  createSession(playfabId, lifetimeSeconds) {
    const now = this.clock.now();
    const ticket = `${playfabId}-${crypto.randomBytes(24).toString('base64url')}`;
    this.sql.insertSession.run(sha256(ticket), playfabId, now + lifetimeSeconds * 1000);
    this.sql.purgeSessions.run(now);
    return ticket;
  }

  resolveTicket(ticket) {
    if (typeof ticket !== 'string' || ticket.length === 0 || ticket.length > 200) return null;
    const hash = sha256(ticket);
    let session = this.sessionCache.get(hash);
    if (!session) {
      session = this.sql.session.get(hash);
      if (!session) return null;
      if (this.sessionCache.size > 10000) this.sessionCache.clear();
      this.sessionCache.set(hash, session);
    }
    if (session.expires < this.clock.now()) return null;
    return session.playfab_id;
  }

  // Virtual currencies

  getCurrencies(playfabId) {
    const out = {};
    for (const code of this.currencyCodes) out[code] = 0;
    for (const row of this.sql.currencies.all(playfabId)) out[row.code] = row.balance;
    return out;
  }

  isCurrency(code) {
    return this.currencyCodes.includes(code);
  }

  // Adds `amount` (negative subtracts) and returns the new balance; balances stay in int32.
  changeCurrency(playfabId, code, amount) {
    const row = this.sql.currency.get(playfabId, code);
    const balance = clampInt32((row ? row.balance : 0) + amount);
    this.sql.setCurrency.run(playfabId, code, balance);
    return balance;
  }

  // Key-value data of a player; kind is 'data', 'readonly' or 'internal'.

  getUserData(playfabId, kind, keys) {
    const data = {};
    for (const row of this.sql.userData.all(playfabId, kind)) {
      if (keys && !keys.includes(row.key)) continue;
      data[row.key] = { Value: row.value, LastUpdated: new Date(row.updated).toISOString(), Permission: row.permission };
    }
    const v = this.sql.dataVersion.get(playfabId, kind);
    return { Data: data, DataVersion: v ? v.version : 0 };
  }

  updateUserData(playfabId, kind, data, keysToRemove, permission) {
    const now = this.clock.now();
    for (const [key, value] of Object.entries(data || {})) {
      if (value === null) this.sql.removeUserData.run(playfabId, kind, key);
      else this.sql.setUserData.run(playfabId, kind, key, String(value), permission || 'Private', now);
    }
    for (const key of keysToRemove || []) this.sql.removeUserData.run(playfabId, kind, key);
    this.sql.bumpDataVersion.run(playfabId, kind);
    return this.sql.dataVersion.get(playfabId, kind).version;
  }

  // Statistics. A statistic's version counts the reset periods since it was defined, so a
  // reset needs no timer: a new period simply starts an empty version.

  ensureStatistic(name, resetInterval = 'Never', aggregation = 'Last') {
    const existing = this.sql.statistic.get(name);
    if (!existing) {
      const first = periodIndex(resetInterval, this.clock.now(), this.title.weekStartsOn);
      this.sql.insertStatistic.run(name, resetInterval, aggregation, first);
    } else if (existing.reset_interval !== resetInterval || existing.aggregation !== aggregation) {
      this.sql.updateStatisticDef.run(resetInterval, aggregation, name);
    }
    return this.sql.statistic.get(name);
  }

  getStatistic(name) {
    return this.sql.statistic.get(name) || null;
  }

  statisticVersion(stat) {
    const index = periodIndex(stat.reset_interval, this.clock.now(), this.title.weekStartsOn);
    return Math.max(0, index - stat.first_period);
  }

  // Start of the next period as an ISO date-time, or null for a statistic that never resets.
  nextReset(stat) {
    if (stat.reset_interval === 'Never') return null;
    const index = periodIndex(stat.reset_interval, this.clock.now(), this.title.weekStartsOn);
    return new Date(periodStart(stat.reset_interval, index + 1, this.title.weekStartsOn)).toISOString();
  }

  statisticValue(stat, version, playfabId) {
    const row = this.sql.statValue.get(stat.name, version, playfabId);
    return row ? row.value : null;
  }

  // Applies one update with the statistic's aggregation (or plain replacement when forced).
  updateStatistic(stat, playfabId, value, force) {
    const version = this.statisticVersion(stat);
    const old = this.statisticValue(stat, version, playfabId);
    let next = value;
    if (old !== null && !force) {
      if (stat.aggregation === 'Max') next = Math.max(old, value);
      else if (stat.aggregation === 'Min') next = Math.min(old, value);
      else if (stat.aggregation === 'Sum') next = clampInt32(old + value);
    }
    if (next !== old) this.sql.setStatValue.run(stat.name, version, playfabId, next, this.clock.now());
    return version;
  }

  leaderboard(stat, version, start, count) {
    return this.sql.board.all(stat.name, version, count, start);
  }

  // 0-based position of a player on a board, or null when the player has no value.
  position(stat, version, playfabId) {
    const row = this.sql.statRow.get(stat.name, version, playfabId);
    if (!row) return null;
    return this.sql.rankAbove.get(stat.name, version, { value: row.value, updated: row.updated, id: playfabId }).n;
  }

  // Inventory

  inventory(playfabId) {
    return this.sql.inventory.all(playfabId);
  }

  grantItem(playfabId, item, annotation) {
    const instanceId = crypto.randomBytes(8).toString('hex').toUpperCase();
    const now = this.clock.now();
    this.sql.insertItem.run(instanceId, playfabId, item.ItemId, item.ItemClass || null, item.CatalogVersion || null,
      item.DisplayName || null, annotation || null, now);
    return this.sql.inventory.all(playfabId).find((r) => r.instance_id === instanceId);
  }

  // Title internal data written by the cloud functions (the configured keys live in settings).

  // keys: the keys wanted, or null for all of them.
  titleInternalData(keys) {
    const out = {};
    if (keys) {
      for (const key of keys) {
        const row = this.sql.titleDataKey.get(key);
        if (row) out[key] = row.value;
      }
    } else {
      for (const row of this.sql.titleData.all()) out[row.key] = row.value;
    }
    return out;
  }

  setTitleInternalData(key, value) {
    if (value === null || value === undefined) this.sql.removeTitleData.run(key);
    else this.sql.setTitleData.run(key, String(value));
  }

  // CloudScript revisions uploaded through the Admin API. Revision 1 is the file the emulator
  // was started with and is never stored; uploads count on from 2.

  addCloudScriptRevision(files, publish) {
    const revision = Math.max(1, this.sql.latestRevision.get().n || 0) + 1;
    this.sql.insertRevision.run(revision, new Date(this.clock.now()).toISOString(), publish ? 1 : 0, JSON.stringify(files));
    return revision;
  }

  // The stored revision `revision`, the newest when it is null, or null when there is none.
  cloudScriptRevision(revision) {
    const n = revision === null ? this.sql.latestRevision.get().n : revision;
    return n ? revisionRecord(this.sql.revision.get(n)) : null;
  }

  liveCloudScriptRevision() {
    return revisionRecord(this.sql.liveRevision.get());
  }

  // The realtime database, kept as one JSON tree.

  rtdbTree() {
    const row = this.sql.rtdb.get();
    return row ? JSON.parse(row.tree) : null;
  }

  setRtdbTree(tree) {
    this.sql.setRtdb.run(JSON.stringify(tree));
  }
}

module.exports = { Store, sha256, kInt32Max };
