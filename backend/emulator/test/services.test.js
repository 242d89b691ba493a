'use strict';
// The world-time service, the connectivity probe and the realtime database's REST PUT.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, post, setClock } = require('./helpers');

describe('small services', () => {
  let emu;
  before(async () => {
    emu = await startEmulator();
  });
  after(() => emu.stop());

  it('world time answers /api/ip on the emulator clock', async () => {
    await setClock(emu, '2027-12-31T23:30:00.250Z');
    const r = await fetch(`${emu.url}/time/api/ip`);
    assert.equal(r.status, 200);
    const body = await r.json();
    assert.match(body.datetime, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+00:00$/);
    assert.ok(Math.abs(Date.parse(body.datetime) - Date.parse('2027-12-31T23:30:00.250Z')) < 5000, body.datetime);
    assert.equal(body.utc_offset, '+00:00');
    assert.equal(body.day_of_year, 365);
    assert.ok(Math.abs(body.unixtime - Date.parse('2027-12-31T23:30:00Z') / 1000) < 5);
    assert.equal((await fetch(`${emu.url}/time/api/nowhere`)).status, 404);
  });

  it('the probe answers 204, or the status a test asks for', async () => {
    assert.equal((await fetch(`${emu.url}/probe`)).status, 204);
    await post(`${emu.url}/_emulator/faults`, { probeStatus: 503 });
    assert.equal((await fetch(`${emu.url}/probe`)).status, 503);
    await post(`${emu.url}/_emulator/faults`, { probeStatus: null });
    assert.equal((await fetch(`${emu.url}/probe`)).status, 204);
  });

  it('the database stores a PUT record under its key and echoes it', async () => {
    const put = (path, body) => fetch(`${emu.url}/rtdb/${path}`, { method: 'PUT', body: typeof body === 'string' ? body : JSON.stringify(body) });
    const record = { GamerTag: 'alice', Email: 'alice@zbd.local' };
    const r = await put('alice.json', record);
    assert.equal(r.status, 200);
    assert.deepEqual(await r.json(), record);
    await put('alice.json', { GamerTag: 'alice', Email: 'new@zbd.local' });
    assert.deepEqual(await (await fetch(`${emu.url}/rtdb/alice.json`)).json(), { GamerTag: 'alice', Email: 'new@zbd.local' }, 'PUT replaces');
    assert.deepEqual(await (await fetch(`${emu.url}/rtdb/alice/Email.json`)).json(), 'new@zbd.local');
    assert.equal((await fetch(`${emu.url}/rtdb/nobody.json`).then((x) => x.json())), null);
    const silent = await fetch(`${emu.url}/rtdb/bob.json?print=silent`, { method: 'PUT', body: '{"GamerTag":"bob"}' });
    assert.equal(silent.status, 204);
    assert.equal(await silent.text(), '');
    const joined = await fetch(`${emu.url}/rtdbjoined.json`, { method: 'PUT', body: '{"GamerTag":"joined"}' });
    assert.equal(joined.status, 200, 'a root without its closing slash works too');
    assert.deepEqual(await (await fetch(`${emu.url}/rtdb/joined.json`)).json(), { GamerTag: 'joined' });
    const enc = await put('caf%C3%A9%20bar.json', { ok: 1 });
    assert.equal(enc.status, 200);
    assert.deepEqual(await (await fetch(`${emu.url}/rtdb/.json`)).json().then((t) => t['café bar']), { ok: 1 });
  });

  it('the database refuses invalid keys and bodies and keeps what it had', async () => {
    const before = await (await fetch(`${emu.url}/rtdb/.json`)).json();
    const cases = [
      ['a.b.json', '{}'], ['a$b.json', '{}'], ['a%23b.json', '{}'], ['a%5Bb.json', '{}'], ['a%5Db.json', '{}'],
      ['a%2Fb.json', '{}'], ['a%01b.json', '{}'], ['a%7Fb.json', '{}'], ['%E0%A4%A.json', '{}'],
      [`${'k'.repeat(769)}.json`, '{}'],
      ['ok.json', '{"bad.key": 1}'], ['ok.json', '{"nested": {"a/b": 1}}'], ['ok.json', 'not json'], ['ok.json', ''],
    ];
    for (const [path, body] of cases) {
      const r = await fetch(`${emu.url}/rtdb/${path}`, { method: 'PUT', body });
      assert.equal(r.status, 400, path);
      assert.equal(typeof (await r.json()).error, 'string');
    }
    assert.equal((await fetch(`${emu.url}/rtdb/nojson`, { method: 'PUT', body: '{}' })).status, 404);
    assert.deepEqual(await (await fetch(`${emu.url}/rtdb/.json`)).json(), before);
  });
});

describe('wallet page', () => {
  let emu;
  before(async () => {
    emu = await startEmulator();
  });
  after(() => emu.stop());

  const page = (q) => fetch(`${emu.url}/wallet/transfer?${new URLSearchParams(q)}`);
  const decide = (fields) => fetch(`${emu.url}/wallet/transfer/decision`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
    redirect: 'manual',
  });

  it('sends the outcome back to the game only', async () => {
    const back = 'http://127.0.0.1:47801/wallet/callback';
    const ok = await page({ amount: '2.7', symbol: 'KVR', package: 'com.vantrel.wallet', return: back });
    assert.equal(ok.status, 200);
    assert.match(await ok.text(), /Send <b>2\.7 KVR<\/b>/);
    const approved = await decide({ amount: '2.7', symbol: 'KVR', return: back, decision: 'approve' });
    assert.equal(approved.status, 302);
    const to = new URL(approved.headers.get('location'));
    assert.equal(`${to.origin}${to.pathname}`, back);
    assert.equal(to.searchParams.get('result'), 'success');
    assert.match(to.searchParams.get('transactionId'), /^[0-9a-f-]{36}$/);
    const declined = new URL((await decide({ amount: '1', symbol: 'SATS', return: 'vantrel://wallet/callback', decision: 'decline' })).headers.get('location'));
    assert.equal(declined.protocol, 'vantrel:');
    assert.equal(declined.searchParams.get('result'), 'failed');
    for (const bad of ['https://elsewhere.example/steal', 'javascript:alert(1)', 'not a url']) {
      assert.equal((await page({ amount: '1', symbol: 'SATS', return: bad })).status, 400, bad);
      assert.equal((await decide({ amount: '1', symbol: 'SATS', return: bad, decision: 'approve' })).status, 400, bad);
    }
    for (const [amount, symbol] of [['-1', 'SATS'], ['1e9', 'SATS'], ['5', '<b>']]) {
      assert.equal((await page({ amount, symbol, return: back })).status, 400, `${amount} ${symbol}`);
    }
  });
});
