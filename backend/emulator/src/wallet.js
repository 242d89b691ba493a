'use strict';
// Stand-in for the maker's wallet app on the desktop: a page that shows a transfer asked for by
// the game, lets the player approve or decline it, and sends the outcome back to the game
// through its deep link (a loopback address or the game's own scheme).

const crypto = require('node:crypto');

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

function page(status, title, body) {
  const html = '<!doctype html><html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">'
    + `<title>${escapeHtml(title)}</title><style>body{font-family:sans-serif;max-width:28em;margin:3em auto;padding:0 1em}`
    + 'button{font-size:1.1em;padding:.5em 1.5em;margin-right:.5em}</style></head>'
    + `<body><h1>${escapeHtml(title)}</h1>${body}</body></html>`;
  return { status, headers: { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' }, body: html };
}

// Only the game may be sent the outcome: a loopback address or a link of the game's scheme.
function returnAllowed(uri, scheme) {
  let u;
  try {
    u = new URL(uri);
  } catch {
    return false;
  }
  if (u.protocol === 'http:') return u.hostname === '127.0.0.1' || u.hostname === '[::1]' || u.hostname === 'localhost';
  return Boolean(scheme) && u.protocol === `${scheme}:`;
}

function form(req) {
  return Object.fromEntries(new URLSearchParams(req.body.toString('utf8')));
}

function createWallet({ scheme }) {
  function transfer(req, path) {
    const q = req.query;
    const amount = q.get('amount') || '';
    const symbol = q.get('symbol') || '';
    const back = q.get('return') || '';
    if (!returnAllowed(back, scheme)) return page(400, 'Transfer failed', '<p>The game\'s return address is not allowed.</p>');
    if (!/^[0-9]{1,9}(\.[0-9]{1,8})?$/.test(amount) || !/^[A-Za-z]{2,8}$/.test(symbol)) {
      return page(400, 'Transfer failed', '<p>The amount or the currency is not valid.</p>');
    }
    const action = path.replace(/\/transfer$/, '/transfer/decision');
    const hidden = (name, value) => `<input type="hidden" name="${name}" value="${escapeHtml(value)}">`;
    return page(200, 'Kovra wallet',
      `<p>Send <b>${escapeHtml(amount)} ${escapeHtml(symbol.toUpperCase())}</b> from the game to your wallet?</p>`
      + `<form method="post" action="/wallet${escapeHtml(action)}">${hidden('amount', amount)}${hidden('symbol', symbol)}${hidden('return', back)}`
      + '<p><button name="decision" value="approve" type="submit">Approve</button>'
      + '<button name="decision" value="decline" type="submit">Decline</button></p></form>');
  }

  function decision(req) {
    const f = form(req);
    const back = String(f.return || '');
    if (!returnAllowed(back, scheme)) return page(400, 'Transfer failed', '<p>The game\'s return address is not allowed.</p>');
    const u = new URL(back);
    if (f.decision === 'approve') {
      u.searchParams.set('result', 'success');
      u.searchParams.set('transactionId', crypto.randomUUID());
    } else {
      u.searchParams.set('result', 'failed');
      u.searchParams.set('message', 'The transfer was declined in the wallet.');
    }
    return { status: 302, headers: { location: u.toString(), 'cache-control': 'no-store' }, body: '' };
  }

  function handle(req, path) {
    if (path === '/transfer' && req.method === 'GET') return transfer(req, path);
    if (path === '/transfer/decision' && req.method === 'POST') return decision(req);
    return { status: 404, json: { error: 'Not found' } };
  }

  return { handle };
}

module.exports = { createWallet, returnAllowed };
