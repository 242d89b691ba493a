'use strict';
// Deploying the cloud functions through the Admin API: the deploy tool against the
// emulator's Admin endpoint, the secret key's checks, and a deployed revision going live
// and staying live across a restart.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startEmulator, Player, post, tempDir } = require('./helpers');

const kTool = path.join(__dirname, '..', '..', 'deploy', 'deploy-cloudscript.js');
const kShipped = path.join(__dirname, '..', '..', 'cloudscript', 'cloudscript.js');
const kSecret = 'test-title-secret-key-5f0c2a';
const kSettings = { titleSecretKey: kSecret };
const kProbe = 'handlers.deployProbe = function () { return { revision: script.revision }; };\n';

// A folder with the shipped cloud functions and one more file that adds a handler.
function functionsDir(extra = kProbe) {
  const dir = tempDir();
  fs.copyFileSync(kShipped, path.join(dir, 'cloudscript.js'));
  fs.writeFileSync(path.join(dir, 'probe.js'), extra);
  return dir;
}

function runTool(args, env) {
  return new Promise((resolve) => {
    const clean = { ...process.env };
    for (const k of ['PLAYFAB_TITLE_ID', 'PLAYFAB_SECRET_KEY', 'PLAYFAB_ADMIN_URL']) delete clean[k];
    execFile(process.execPath, [kTool, ...args], { env: { ...clean, ...env } }, (err, stdout, stderr) => {
      resolve({ code: err ? err.code : 0, stdout, stderr });
    });
  });
}

function admin(emu, operation, body, headers = { 'X-SecretKey': kSecret }) {
  return post(`${emu.url}/Admin/${operation}`, body, headers);
}

describe('deploying the cloud functions', () => {
  it('uploads a revision that goes live at once and stays live after a restart', async () => {
    const dir = tempDir();
    let emu = await startEmulator({ dir, titleSettings: kSettings });
    try {
      const p = await Player.signIn(emu);
      assert.equal((await p.execute('deployProbe')).Error.Error, 'CloudScriptNotFound');

      const r = await runTool(['--dir', functionsDir()], { PLAYFAB_TITLE_ID: 'V4N7R', PLAYFAB_SECRET_KEY: kSecret, PLAYFAB_ADMIN_URL: emu.url });
      assert.equal(r.code, 0, r.stderr);
      assert.match(r.stdout, /deployed cloudscript\.js, probe\.js to title V4N7R as revision 2 \(live\)/);
      assert.ok(!r.stdout.includes(kSecret) && !r.stderr.includes(kSecret));

      const run = await p.execute('deployProbe');
      assert.equal(run.Revision, 2);
      assert.deepEqual(run.FunctionResult, { revision: 2 });
      await p.call('addPoint', { amount: 10 });
      assert.equal((await p.currencies()).PT, 10, 'the shipped functions still run in the new revision');
      assert.equal((await emu.stop()).code, 0);

      emu = await startEmulator({ dir, titleSettings: kSettings });
      const again = await Player.signIn(emu);
      assert.deepEqual((await again.execute('deployProbe')).FunctionResult, { revision: 2 });
      const read = await admin(emu, 'GetCloudScriptRevision', {});
      assert.equal(read.json.data.Revision, 2);
      assert.equal(read.json.data.IsPublished, true);
      assert.deepEqual(read.json.data.Files.map((f) => f.Filename), ['cloudscript.js', 'probe.js']);
    } finally {
      await emu.stop();
    }
  });

  it('keeps an unpublished revision without running it', async () => {
    const emu = await startEmulator({ titleSettings: kSettings });
    try {
      const r = await runTool(['--dir', functionsDir(), '--no-publish'], { PLAYFAB_TITLE_ID: 'V4N7R', PLAYFAB_SECRET_KEY: kSecret, PLAYFAB_ADMIN_URL: emu.url });
      assert.equal(r.code, 0, r.stderr);
      assert.match(r.stdout, /as revision 2 \(not published\)/);
      const p = await Player.signIn(emu);
      const run = await p.execute('deployProbe');
      assert.equal(run.Revision, 1);
      assert.equal(run.Error.Error, 'CloudScriptNotFound');
    } finally {
      await emu.stop();
    }
  });

  it('refuses calls without the title secret key and files that do not load', async () => {
    const emu = await startEmulator({ titleSettings: kSettings });
    try {
      const p = await Player.signIn(emu);
      const files = [{ Filename: 'cloudscript.js', FileContents: fs.readFileSync(kShipped, 'utf8') }];
      const cases = [
        { what: 'no key', headers: {}, body: { Files: files, Publish: true }, status: 401, error: 'NotAuthenticated' },
        { what: 'wrong key', headers: { 'X-SecretKey': `${kSecret}x` }, body: { Files: files, Publish: true }, status: 401, error: 'NotAuthenticated' },
        { what: 'a player ticket', headers: { 'X-Authorization': p.ticket }, body: { Files: files, Publish: true }, status: 401, error: 'NotAuthenticated' },
        { what: 'no files', headers: { 'X-SecretKey': kSecret }, body: { Files: [], Publish: true }, status: 400, error: 'InvalidParams' },
        { what: 'no publish flag', headers: { 'X-SecretKey': kSecret }, body: { Files: files }, status: 400, error: 'InvalidParams' },
        { what: 'a syntax error', headers: { 'X-SecretKey': kSecret }, body: { Files: [{ Filename: 'bad.js', FileContents: 'handlers.x = function ( {' }], Publish: true }, status: 400, error: 'InvalidParams' },
        { what: 'a throwing file', headers: { 'X-SecretKey': kSecret }, body: { Files: [{ Filename: 'bad.js', FileContents: 'throw new Error("no")' }], Publish: true }, status: 400, error: 'InvalidParams' },
      ];
      for (const c of cases) {
        const r = await admin(emu, 'UpdateCloudScript', c.body, c.headers);
        assert.equal(r.status, c.status, c.what);
        assert.equal(r.json.error, c.error, c.what);
      }
      // Nothing refused was stored or went live.
      assert.equal((await admin(emu, 'GetCloudScriptRevision', {})).json.data.Revision, 1);
      assert.equal((await p.execute('addPoint', { amount: 1 })).Revision, 1);
    } finally {
      await emu.stop();
    }
  });

  it('says what is wrong before sending anything, and never prints the key', async () => {
    const emu = await startEmulator({ titleSettings: kSettings });
    try {
      const base = { PLAYFAB_TITLE_ID: 'V4N7R', PLAYFAB_SECRET_KEY: kSecret, PLAYFAB_ADMIN_URL: emu.url };
      const cases = [
        { env: { ...base, PLAYFAB_SECRET_KEY: '' }, code: 2, text: /PLAYFAB_SECRET_KEY must be set/ },
        { env: { ...base, PLAYFAB_TITLE_ID: 'a/b' }, code: 2, text: /PLAYFAB_TITLE_ID must be set/ },
        { env: { ...base, PLAYFAB_ADMIN_URL: 'http://example.com' }, code: 2, text: /must be an https address/ },
        { env: { ...base, PLAYFAB_SECRET_KEY: `${kSecret}-wrong` }, code: 1, text: /UpdateCloudScript failed: NotAuthenticated/ },
      ];
      for (const c of cases) {
        const r = await runTool(['--dir', functionsDir()], c.env);
        assert.equal(r.code, c.code, r.stderr);
        assert.match(r.stderr, c.text);
        assert.ok(!r.stderr.includes(kSecret) && !r.stdout.includes(kSecret));
      }
    } finally {
      await emu.stop();
    }
  });
});
