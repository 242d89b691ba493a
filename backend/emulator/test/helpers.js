'use strict';
// Starts the emulator as its own process on a free loopback port, with a fresh database,
// and offers small clients for its interfaces.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const crypto = require('node:crypto');
const assert = require('node:assert/strict');

const serverJs = path.join(__dirname, '..', 'server.js');
const kTitleId = 'V4N7R';

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-emulator-'));
}

// options: { dir, dbPath, args, titleSettings (object merged over the committed ones), cloudScript }
async function startEmulator(options = {}) {
  const dir = options.dir || tempDir();
  const dbPath = options.dbPath || path.join(dir, 'backend.sqlite');
  const env = { ...process.env };
  delete env.VANTREL_TITLE_SETTINGS;
  // The tests' own title id, whatever the game's settings say.
  const settingsFile = path.join(dir, 'settings-override.json');
  fs.writeFileSync(settingsFile, JSON.stringify({ playfab: { titleId: kTitleId } }));
  env.VANTREL_SETTINGS = settingsFile;
  if (options.titleSettings) {
    const file = path.join(dir, 'title-override.json');
    fs.writeFileSync(file, JSON.stringify(options.titleSettings));
    env.VANTREL_TITLE_SETTINGS = file;
  }
  const args = [serverJs, '--port', '0', '--db', dbPath, '--test-hooks', ...(options.args || [])];
  if (options.cloudScript) args.push('--cloudscript', options.cloudScript);
  const child = spawn(process.execPath, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)\n/.exec(out);
      if (m) resolve(m[1]);
    });
    child.once('exit', (code) => reject(new Error(`emulator exited with ${code}: ${stderr}`)));
  });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return {
    url, dir, dbPath, child, exited,
    stderr: () => stderr,
    async stop() {
      child.kill('SIGTERM');
      return exited;
    },
    async kill() {
      child.kill('SIGKILL');
      return exited;
    },
  };
}

async function post(url, body, headers = {}) {
  const res = await fetch(url, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...headers },
    body: typeof body === 'string' ? body : JSON.stringify(body),
  });
  const text = await res.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch {
    json = null;
  }
  return { status: res.status, json, text, headers: res.headers };
}

// A signed-in PlayFab player of the emulator.
class Player {
  constructor(emu, login) {
    this.emu = emu;
    this.ticket = login.SessionTicket;
    this.id = login.PlayFabId;
    this.login = login;
  }

  static async signIn(emu, customId = crypto.randomUUID()) {
    const r = await post(`${emu.url}/Client/LoginWithCustomID`, {
      TitleId: kTitleId, CustomId: customId, CreateAccount: true,
      InfoRequestParameters: { GetUserVirtualCurrency: true, GetUserAccountInfo: true },
    });
    if (r.status !== 200) throw new Error(`sign-in failed: ${r.text}`);
    return new Player(emu, r.json.data);
  }

  client(operation, body = {}) {
    return post(`${this.emu.url}/Client/${operation}`, body, { 'X-Authorization': this.ticket });
  }

  // Runs a cloud function; returns the whole ExecuteCloudScript `data`.
  async execute(name, parameter) {
    const body = { FunctionName: name, GeneratePlayStreamEvent: false };
    if (parameter !== undefined) body.FunctionParameter = parameter;
    const r = await this.client('ExecuteCloudScript', body);
    if (r.status !== 200) throw new Error(`ExecuteCloudScript ${name} failed: ${r.text}`);
    return r.json.data;
  }

  // Runs a cloud function and returns its result record.
  async call(name, parameter) {
    const data = await this.execute(name, parameter);
    if (data.Error) throw new Error(`${name} raised ${JSON.stringify(data.Error)}`);
    return data.FunctionResult;
  }

  // The player's balances; "ZD" is only ever held by the ZEBEDEE accounts' day ledgers.
  async currencies() {
    const r = await this.client('GetUserInventory');
    const { ZD, ...rest } = r.json.data.VirtualCurrency;
    assert.equal(ZD, 0, 'a player never holds ZD');
    return rest;
  }
}

async function setClock(emu, iso) {
  return post(`${emu.url}/_emulator/clock`, { set: iso });
}

async function advanceClock(emu, seconds) {
  return post(`${emu.url}/_emulator/clock`, { advanceSeconds: seconds });
}

function pkcePair() {
  const verifier = crypto.randomBytes(32).toString('base64url');
  const challenge = crypto.createHash('sha256').update(verifier).digest('base64url');
  return { verifier, challenge };
}

const kClientId = 'vantrel-local-client';
const kRedirect = 'http://127.0.0.1:47801/zbd/callback';

// Runs the browser part of a ZEBEDEE sign-in: opens the authorize page, approves it as
// `gamertag` and returns the code and state from the redirect.
async function approveZebedee(emu, { gamertag = 'player1', challenge, state = crypto.randomUUID(), redirectUri = kRedirect } = {}) {
  const q = new URLSearchParams({
    redirect_uri: redirectUri, scope: 'user', client_id: kClientId, response_type: 'code',
    code_challenge: challenge, code_challenge_method: 'S256', state,
  });
  const pageRes = await fetch(`${emu.url}/zbd/v0/oauth2/authorize?${q}`);
  const html = await pageRes.text();
  if (pageRes.status !== 200) throw new Error(`authorize page: ${pageRes.status} ${html}`);
  const request = /name="request" value="([^"]+)"/.exec(html)[1];
  const action = /form method="post" action="([^"]+)"/.exec(html)[1];
  const res = await fetch(`${emu.url}${action}`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ request, gamertag, decision: 'approve' }).toString(),
    redirect: 'manual',
  });
  const location = new URL(res.headers.get('location'));
  return { code: location.searchParams.get('code'), state: location.searchParams.get('state'), location, status: res.status };
}

// Signs the player in to ZEBEDEE through the cloud function, as the game does.
async function linkZebedee(player, gamertag) {
  const { verifier, challenge } = pkcePair();
  const { code } = await approveZebedee(player.emu, { gamertag, challenge });
  return player.call('getUserData', {
    client_id: kClientId, code_verifier: verifier, grant_type: 'authorization_code', redirect_uri: kRedirect, code,
  });
}

module.exports = {
  startEmulator, post, Player, setClock, advanceClock, pkcePair, approveZebedee, linkZebedee, tempDir,
  kClientId, kRedirect,
};
