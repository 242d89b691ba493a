#!/usr/bin/env node
'use strict';
// Uploads the title's cloud functions (backend/cloudscript/*.js) to a PlayFab title as a new
// CloudScript revision through the Admin API, publishes it, and reads it back to confirm.
//
//   PLAYFAB_TITLE_ID=ABCD1 PLAYFAB_SECRET_KEY=... node backend/deploy/deploy-cloudscript.js
//     [--dir DIR] [--no-publish]
//
// The secret key comes only from the environment: it is sent in the X-SecretKey header and
// never printed, stored or put in an address. PLAYFAB_ADMIN_URL replaces the title's own
// address (https://<title id>.playfabapi.com), for example to try a deployment against the
// local emulator; the key is only sent over https, or to this machine's loopback.

const fs = require('node:fs');
const path = require('node:path');

const kDefaultDir = path.join(__dirname, '..', 'cloudscript');
const kTimeoutMs = 30000;

class UsageError extends Error {}

function parseArgs(argv) {
  const out = { dir: kDefaultDir, publish: true };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--dir' && i + 1 < argv.length) out.dir = path.resolve(argv[++i]);
    else if (a === '--no-publish') out.publish = false;
    else throw new UsageError(`unknown option ${a}`);
  }
  return out;
}

// The address the calls go to, checked so that the secret key never travels in the clear.
function adminBase(env) {
  const titleId = env.PLAYFAB_TITLE_ID || '';
  if (!/^[A-Za-z0-9]{1,32}$/.test(titleId)) throw new UsageError('PLAYFAB_TITLE_ID must be set to the title id (letters and digits)');
  if (!env.PLAYFAB_SECRET_KEY) throw new UsageError('PLAYFAB_SECRET_KEY must be set to the title\'s secret key');
  const base = new URL(env.PLAYFAB_ADMIN_URL || `https://${titleId}.playfabapi.com`);
  const loopback = ['127.0.0.1', 'localhost', '[::1]'].includes(base.hostname);
  if (base.protocol !== 'https:' && !(base.protocol === 'http:' && loopback)) {
    throw new UsageError('PLAYFAB_ADMIN_URL must be an https address (plain http only on 127.0.0.1)');
  }
  return { titleId, base: base.href.replace(/\/+$/, ''), secretKey: env.PLAYFAB_SECRET_KEY };
}

function readFiles(dir) {
  let names;
  try {
    names = fs.readdirSync(dir).filter((n) => n.endsWith('.js')).sort();
  } catch (err) {
    throw new UsageError(`cannot read ${dir}: ${err.code || err.message}`);
  }
  if (names.length === 0) throw new UsageError(`no .js files in ${dir}`);
  return names.map((n) => ({ Filename: n, FileContents: fs.readFileSync(path.join(dir, n), 'utf8') }));
}

async function call(target, operation, body) {
  let res;
  try {
    res = await fetch(`${target.base}/Admin/${operation}`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'X-SecretKey': target.secretKey },
      body: JSON.stringify(body),
      signal: AbortSignal.timeout(kTimeoutMs),
    });
  } catch (err) {
    throw new Error(`${operation}: cannot reach ${target.base}: ${err.cause?.code || err.name}`);
  }
  const text = await res.text();
  let reply = null;
  try {
    reply = JSON.parse(text);
  } catch {
    reply = null;
  }
  if (!res.ok || !reply || reply.code !== 200 || !reply.data) {
    const what = reply && reply.error ? `${reply.error}: ${reply.errorMessage}` : `HTTP ${res.status}`;
    throw new Error(`${operation} failed: ${what}`);
  }
  return reply.data;
}

// Never lets the key reach the output, even inside a message a server echoed.
function scrub(text, secret) {
  return secret ? String(text).split(secret).join('[secret key]') : String(text);
}

async function main(argv, env, out) {
  const options = parseArgs(argv);
  const target = adminBase(env);
  const files = readFiles(options.dir);
  const updated = await call(target, 'UpdateCloudScript', { Files: files, Publish: options.publish });
  if (!Number.isInteger(updated.Revision)) throw new Error('UpdateCloudScript replied without a revision');
  const check = await call(target, 'GetCloudScriptRevision', { Revision: updated.Revision });
  const sent = new Map(files.map((f) => [f.Filename, f.FileContents]));
  const same = Array.isArray(check.Files) && check.Files.length === files.length
    && check.Files.every((f) => sent.get(f.Filename) === f.FileContents);
  if (!same) throw new Error(`revision ${updated.Revision} does not hold the files that were sent`);
  if (options.publish && check.IsPublished !== true) throw new Error(`revision ${updated.Revision} is not published`);
  out.write(`deployed ${files.map((f) => f.Filename).join(', ')} to title ${target.titleId} as revision ${updated.Revision}`
    + `${options.publish ? ' (live)' : ' (not published)'}\n`);
}

if (require.main === module) {
  main(process.argv.slice(2), process.env, process.stdout).catch((err) => {
    process.stderr.write(`deploy-cloudscript: ${scrub(err.message, process.env.PLAYFAB_SECRET_KEY)}\n`);
    if (err instanceof UsageError) {
      process.stderr.write('usage: PLAYFAB_TITLE_ID=... PLAYFAB_SECRET_KEY=... ./run deploy-cloudscript [--dir DIR] [--no-publish]\n');
      process.exitCode = 2;
    } else {
      process.exitCode = 1;
    }
  });
}

module.exports = { main, adminBase, scrub };
