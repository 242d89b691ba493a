'use strict';
// Odd and hostile requests get a clear refusal, never a crash, a stack trace or a secret.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const net = require('node:net');
const { startEmulator, Player } = require('./helpers');

function rawRequest(port, text) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.end(text));
    let out = '';
    socket.on('data', (d) => { out += d; });
    socket.on('close', () => resolve(out));
    socket.on('error', () => resolve(out));
  });
}

describe('bad input', () => {
  let emu;
  before(async () => {
    emu = await startEmulator();
  });
  after(() => emu.stop());

  it('refuses odd requests on every prefix and keeps serving', async () => {
    const p = await Player.signIn(emu);
    const auth = { 'X-Authorization': p.ticket, 'content-type': 'application/json' };
    const cases = [
      ['GET', '/nowhere', {}, undefined],
      ['POST', '/Client/', {}, '{}'],
      ['POST', '/Client/ExecuteCloudScript', auth, '\u0000\u0001binary'],
      ['POST', '/Client/ExecuteCloudScript', auth, '{"FunctionName":"getPoints","FunctionParameter":{"__proto__":{"x":1}}}'],
      ['POST', '/Client/ExecuteCloudScript', auth, `{"FunctionName":"${'a'.repeat(5000)}"}`],
      ['POST', '/Client/UpdatePlayerStatistics', auth, '{"Statistics":[null,1,"x"]}'],
      ['POST', '/Client/GetLeaderboard', auth, '{"StatisticName":{"a":1},"StartPosition":"0"}'],
      ['POST', '/Client/LoginWithCustomID', {}, '{"TitleId":"V4N7R","CustomId":{"a":1},"CreateAccount":true}'],
      ['GET', '/zbd/v0/user-id/gamertag/%E0%A4%A', { apikey: 'x' }, undefined],
      ['GET', '/zbd/v0/oauth2/authorize?client_id=%ZZ', {}, undefined],
      ['POST', '/zbd/v0/oauth2/authorize/decision', { 'content-type': 'application/json' }, '[]'],
      ['POST', '/zbd/v0/oauth2/token', { 'content-type': 'application/json' }, '{"client_id":["a"],"code":{"x":1}}'],
      ['POST', '/zbd/v0/gamertag/send-payment', { apikey: ['a', 'b'] }, 'null'],
      ['PATCH', '/rtdb/a.json', {}, '[1,2]'],
      ['PUT', '/rtdb/a.json', {}, '{"x":'.repeat(40) + '1' + '}'.repeat(40)],
      ['DELETE', '/time/api/ip', {}, undefined],
      ['POST', '/_emulator/clock', {}, '{}'],
    ];
    for (const [method, path, headers, body] of cases) {
      const r = await fetch(`${emu.url}${path}`, { method, headers, body });
      const text = await r.text();
      assert.ok(r.status < 500, `${method} ${path} gave ${r.status}: ${text.slice(0, 200)}`);
      assert.ok(!/\bat .*\.js:\d+/.test(text) && !text.includes('local-dev'), `${method} ${path} leaks: ${text.slice(0, 200)}`);
    }
    const port = Number(new URL(emu.url).port);
    assert.match(await rawRequest(port, 'GARBAGE\r\n\r\n'), /^HTTP\/1\.1 400/);
    assert.match(await rawRequest(port, `GET /${'x'.repeat(20000)} HTTP/1.1\r\nHost: a\r\n${'X-A: b\r\n'.repeat(2000)}\r\n`), /^HTTP\/1\.1 4\d\d/);
    assert.equal((await p.call('getPoints')).success, true, 'still serving');
    assert.equal(emu.stderr(), '', 'no request hit an internal failure');
  });
});
