#!/usr/bin/env node
'use strict';
// Load on ExecuteCloudScript: 20 clients on loopback, each with its own player and one
// kept-alive connection, sending calls back to back. Bounded in time and in count.
//
//   node bench/load.js [--seconds S] [--clients N] [--max-requests M]

const http = require('node:http');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { loadGameSettings } = require('../src/settings');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? Number(process.argv[i + 1]) : fallback;
}

const kSeconds = option('--seconds', 5);
const kClients = option('--clients', 20);
const kMaxRequests = option('--max-requests', 200000);
const kWarmupSeconds = 1;

// A read-mostly mix of what the game calls often, with one write in four.
const kCalls = [
  { FunctionName: 'getPoints' },
  { FunctionName: 'getKovra' },
  { FunctionName: 'isEnrolledInTournament', FunctionParameter: { leaderBoard: 'Daily' } },
  { FunctionName: 'hasDayPassed' },
];

function request(agent, port, route, body, ticket) {
  return new Promise((resolve, reject) => {
    const data = JSON.stringify(body);
    const headers = { 'content-type': 'application/json', 'content-length': Buffer.byteLength(data) };
    if (ticket) headers['x-authorization'] = ticket;
    const req = http.request({ host: '127.0.0.1', port, path: route, method: 'POST', agent, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks).toString('utf8') }));
    });
    req.on('error', reject);
    req.end(data);
  });
}

function startEmulator(dir) {
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'server.js'), '--port', '0', '--db', path.join(dir, 'bench.sqlite')],
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, VANTREL_TITLE_SETTINGS: '' } });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (m) resolve({ child, port: Number(m[1]) });
    });
    child.once('exit', (code) => reject(new Error(`the emulator exited with ${code}`)));
  });
}

function percentile(sorted, p) {
  if (sorted.length === 0) return 0;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-bench-'));
  const titleId = loadGameSettings().playfab.titleId;
  const { child, port } = await startEmulator(dir);
  try {
    const clients = [];
    for (let i = 0; i < kClients; i++) {
      const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
      const login = await request(agent, port, '/Client/LoginWithCustomID', { TitleId: titleId, CustomId: `bench-${i}`, CreateAccount: true });
      const ticket = JSON.parse(login.body).data.SessionTicket;
      await request(agent, port, '/Client/ExecuteCloudScript', { FunctionName: 'createUser' }, ticket);
      clients.push({ agent, ticket });
    }

    let sent = 0;
    let errors = 0;
    const latencies = [];
    const start = process.hrtime.bigint();
    const warmEnd = start + BigInt(kWarmupSeconds * 1e9);
    const end = warmEnd + BigInt(kSeconds * 1e9);
    let measured = 0;
    const run = async ({ agent, ticket }, index) => {
      for (let n = index; ; n++) {
        const now = process.hrtime.bigint();
        if (now >= end || sent >= kMaxRequests) return;
        sent += 1;
        const t0 = process.hrtime.bigint();
        const r = await request(agent, port, '/Client/ExecuteCloudScript', kCalls[n % kCalls.length], ticket);
        const t1 = process.hrtime.bigint();
        const ok = r.status === 200 && !JSON.parse(r.body).data.Error;
        if (t0 >= warmEnd) {
          measured += 1;
          latencies.push(Number(t1 - t0) / 1e6);
          if (!ok) errors += 1;
        }
      }
    };
    await Promise.all(clients.map((c, i) => run(c, i)));
    const seconds = Math.min(Number(process.hrtime.bigint() - warmEnd) / 1e9, kSeconds);
    latencies.sort((a, b) => a - b);
    const f = (x) => x.toFixed(2);
    console.log(`ExecuteCloudScript on loopback: ${kClients} clients, ${f(seconds)} s measured after ${kWarmupSeconds} s warm-up`);
    console.log(`  requests  ${measured} (${errors} failed)`);
    console.log(`  rate      ${Math.round(measured / seconds)} requests/s`);
    console.log(`  latency   p50 ${f(percentile(latencies, 50))} ms, p90 ${f(percentile(latencies, 90))} ms, `
      + `p99 ${f(percentile(latencies, 99))} ms, max ${f(latencies[latencies.length - 1] || 0)} ms`);
    for (const c of clients) c.agent.destroy();
    if (errors > 0) process.exitCode = 1;
  } finally {
    child.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(err.message);
  process.exit(1);
});
