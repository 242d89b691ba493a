'use strict';
// Settings of the emulator process: the game's settings file (for the port, the database
// path and the title id) and the title's own settings (secrets, caps, statistics, catalogue),
// which live beside the emulator and never in the game's settings.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const repoRoot = path.resolve(__dirname, '..', '..', '..');
const gameSettingsPath = path.join(repoRoot, 'config', 'settings.json');
const titleSettingsPath = path.join(__dirname, '..', 'title-settings.json');

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// Values of `override` replace those of `base`; objects merge key by key, arrays replace.
function deepMerge(base, override) {
  if (!isPlainObject(base) || !isPlainObject(override)) return override;
  const out = { ...base };
  for (const [key, value] of Object.entries(override)) {
    out[key] = key in base ? deepMerge(base[key], value) : value;
  }
  return out;
}

function readJsonFile(file, what) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    throw new Error(`cannot read ${what} ${file}: ${err.code || err.message}`);
  }
  try {
    return JSON.parse(text);
  } catch (err) {
    throw new Error(`${what} ${file} is not valid JSON: ${err.message}`);
  }
}

function loadGameSettings(env = process.env) {
  let settings = readJsonFile(gameSettingsPath, 'settings file');
  if (env.VANTREL_SETTINGS) {
    settings = deepMerge(settings, readJsonFile(env.VANTREL_SETTINGS, 'settings override'));
  }
  return settings;
}

function defaultDatabasePath(env = process.env, folderName = 'vantrel') {
  const dataHome = env.XDG_DATA_HOME && path.isAbsolute(env.XDG_DATA_HOME)
    ? env.XDG_DATA_HOME
    : path.join(os.homedir(), '.local', 'share');
  return path.join(dataHome, folderName, 'backend.sqlite');
}

// Title settings: the committed local development values, then a file named by
// VANTREL_TITLE_SETTINGS, then the three secrets from their own environment variables.
function loadTitleSettings(env = process.env) {
  let settings = readJsonFile(titleSettingsPath, 'title settings');
  if (env.VANTREL_TITLE_SETTINGS) {
    settings = deepMerge(settings, readJsonFile(env.VANTREL_TITLE_SETTINGS, 'title settings override'));
  }
  if (env.VANTREL_ZBD_CLIENT_SECRET) settings.internalData.zebedeeClientSecret = env.VANTREL_ZBD_CLIENT_SECRET;
  if (env.VANTREL_ZBD_API_KEY) settings.internalData.zebedeeApiKey = env.VANTREL_ZBD_API_KEY;
  if (env.VANTREL_TITLE_SECRET_KEY) settings.titleSecretKey = env.VANTREL_TITLE_SECRET_KEY;
  return settings;
}

module.exports = {
  deepMerge,
  loadGameSettings,
  loadTitleSettings,
  defaultDatabasePath,
  repoRoot,
};
