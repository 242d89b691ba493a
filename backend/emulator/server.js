#!/usr/bin/env node
'use strict';
// Runs the local backend emulator in the foreground on 127.0.0.1.
//
//   node server.js [--port N] [--db PATH] [--cloudscript FILE] [--test-hooks]
//
// --port 0 picks a free port. The defaults come from config/settings.json (backend.port,
// backend.databasePath), overridden by the file named in VANTREL_SETTINGS.

const path = require('node:path');
const { loadGameSettings, loadTitleSettings, defaultDatabasePath } = require('./src/settings');
const { EmulatorServer } = require('./src/front');

function usage(message) {
  process.stderr.write(`${message}\nusage: node server.js [--port N] [--db PATH] [--cloudscript FILE] [--test-hooks]\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const out = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--port') {
      const v = value();
      if (!/^\d+$/.test(v) || Number(v) > 65535) usage(`--port needs a number from 0 to 65535, not ${v}`);
      out.port = Number(v);
    } else if (a === '--db') out.db = value();
    else if (a === '--cloudscript') out.cloudscript = value();
    else if (a === '--test-hooks') out.testHooks = true;
    else if (a === '--help' || a === '-h') usage('Vantrel backend emulator');
    else usage(`unknown option ${a}`);
  }
  return out;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  let settings;
  let title;
  try {
    settings = loadGameSettings();
    title = loadTitleSettings();
  } catch (err) {
    process.stderr.write(`${err.message}\n`);
    process.exit(1);
  }
  const backend = settings.backend || {};
  const port = args.port ?? backend.port ?? 47800;
  const folder = (settings.game && settings.game.dataFolderName) || 'vantrel';
  const dbPath = path.resolve(args.db || backend.databasePath || defaultDatabasePath(process.env, folder));
  const titleId = (settings.playfab && settings.playfab.titleId) || '';

  const emulator = new EmulatorServer({
    dbPath, title, titleId,
    cloudScriptFile: args.cloudscript && path.resolve(args.cloudscript),
    testHooks: !!args.testHooks,
  });
  let origin;
  try {
    origin = await emulator.listen(port);
  } catch (err) {
    process.stderr.write(`the emulator did not start: ${err.message}\n`);
    process.exit(1);
  }
  process.stdout.write(`listening on ${origin}\n`);

  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    emulator.close().then(() => process.exit(0));
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main();
