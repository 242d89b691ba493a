'use strict';
// How ExecuteCloudScript reports handlers that fail: in the reply's Error, keeping the server
// calls that finished before the failure (as a real title does), and never with the
// emulator's own stack.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { startEmulator, Player, setClock } = require('./helpers');

describe('CloudScript runner', () => {
  let emu;
  let p;
  before(async () => {
    emu = await startEmulator({
      cloudScript: path.join(__dirname, 'fixtures', 'faulty-cloudscript.js'),
      titleSettings: {
        sessionTicketLifetimeSeconds: 3650 * 86400,
        cloudScript: { timeLimitMs: 1500, apiRequestLimit: 25, httpTimeoutMs: 1000 },
      },
    });
    p = await Player.signIn(emu);
  });
  after(() => emu.stop());

  it('reports failures in Error and keeps serving', async () => {
    const cases = [
      ['throwError', 'JavascriptException', 'Error: the handler failed'],
      ['throwText', 'JavascriptException', 'plain text'],
      ['spin', 'CloudScriptExecutionTimeLimitExceeded', 'Execution exceeded 1500 ms'],
      ['manyCalls', 'CloudScriptAPIRequestCountExceeded', 'More than 25 API requests in one execution'],
      ['uncaughtApiError', 'CloudScriptAPIRequestError', 'GetUserAccountInfo failed: User not found'],
      ['httpUnreachable', 'CloudScriptHTTPRequestError', 'HTTP request failed: connection failed'],
      ['noFunction', 'CloudScriptNotFound', 'No function named noFunction was found to execute'],
      ['constructor', 'CloudScriptNotFound', 'No function named constructor was found to execute'],
      ['missing', 'CloudScriptNotFound', 'No function named missing was found to execute'],
    ];
    for (const [name, error, message] of cases) {
      const r = await p.client('ExecuteCloudScript', { FunctionName: name });
      assert.equal(r.status, 200, `${name}: ${r.text}`);
      const data = r.json.data;
      assert.equal(data.FunctionResult, undefined, name);
      assert.equal(data.Error.Error, error, name);
      assert.equal(data.Error.Message, message, name);
      assert.ok(!r.text.includes('node:') && !r.text.includes('/emulator/src/'), `${name} leaks the emulator's stack: ${r.text}`);
    }
    assert.equal((await p.call('echo', {})).player, p.id, 'still serving');
  });

  it('gives the script\'s own stack and the logs written before the failure', async () => {
    const data = await p.execute('throwError');
    assert.match(data.Error.StackTrace, /faulty-cloudscript\.js:\d+/);
    assert.deepEqual(data.Logs, [{ Level: 'Info', Message: 'about to fail' }]);
  });

  it('keeps what a failed execution wrote before it failed, as a real title does', async () => {
    const before = (await p.currencies()).PT;
    assert.equal((await p.execute('writeThenThrow')).Error.Error, 'JavascriptException');
    assert.equal((await p.currencies()).PT, before + 5, 'the finished server call stays');
    assert.equal(await p.call('add', { amount: 3 }), before + 8);
  });

  it('passes the parameters, the player and the emulator clock; nothing returned gives no result', async () => {
    await setClock(emu, '2027-07-01T00:00:00Z');
    const r = await p.call('echo', { a: [1, 'two', { three: true }] });
    assert.deepEqual(r.args, { a: [1, 'two', { three: true }] });
    assert.equal(r.context, null);
    assert.ok(Math.abs(r.now - Date.parse('2027-07-01T00:00:00Z')) < 60000);
    assert.equal((await p.call('echo')).args, null);
    const none = await p.execute('nothing');
    assert.equal('FunctionResult' in none, false);
    assert.equal(none.Error, undefined);
  });

  it('lets a handler catch a server error with PlayFab\'s error record', async () => {
    assert.deepEqual(await p.call('caughtApiError'), { error: 'AccountNotFound', code: 1001 });
  });

  it('answers http.request to its own address in place', async () => {
    assert.equal(await p.call('httpSelf', { url: `${emu.url}/time/api/ip` }), 'Etc/UTC');
  });

  it('answers the requests queued behind an overrun, keeping the clock and the data', async () => {
    await setClock(emu, '2027-08-01T12:00:00Z');
    const before = (await p.currencies()).PT;
    const spin = p.execute('spin');
    const behind = Array.from({ length: 5 }, () => p.call('add', { amount: 1 }));
    assert.equal((await spin).Error.Error, 'CloudScriptExecutionTimeLimitExceeded');
    const balances = (await Promise.all(behind)).sort((a, b) => a - b);
    assert.deepEqual(balances, [1, 2, 3, 4, 5].map((n) => before + n), 'each queued call ran exactly once');
    const now = (await p.call('echo')).now;
    assert.ok(Math.abs(now - Date.parse('2027-08-01T12:00:00Z')) < 60000, 'the moved clock survives the restart');
  });

  it('refuses a parameter object above the size limit', async () => {
    const r = await p.client('ExecuteCloudScript', { FunctionName: 'echo', FunctionParameter: { big: 'x'.repeat(20000) } });
    assert.equal(r.status, 400);
    assert.equal(r.json.error, 'CloudScriptFunctionArgumentSizeExceeded');
  });
});
