'use strict';
// The ZEBEDEE stand-in: the authorize page, the token exchange with PKCE S256, the user
// record and payments.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, post, approveZebedee, pkcePair, kClientId, kRedirect } = require('./helpers');
const { s256 } = require('../src/zebedee');

// RFC 7636, Appendix B.
const kVerifier = 'dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk';
const kChallenge = 'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM';
const kSecret = 'local-dev-client-secret-0000000000000';
const kApiKey = 'local-dev-api-key-00000000000000000000';

describe('ZEBEDEE stand-in', () => {
  let emu;
  let token;
  before(async () => {
    emu = await startEmulator();
    token = (body, type = 'json') => (type === 'json'
      ? post(`${emu.url}/zbd/v0/oauth2/token`, body)
      : post(`${emu.url}/zbd/v0/oauth2/token`, new URLSearchParams(body).toString(), { 'content-type': 'application/x-www-form-urlencoded' }));
  });
  after(() => emu.stop());

  const exchange = (code, verifier, extra = {}) => ({
    client_id: kClientId, client_secret: kSecret, code, code_verifier: verifier,
    grant_type: 'authorization_code', redirect_uri: kRedirect, ...extra,
  });

  it('computes S256 as RFC 7636 does', () => {
    assert.equal(s256(kVerifier), kChallenge);
  });

  it('exchanges a code for a token only with the right verifier', async () => {
    const good = await approveZebedee(emu, { gamertag: 'rfc', challenge: kChallenge, state: 'state-1' });
    assert.equal(good.status, 302);
    assert.equal(good.state, 'state-1');
    assert.match(good.code, /^[0-9a-f-]{36}$/);
    assert.equal(`${good.location.origin}${good.location.pathname}`, kRedirect);
    const ok = await token(exchange(good.code, kVerifier));
    assert.equal(ok.status, 200, ok.text);
    assert.equal(ok.json.token_type, 'Bearer');
    assert.equal(typeof ok.json.access_token, 'string');
    assert.equal(typeof ok.json.refresh_token, 'string');
    const reused = await token(exchange(good.code, kVerifier));
    assert.equal(reused.json.error, 'invalid_grant', 'a code is used once');

    const wrongs = [
      kVerifier.slice(0, -1) + 'Y',
      kVerifier.slice(0, 42),
      `${kVerifier}!`,
      '',
      kChallenge,
    ];
    for (const verifier of wrongs) {
      const { code } = await approveZebedee(emu, { gamertag: 'rfc', challenge: kChallenge });
      const r = await token(exchange(code, verifier));
      assert.equal(r.status, 400, `verifier ${verifier}`);
      assert.deepEqual(r.json, { error: 'invalid_grant', error_description: 'PKCE verification failed' });
    }
  });

  it('accepts a form-encoded exchange and checks the client, the grant and the redirect', async () => {
    const { verifier, challenge } = pkcePair();
    const fresh = async () => (await approveZebedee(emu, { challenge })).code;
    assert.equal((await token(exchange(await fresh(), verifier), 'form')).status, 200);
    const cases = [
      [{ client_secret: 'wrong' }, 401, 'invalid_client'],
      [{ client_id: 'someone-else' }, 401, 'invalid_client'],
      [{ grant_type: 'password' }, 400, 'unsupported_grant_type'],
      [{ redirect_uri: 'http://127.0.0.1:9/other' }, 400, 'invalid_grant'],
      [{ code: 'not-a-code' }, 400, 'invalid_grant'],
    ];
    for (const [extra, status, error] of cases) {
      const r = await token(exchange(await fresh(), verifier, extra));
      assert.equal(r.status, status, JSON.stringify(extra));
      assert.equal(r.json.error, error, JSON.stringify(extra));
    }
    const bad = await post(`${emu.url}/zbd/v0/oauth2/token`, '{broken');
    assert.equal(bad.json.error, 'invalid_request');
  });

  it('shows an error page instead of redirecting for a bad authorize request', async () => {
    const base = {
      redirect_uri: kRedirect, scope: 'user', client_id: kClientId, response_type: 'code',
      code_challenge: kChallenge, code_challenge_method: 'S256', state: 's',
    };
    const cases = [
      { client_id: 'unknown' },
      { redirect_uri: 'https://attacker.example/cb' },
      { redirect_uri: 'http://127.0.0.1:47801/other' },
      { response_type: 'token' },
      { code_challenge_method: 'plain' },
      { code_challenge: 'short' },
    ];
    for (const change of cases) {
      const res = await fetch(`${emu.url}/zbd/v0/oauth2/authorize?${new URLSearchParams({ ...base, ...change })}`, { redirect: 'manual' });
      assert.equal(res.status, 400, JSON.stringify(change));
      assert.equal(res.headers.get('location'), null);
    }
    const joined = await fetch(`${emu.url}/zbdv0/oauth2/authorize?${new URLSearchParams(base)}`);
    assert.equal(joined.status, 200, 'a base address without its closing slash works too');
    const page = await fetch(`${emu.url}/zbd/v1/oauth2/authorize?${new URLSearchParams({ ...base, scope: '<script>x</script>' })}`);
    const html = await page.text();
    assert.equal(page.status, 200);
    assert.ok(html.includes('&lt;script&gt;') && !html.includes('<script>'), 'echoed text is escaped');
    assert.match(html, /Approve/);
  });

  it('accepts a loopback redirect on any port and redirects a denial with its state', async () => {
    const { challenge } = pkcePair();
    const r = await approveZebedee(emu, { challenge, redirectUri: 'http://127.0.0.1:5555/zbd/callback', state: 'abc' });
    assert.equal(r.location.port, '5555');
    const q = new URLSearchParams({
      redirect_uri: kRedirect, scope: 'user', client_id: kClientId, response_type: 'code',
      code_challenge: challenge, code_challenge_method: 'S256', state: 'deny-me',
    });
    const html = await (await fetch(`${emu.url}/zbd/v0/oauth2/authorize?${q}`)).text();
    const request = /name="request" value="([^"]+)"/.exec(html)[1];
    const res = await fetch(`${emu.url}/zbd/v0/oauth2/authorize/decision`, {
      method: 'POST', redirect: 'manual',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ request, decision: 'deny' }).toString(),
    });
    const location = new URL(res.headers.get('location'));
    assert.equal(location.searchParams.get('error'), 'access_denied');
    assert.equal(location.searchParams.get('state'), 'deny-me');
    assert.equal(location.searchParams.get('code'), null);
  });

  it('returns the user for a valid token and API key', async () => {
    const { verifier, challenge } = pkcePair();
    const { code } = await approveZebedee(emu, { gamertag: 'Zed_1', challenge });
    const access = (await token(exchange(code, verifier))).json.access_token;
    const user = (headers) => fetch(`${emu.url}/zbd/v0/oauth2/user`, { headers }).then(async (r) => ({ status: r.status, json: await r.json() }));
    for (const headers of [{ apikey: kApiKey, usertoken: access }, { apikey: kApiKey, usertoken: `Bearer ${access}` }, { apikey: kApiKey, authorization: `Bearer ${access}` }]) {
      const r = await user(headers);
      assert.equal(r.status, 200);
      assert.equal(r.json.success, true);
      assert.equal(r.json.data.gamertag, 'Zed_1');
      assert.equal(r.json.data.email, 'zed_1@zbd.local');
      assert.match(r.json.data.id, /^[0-9a-f-]{36}$/);
    }
    assert.equal((await user({ usertoken: access })).status, 401, 'the API key is required');
    assert.equal((await user({ apikey: kApiKey, usertoken: 'forged' })).status, 401);
  });

  it('pays a known gamertag in millisatoshis and refuses the rest', async () => {
    await approveZebedee(emu, { gamertag: 'payee', challenge: pkcePair().challenge });
    const pay = (body, key = kApiKey) => post(`${emu.url}/zbd/v0/gamertag/send-payment`, body, { apikey: key });
    const ok = await pay({ amount: '15000', gamertag: 'payee', description: 'test' });
    assert.equal(ok.status, 200);
    assert.equal(ok.json.message, 'Payment done.');
    assert.equal(ok.json.data.status, 'settled');
    assert.equal(ok.json.data.amount, '15000');
    const cases = [
      [{ amount: '15000', gamertag: 'nobody' }, kApiKey, 500, 'You cannot pay to this user, missing destination'],
      [{ amount: '999', gamertag: 'payee' }, kApiKey, 400, null],
      [{ amount: 15000, gamertag: 'payee' }, kApiKey, 400, null],
      [{ amount: '-1000', gamertag: 'payee' }, kApiKey, 400, null],
      [{ amount: '15000', gamertag: 'payee' }, 'wrong', 401, 'Invalid API key'],
    ];
    for (const [body, key, status, message] of cases) {
      const r = await pay(body, key);
      assert.equal(r.status, status, JSON.stringify(body));
      assert.equal(r.json.success, false);
      if (message) assert.equal(r.json.message, message);
    }
    const tx = await fetch(`${emu.url}/zbd/v0/gamertag/transaction/${ok.json.data.transactionId}`, { headers: { apikey: kApiKey } });
    assert.equal((await tx.json()).data.amount, '15000');
  });
});
