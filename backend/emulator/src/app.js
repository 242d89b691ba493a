'use strict';
// The emulator's request handling: routes to the PlayFab Client API, the ZEBEDEE stand-in,
// the world-time service, the connectivity probe and the realtime database, all over one
// SQLite store. It runs in a worker thread behind the HTTP front (front.js), which can stop
// a handler that runs past its time limit.

const path = require('node:path');
const { Clock } = require('./clock');
const { Store } = require('./db');
const { createServerApi } = require('./serverApi');
const { CloudScriptRunner } = require('./sandbox');
const { createClientApi } = require('./playfab');
const { createAdminApi } = require('./admin');
const { createZebedee } = require('./zebedee');
const { createServices } = require('./services');
const { createWallet } = require('./wallet');
const { SyncHttpClient } = require('./httpSync');

const kDefaultCloudScript = path.join(__dirname, '..', '..', 'cloudscript', 'cloudscript.js');

class Emulator {
  // options: { dbPath, title (title settings), titleId, cloudScriptFile, testHooks,
  // clockOffsetMs, faults, onStateChange(clockOffsetMs, faults) }
  constructor(options) {
    this.options = options;
    this.clock = new Clock();
    this.clock.offsetMs = options.clockOffsetMs || 0;
    this.faults = { paymentFailure: null, probeStatus: null, losePaymentReplies: 0, ...(options.faults || {}) };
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
    this.shippedRevision = { revision: 1, created: new Date(this.clock.now()).toISOString(), published: true, files: this.runner.files };
    // A revision deployed through the Admin API stays live across restarts.
    const live = this.store.liveCloudScriptRevision();
    if (live) {
      try {
        this.runner.load(live.files, live.revision);
      } catch (err) {
        process.stderr.write(`deployed cloud functions revision ${live.revision} do not load, running the shipped file: ${err && err.message}\n`);
      }
    }
    this.client = createClientApi({ store: this.store, title: this.title, runner: this.runner });
    this.admin = createAdminApi({ store: this.store, title: this.title, runner: this.runner, shippedRevision: () => this.shippedRevision });
    this.zebedee = createZebedee({ store: this.store, clock: this.clock, title: this.title, faults: this.faults });
    this.services = createServices({ store: this.store, clock: this.clock, faults: this.faults });
    this.wallet = createWallet({ scheme: options.deepLinkScheme || 'vantrel' });
  }

  // Title internal data as the cloud functions read it: texts, with the ZEBEDEE address
  // defaulting to this process's own stand-in.
  configuredInternalData() {
    if (this.internalDataFor === this.origin) return this.internalData;
    const out = {};
    for (const [k, v] of Object.entries(this.title.internalData)) out[k] = typeof v === 'string' ? v : JSON.stringify(v);
    if (!out.zebedeeBaseUrl) out.zebedeeBaseUrl = `${this.origin}/zbd/`;
    // The cloud functions count tournament weeks from the same weekday as the statistics.
    if (!out.weekStartsOn) out.weekStartsOn = this.title.weekStartsOn || 'Monday';
    this.internalData = out;
    this.internalDataFor = this.origin;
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
      if (reply.lost) return { error: 'timed out' };
      const text = reply.json !== undefined ? JSON.stringify(reply.json) : String(reply.body ?? '');
      return { status: reply.status, body: text };
    }
    return this.syncHttp.request({ url, method, headers, body, timeoutMs });
  }

  route(req) {
    const p = req.path;
    let m;
    if ((m = /^\/Client\/([A-Za-z]+)$/.exec(p))) return this.client.handle(req, m[1]);
    if ((m = /^\/Admin\/([A-Za-z]+)$/.exec(p))) return this.admin.handle(req, m[1]);
    // The game joins a base address and a path as plain text, so "/zbdv0/..." and
    // "/rtdbname.json" (a base without its closing "/") mean the same as with it.
    if (p.startsWith('/zbd')) return this.zebedee.handle(req, `/${p.slice(4).replace(/^\//, '')}`);
    if (p.startsWith('/time/')) return this.services.time(req, p.slice(5));
    if (p === '/probe' || p === '/probe/generate_204') return this.services.probe(req);
    if (p.startsWith('/wallet/')) return this.wallet.handle(req, p.slice(7));
    if (p.startsWith('/rtdb')) return this.services.rtdb(req, `/${p.slice(5).replace(/^\//, '')}`);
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
      this.stateChanged();
      return { status: 200, json: { now: new Date(this.clock.now()).toISOString() } };
    }
    if (p === '/faults' && req.method === 'POST') {
      if ('paymentFailure' in body) this.faults.paymentFailure = typeof body.paymentFailure === 'string' ? body.paymentFailure : null;
      if ('losePaymentReplies' in body) this.faults.losePaymentReplies = Number.isInteger(body.losePaymentReplies) ? Math.max(0, body.losePaymentReplies) : 0;
      if ('probeStatus' in body) this.faults.probeStatus = Number.isInteger(body.probeStatus) ? body.probeStatus : null;
      this.stateChanged();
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

  stateChanged() {
    if (this.options.onStateChange) this.options.onStateChange(this.clock.offsetMs, { ...this.faults });
  }

  // Answers one request: { method, url, headers, body (Buffer), remoteAddress }.
  handle(req) {
    try {
      const u = new URL(req.url, 'http://127.0.0.1');
      return this.route({ ...req, path: u.pathname, query: u.searchParams });
    } catch (err) {
      process.stderr.write(`request failed: ${err && err.stack}\n`);
      return { status: 500, json: { code: 500, status: 'InternalServerError', error: 'UnkownError', errorCode: 500, errorMessage: 'Internal server error' } };
    }
  }

  close() {
    this.syncHttp.stop();
    this.store.close();
  }
}

module.exports = { Emulator };
