'use strict';
// Local stand-in for ZEBEDEE under /zbd/: the OAuth 2.0 authorize page (with PKCE S256),
// the token exchange, the user record and payments to a gamertag. The paths and shapes are
// ZEBEDEE's own, for both the v0 and the v1 OAuth paths.

const crypto = require('node:crypto');
const { sha256 } = require('./db');

const kUnreserved = /^[A-Za-z0-9\-._~]{43,128}$/;
const kGamertag = /^[A-Za-z0-9_]{3,32}$/;

function safeEqual(a, b) {
  if (typeof a !== 'string' || typeof b !== 'string') return false;
  const x = Buffer.from(a);
  const y = Buffer.from(b);
  return x.length === y.length && crypto.timingSafeEqual(x, y);
}

function s256(verifier) {
  return crypto.createHash('sha256').update(verifier, 'ascii').digest('base64url');
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

function page(status, title, body) {
  const html = `<!doctype html><html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">`
    + `<title>${escapeHtml(title)}</title><style>body{font-family:sans-serif;max-width:28em;margin:3em auto;padding:0 1em}`
    + `button{font-size:1.1em;padding:.5em 1.5em;margin-right:.5em}input{font-size:1.1em;padding:.3em}</style></head>`
    + `<body><h1>${escapeHtml(title)}</h1>${body}</body></html>`;
  return { status, headers: { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' }, body: html };
}

function fail(status, message) {
  return { status, json: { success: false, message } };
}

function oauthError(error, description) {
  return { status: 400, json: { error, error_description: description } };
}

// Loopback redirect addresses match whatever their port, as native-app OAuth expects.
function redirectAllowed(registered, uri) {
  let u;
  try {
    u = new URL(uri);
  } catch {
    return false;
  }
  return registered.some((r) => {
    if (r === uri) return true;
    let g;
    try {
      g = new URL(r);
    } catch {
      return false;
    }
    const loopback = (h) => h === '127.0.0.1' || h === '[::1]' || h === 'localhost';
    return g.protocol === 'http:' && u.protocol === 'http:' && loopback(g.hostname) && loopback(u.hostname)
      && g.pathname === u.pathname && u.search === '' && u.hash === '';
  });
}

function parseForm(req) {
  const type = (req.headers['content-type'] || '').toLowerCase();
  const text = req.body.toString('utf8');
  if (type.includes('application/json')) {
    try {
      const v = JSON.parse(text);
      return v && typeof v === 'object' && !Array.isArray(v) ? v : null;
    } catch {
      return null;
    }
  }
  return Object.fromEntries(new URLSearchParams(text));
}

function decode(segment) {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
}

function str(v) {
  return typeof v === 'string' ? v : '';
}

function createZebedee({ store, clock, title, faults }) {
  const cfg = title.zebedee;
  const client = () => ({
    id: title.internalData.zebedeeClientId,
    secret: title.internalData.zebedeeClientSecret,
    apiKey: title.internalData.zebedeeApiKey,
  });
  const db = store.db;
  const sql = {
    userById: db.prepare('SELECT * FROM zbd_users WHERE id = ?'),
    userByTag: db.prepare('SELECT * FROM zbd_users WHERE gamertag = ? COLLATE NOCASE'),
    insertUser: db.prepare('INSERT INTO zbd_users (id, gamertag, email) VALUES (?, ?, ?)'),
    renameUser: db.prepare('UPDATE zbd_users SET gamertag = ? WHERE id = ?'),
    insertRequest: db.prepare('INSERT INTO zbd_requests (id, client_id, redirect_uri, challenge, scope, state, expires) VALUES (?, ?, ?, ?, ?, ?, ?)'),
    request: db.prepare('SELECT * FROM zbd_requests WHERE id = ?'),
    deleteRequest: db.prepare('DELETE FROM zbd_requests WHERE id = ?'),
    purgeRequests: db.prepare('DELETE FROM zbd_requests WHERE expires < ?'),
    insertCode: db.prepare('INSERT INTO zbd_codes (code_hash, client_id, redirect_uri, challenge, user_id, scope, expires) VALUES (?, ?, ?, ?, ?, ?, ?)'),
    code: db.prepare('SELECT * FROM zbd_codes WHERE code_hash = ?'),
    deleteCode: db.prepare('DELETE FROM zbd_codes WHERE code_hash = ?'),
    purgeCodes: db.prepare('DELETE FROM zbd_codes WHERE expires < ?'),
    insertToken: db.prepare('INSERT INTO zbd_tokens (token_hash, kind, client_id, user_id, expires) VALUES (?, ?, ?, ?, ?)'),
    token: db.prepare('SELECT * FROM zbd_tokens WHERE token_hash = ? AND kind = ?'),
    deleteToken: db.prepare('DELETE FROM zbd_tokens WHERE token_hash = ?'),
    purgeTokens: db.prepare('DELETE FROM zbd_tokens WHERE expires < ?'),
    insertPayment: db.prepare('INSERT INTO zbd_payments (id, transaction_id, receiver_id, gamertag, amount_msats, comment, settled, internal_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)'),
    paymentByInternalId: db.prepare('SELECT * FROM zbd_payments WHERE internal_id = ?'),
    payment: db.prepare('SELECT * FROM zbd_payments WHERE transaction_id = ?'),
    paidTo: db.prepare('SELECT COALESCE(SUM(amount_msats), 0) AS msats, COUNT(*) AS n FROM zbd_payments WHERE receiver_id = ?'),
  };

  // Signs in (or creates) the local ZEBEDEE user with this gamertag.
  function userForGamertag(gamertag) {
    let user = sql.userByTag.get(gamertag);
    if (!user) {
      const id = crypto.randomUUID();
      sql.insertUser.run(id, gamertag, `${gamertag.toLowerCase()}@zbd.local`);
      user = sql.userById.get(id);
    }
    return user;
  }

  function authorizePage(req) {
    const q = req.query;
    const p = {
      clientId: q.get('client_id') || '', redirectUri: q.get('redirect_uri') || '', responseType: q.get('response_type') || '',
      challenge: q.get('code_challenge') || '', method: q.get('code_challenge_method') || '', scope: q.get('scope') || '',
      state: q.get('state') || '',
    };
    // Problems with the client or the redirect address are shown here, never sent to an
    // address that is not registered.
    if (!safeEqual(p.clientId, client().id)) return page(400, 'Sign-in failed', '<p>Unknown client_id.</p>');
    if (!redirectAllowed(cfg.redirectUris, p.redirectUri)) return page(400, 'Sign-in failed', '<p>The redirect_uri is not registered for this client.</p>');
    if (p.responseType !== 'code') return page(400, 'Sign-in failed', '<p>response_type must be code.</p>');
    if (p.method !== 'S256' || !kUnreserved.test(p.challenge)) {
      return page(400, 'Sign-in failed', '<p>A code_challenge with code_challenge_method S256 is required.</p>');
    }
    if (p.state.length > 500) return page(400, 'Sign-in failed', '<p>The state is too long.</p>');
    const now = clock.now();
    sql.purgeRequests.run(now);
    const id = crypto.randomBytes(18).toString('base64url');
    sql.insertRequest.run(id, p.clientId, p.redirectUri, p.challenge, p.scope || 'user', p.state, now + cfg.codeLifetimeSeconds * 1000);
    const action = req.path.replace(/\/authorize$/, '/authorize/decision');
    return page(200, 'Sign in with ZEBEDEE',
      `<p>The game asks to read your ZEBEDEE profile (scope <b>${escapeHtml(p.scope || 'user')}</b>).</p>`
      + `<form method="post" action="${escapeHtml(action)}"><input type="hidden" name="request" value="${escapeHtml(id)}">`
      + `<p><label>Gamertag <input name="gamertag" value="player1" pattern="[A-Za-z0-9_]{3,32}" required></label></p>`
      + `<p><button name="decision" value="approve" type="submit">Approve</button>`
      + `<button name="decision" value="deny" type="submit">Deny</button></p></form>`);
  }

  function redirectTo(uri, params) {
    const u = new URL(uri);
    for (const [k, v] of Object.entries(params)) u.searchParams.set(k, v);
    return { status: 302, headers: { location: u.toString(), 'cache-control': 'no-store' }, body: '' };
  }

  function decision(req) {
    const form = parseForm(req) || {};
    const pending = sql.request.get(str(form.request));
    if (!pending || pending.expires < clock.now()) return page(400, 'Sign-in failed', '<p>This sign-in request has expired. Start again from the game.</p>');
    sql.deleteRequest.run(pending.id);
    const extra = pending.state ? { state: pending.state } : {};
    if (form.decision !== 'approve') return redirectTo(pending.redirect_uri, { error: 'access_denied', ...extra });
    const gamertag = str(form.gamertag);
    if (!kGamertag.test(gamertag)) return page(400, 'Sign-in failed', '<p>A gamertag has 3 to 32 letters, digits or underscores.</p>');
    const user = userForGamertag(gamertag);
    const code = crypto.randomUUID();
    sql.insertCode.run(sha256(code), pending.client_id, pending.redirect_uri, pending.challenge, user.id, pending.scope,
      clock.now() + cfg.codeLifetimeSeconds * 1000);
    return redirectTo(pending.redirect_uri, { code, ...extra });
  }

  function issueTokens(clientId, userId, scope) {
    const now = clock.now();
    sql.purgeTokens.run(now);
    const access = crypto.randomBytes(32).toString('base64url');
    const refresh = crypto.randomBytes(32).toString('base64url');
    sql.insertToken.run(sha256(access), 'access', clientId, userId, now + cfg.accessTokenLifetimeSeconds * 1000);
    sql.insertToken.run(sha256(refresh), 'refresh', clientId, userId, now + 30 * 86400000);
    return {
      status: 200,
      headers: { 'cache-control': 'no-store' },
      json: {
        access_token: access, token_type: 'Bearer', expires_in: cfg.accessTokenLifetimeSeconds,
        refresh_token: refresh, refresh_token_expires_in: 30 * 86400, scope,
      },
    };
  }

  function token(req) {
    const form = parseForm(req);
    if (!form) return oauthError('invalid_request', 'The body must be JSON or form-encoded');
    const c = client();
    if (!safeEqual(str(form.client_id), c.id) || !safeEqual(str(form.client_secret), c.secret)) {
      return { status: 401, json: { error: 'invalid_client', error_description: 'Client authentication failed' } };
    }
    if (form.grant_type === 'refresh_token') {
      const hash = sha256(str(form.refresh_token));
      const row = sql.token.get(hash, 'refresh');
      if (!row || row.expires < clock.now() || row.client_id !== c.id) return oauthError('invalid_grant', 'The refresh token is not valid');
      sql.deleteToken.run(hash);
      return issueTokens(c.id, row.user_id, 'user');
    }
    if (form.grant_type !== 'authorization_code') return oauthError('unsupported_grant_type', 'grant_type must be authorization_code');
    const hash = sha256(str(form.code));
    const row = sql.code.get(hash);
    // A code is good for one attempt, right or wrong.
    if (row) sql.deleteCode.run(hash);
    sql.purgeCodes.run(clock.now());
    if (!row || row.expires < clock.now() || row.client_id !== c.id) return oauthError('invalid_grant', 'The authorization code is not valid');
    if (str(form.redirect_uri) !== row.redirect_uri) return oauthError('invalid_grant', 'redirect_uri does not match the authorization request');
    const verifier = str(form.code_verifier);
    if (!kUnreserved.test(verifier) || !safeEqual(s256(verifier), row.challenge)) {
      return oauthError('invalid_grant', 'PKCE verification failed');
    }
    return issueTokens(c.id, row.user_id, row.scope);
  }

  function requireApiKey(req) {
    return safeEqual(str(req.headers.apikey), client().apiKey);
  }

  function userFromToken(req) {
    let t = str(req.headers.usertoken) || str(req.headers.authorization);
    if (t.toLowerCase().startsWith('bearer ')) t = t.slice(7).trim();
    if (!t) return null;
    const row = sql.token.get(sha256(t), 'access');
    if (!row || row.expires < clock.now()) return null;
    return sql.userById.get(row.user_id) || null;
  }

  function userRecord(user) {
    return {
      id: user.id, email: user.email, gamertag: user.gamertag, image: null, isVerified: true,
      lightningAddress: `${user.gamertag}@zbd.gg`, publicBio: '', publicStaticCharge: '', social: {},
    };
  }

  function userInfo(req) {
    if (!requireApiKey(req)) return fail(401, 'Invalid API key');
    const user = userFromToken(req);
    if (!user) return fail(401, 'Invalid or expired user token');
    return { status: 200, json: { success: true, data: userRecord(user), message: 'Successfully retrieved user.' } };
  }

  function sendPayment(req) {
    if (!requireApiKey(req)) return fail(401, 'Invalid API key');
    const body = parseForm(req);
    if (!body) return fail(400, 'The body must be JSON');
    const amount = body.amount;
    if (typeof amount !== 'string' || !/^[1-9][0-9]{0,15}$/.test(amount)) {
      return fail(400, 'Error creating Payment: The "amount" property (in millisatoshis) is required.');
    }
    const msats = Number(amount);
    if (msats < 1000) return fail(400, 'The "amount" property (in millisatoshis) must be greater than 1 sat.');
    if (typeof body.gamertag !== 'string' || body.gamertag.length === 0) return fail(400, 'The "gamertag" property is required.');
    const internalId = body.internalId;
    if (internalId !== undefined && (typeof internalId !== 'string' || internalId.length === 0 || internalId.length > 200)) {
      return fail(400, 'The "internalId" property must be a text of 1 to 200 characters.');
    }
    const user = sql.userByTag.get(body.gamertag);
    if (!user) return fail(500, 'You cannot pay to this user, missing destination');
    // The payer's own id makes a payment once: sending it again answers with the first one.
    const earlier = internalId ? sql.paymentByInternalId.get(internalId) : null;
    if (earlier) {
      if (earlier.amount_msats !== msats || earlier.receiver_id !== user.id) {
        return fail(400, 'This internalId belongs to another payment.');
      }
      return paymentReply(earlier);
    }
    if (faults.paymentFailure) return fail(500, faults.paymentFailure);
    const id = crypto.randomUUID();
    const transactionId = crypto.randomUUID();
    const settled = clock.now();
    const comment = typeof body.description === 'string' ? body.description.slice(0, 150) : 'Sent to ZBD Gamertag';
    sql.insertPayment.run(id, transactionId, user.id, user.gamertag, msats, comment, settled, internalId || null);
    const reply = paymentReply(sql.payment.get(transactionId));
    if (faults.losePaymentReplies > 0) {
      // Settled, but the answer never reaches the payer.
      faults.losePaymentReplies -= 1;
      return { status: 504, lost: true, json: { success: false, message: 'Gateway timeout' } };
    }
    return reply;
  }

  function paymentReply(p) {
    return {
      status: 200,
      json: {
        success: true,
        data: {
          id: p.id, status: 'settled', transactionId: p.transaction_id, receiverId: p.receiver_id, amount: String(p.amount_msats),
          comment: p.comment, settledAt: new Date(p.settled).toISOString(),
        },
        message: 'Payment done.',
      },
    };
  }

  function userIdByGamertag(req, tag) {
    if (!requireApiKey(req)) return fail(401, 'Invalid API key');
    const user = sql.userByTag.get(tag);
    if (!user) return fail(400, 'No user found with this gamertag');
    return { status: 200, json: { success: true, data: { id: user.id } } };
  }

  function gamertagByUserId(req, id) {
    if (!requireApiKey(req)) return fail(401, 'Invalid API key');
    const user = sql.userById.get(id);
    if (!user) return fail(400, 'No gamertag found with this uuid');
    return { status: 200, json: { success: true, data: { gamertag: user.gamertag }, message: 'Fetched gamertag from uuid' } };
  }

  function transaction(req, id) {
    if (!requireApiKey(req)) return fail(401, 'Invalid API key');
    const p = sql.payment.get(id);
    if (!p) return fail(404, 'Transaction not found');
    const at = new Date(p.settled).toISOString();
    return {
      status: 200,
      json: {
        success: true,
        message: 'Fetched charge.',
        data: {
          id: p.transaction_id, receiverId: p.receiver_id, amount: String(p.amount_msats), fee: '0', unit: 'msats',
          processedAt: at, confirmedAt: at, comment: p.comment, status: 'TRANSACTION_STATUS_COMPLETED',
        },
      },
    };
  }

  // path is relative to /zbd, e.g. "/v0/oauth2/token".
  function handle(req, path) {
    let m;
    const tail = (match) => decode(match[1]);
    if ((m = /^\/v[01]\/oauth2\/authorize$/.exec(path))) {
      if (req.method === 'GET') return authorizePage(req);
    } else if (/^\/v[01]\/oauth2\/authorize\/decision$/.test(path)) {
      if (req.method === 'POST') return decision(req);
    } else if (/^\/v[01]\/oauth2\/token$/.test(path)) {
      if (req.method === 'POST') return token(req);
    } else if (/^\/v[01]\/oauth2\/user$/.test(path)) {
      if (req.method === 'GET') return userInfo(req);
    } else if (path === '/v0/gamertag/send-payment') {
      if (req.method === 'POST') return sendPayment(req);
    } else if ((m = /^\/v0\/user-id\/gamertag\/([^/]+)$/.exec(path))) {
      if (req.method === 'GET') return tail(m) === null ? fail(400, 'Invalid path') : userIdByGamertag(req, tail(m));
    } else if ((m = /^\/v0\/gamertag\/user-id\/([^/]+)$/.exec(path))) {
      if (req.method === 'GET') return tail(m) === null ? fail(400, 'Invalid path') : gamertagByUserId(req, tail(m));
    } else if ((m = /^\/v0\/gamertag\/transaction\/([^/]+)$/.exec(path))) {
      if (req.method === 'GET') return tail(m) === null ? fail(400, 'Invalid path') : transaction(req, tail(m));
    } else {
      return fail(404, 'Not found');
    }
    return fail(405, 'Method not allowed');
  }

  // Test hooks: rename a user (gamertags can change), read what was paid.
  function renameUser(oldTag, newTag) {
    const user = sql.userByTag.get(oldTag);
    if (!user || !kGamertag.test(newTag) || sql.userByTag.get(newTag)) return false;
    sql.renameUser.run(newTag, user.id);
    return true;
  }

  function paidTo(gamertag) {
    const user = sql.userByTag.get(gamertag);
    if (!user) return { sats: 0, payments: 0 };
    const r = sql.paidTo.get(user.id);
    return { sats: r.msats / 1000, payments: r.n };
  }

  return { handle, renameUser, paidTo, s256 };
}

module.exports = { createZebedee, s256, redirectAllowed };
