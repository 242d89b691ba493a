'use strict';
// The emulator process: one HTTP server on 127.0.0.1 routing to the PlayFab Client API, the
// ZEBEDEE stand-in, the world-time service, the connectivity probe and the realtime
// database, all over one SQLite store.

const http = require('node:http');
const path = require('node:path');
const { Clock } = require('./clock');
const { Store } = require('./db');
const { createServerApi } = require('./serverApi');
const { CloudScriptRunner } = require('./sandbox');
const { createClientApi } = require('./playfab');
const { createZebedee } = require('./zebedee');
const { createServices } = require('./services');
const { SyncHttpClient } = require('./httpSync');

const kMaxBody = 1024 * 1024;
const kDefaultCloudScript = path.join(__dirname, '..', '..', 'cloudscript', 'cloudscript.js');

function send(res, reply) {
  const headers = { ...(reply.headers || {}) };
  let body = reply.body ?? '';
  if (reply.json !== undefined) {
    body = JSON.stringify(reply.json);
    headers['content-type'] = 'application/json; charset=utf-8';
  }
  headers['content-length'] = Buffer.byteLength(body);
  res.writeHead(reply.status, headers);
  res.end(body);
}

class Emulator {
  // options: { dbPath, title (title settings), titleId, cloudScriptFile, testHooks }
  constructor(options) {
    this.options = options;
    this.clock = new Clock();
    this.faults = { paymentFailure: null, probeStatus: null };
    this.title = { ...options.title, titleId: options.titleId };
    this.store = new Store(options.dbPath, { clock: this.clock, title: this.title });
    this.origin = null;
    this.syncHttp = new SyncHttpClient();
    const serverApi = createServerApi({
      store: this.store,
      title: this.title,
      configuredInternalData: () => this.configuredInternalData(),
    });
    this.runner = new CloudScriptRunner({
      file: options.cloudScriptFile || kDefaultCloudScript,
      serverApi,
      http: (r) => this.scriptHttp(r),
      limits: this.title.cloudScript,
      titleId: this.title.titleId,
      now: () => this.clock.now(),
    });
    this.client = createClientApi({ store: this.store, title: this.title, runner: this.runner });
    this.zebedee = createZebedee({ store: this.store, clock: this.clock, title: this.title, faults: this.faults });
    this.services = createServices({ store: this.store, clock: this.clock, faults: this.faults });
  }

  // Title internal data as the cloud functions read it: texts, with the ZEBEDEE address
  // defaulting to this process's own stand-in.
  configuredInternalData() {
    const out = {};
    for (const [k, v] of Object.entries(this.title.internalData)) out[k] = typeof v === 'string' ? v : JSON.stringify(v);
    if (!out.zebedeeBaseUrl) out.zebedeeBaseUrl = `${this.origin}/zbd/`;
    return out;
  }

  // CloudScript's http.request: calls to this process are answered in place (the event
  // loop is blocked while a handler runs); others go out through a blocking worker.
  scriptHttp({ url, method, headers, body, timeoutMs }) {
    if (this.origin && (url === this.origin || url.startsWith(`${this.origin}/`))) {
      const u = new URL(url);
      const lower = {};
      for (const [k, v] of Object.entries(headers)) lower[k.toLowerCase()] = v;
      const reply = this.route({
        method, path: u.pathname, query: u.searchParams, headers: lower,
        body: Buffer.from(body ?? '', 'utf8'), remoteAddress: '127.0.0.1',
      });
      const text = reply.json !== undefined ? JSON.stringify(reply.json) : String(reply.body ?? '');
      return { status: reply.status, body: text };
    }
    return this.syncHttp.request({ url, method, headers, body, timeoutMs });
  }

  route(req) {
    const p = req.path;
    let m;
    if ((m = /^\/Client\/([A-Za-z]+)$/.exec(p))) return this.client.handle(req, m[1]);
    if (p === '/zbd' || p.startsWith('/zbd/')) return this.zebedee.handle(req, p.slice(4));
    if (p.startsWith('/time/')) return this.services.time(req, p.slice(5));
    if (p === '/probe' || p === '/probe/generate_204') return this.services.probe(req);
    if (p === '/rtdb' || p.startsWith('/rtdb/')) return this.services.rtdb(req, p.slice(5) || '/');
    if (p.startsWith('/_emulator/') && this.options.testHooks) return this.hooks(req, p.slice(10));
    if (p === '/' && req.method === 'GET') {
      return { status: 200, headers: { 'content-type': 'text/plain; charset=utf-8' }, body: 'Vantrel backend emulator\n' };
    }
    return { status: 404, json: { code: 404, status: 'NotFound', error: 'NotFound', errorCode: 1071, errorMessage: 'Not found' } };
  }

  // Test hooks (only with --test-hooks): move the clock, inject faults, rename a ZEBEDEE user.
  hooks(req, p) {
    let body = {};
    if (req.method === 'POST') {
      try {
        body = JSON.parse(req.body.toString('utf8') || '{}');
      } catch {
        return { status: 400, json: { error: 'invalid JSON' } };
      }
    }
    if (p === '/clock') {
      if (typeof body.set === 'string' && !Number.isNaN(Date.parse(body.set))) this.clock.set(Date.parse(body.set));
      if (Number.isFinite(body.advanceSeconds)) this.clock.advance(body.advanceSeconds * 1000);
      return { status: 200, json: { now: new Date(this.clock.now()).toISOString() } };
    }
    if (p === '/faults' && req.method === 'POST') {
      if ('paymentFailure' in body) this.faults.paymentFailure = typeof body.paymentFailure === 'string' ? body.paymentFailure : null;
      if ('probeStatus' in body) this.faults.probeStatus = Number.isInteger(body.probeStatus) ? body.probeStatus : null;
      return { status: 200, json: this.faults };
    }
    if (p === '/zbd/rename' && req.method === 'POST') {
      const done = this.store.transaction(() => this.zebedee.renameUser(String(body.from), String(body.to)));
      return { status: done ? 200 : 400, json: { renamed: done } };
    }
    if (p === '/zbd/paid') {
      return { status: 200, json: this.zebedee.paidTo(req.query.get('gamertag') || '') };
    }
    return { status: 404, json: { error: 'unknown hook' } };
  }

  handleHttp(req, res) {
    const chunks = [];
    let size = 0;
    let tooLarge = false;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > kMaxBody) tooLarge = true;
      else chunks.push(chunk);
    });
    req.on('error', () => res.destroy());
    req.on('end', () => {
      let reply;
      try {
        if (tooLarge) {
          reply = { status: 413, json: { code: 413, status: 'RequestEntityTooLarge', error: 'InvalidRequest', errorCode: 1071, errorMessage: 'The request body is too large' } };
        } else {
          const u = new URL(req.url, 'http://127.0.0.1');
          reply = this.route({
            method: req.method, path: u.pathname, query: u.searchParams, headers: req.headers,
            body: Buffer.concat(chunks), remoteAddress: req.socket.remoteAddress,
          });
        }
      } catch (err) {
        process.stderr.write(`request failed: ${err && err.stack}\n`);
        reply = { status: 500, json: { code: 500, status: 'InternalServerError', error: 'UnkownError', errorCode: 500, errorMessage: 'Internal server error' } };
      }
      send(res, reply);
    });
  }

  listen(port) {
    return new Promise((resolve, reject) => {
      this.server = http.createServer({ keepAliveTimeout: 30000 }, (req, res) => this.handleHttp(req, res));
      this.server.on('clientError', (err, socket) => {
        if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
      });
      this.server.once('error', reject);
      this.server.listen(port, '127.0.0.1', () => {
        this.origin = `http://127.0.0.1:${this.server.address().port}`;
        resolve(this.origin);
      });
    });
  }

  close() {
    return new Promise((resolve) => {
      this.syncHttp.stop();
      if (!this.server) {
        this.store.close();
        resolve();
        return;
      }
      this.server.close(() => {
        this.store.close();
        resolve();
      });
      this.server.closeAllConnections();
    });
  }
}

module.exports = { Emulator };
