'use strict';
// The HTTP front of the emulator: one server on 127.0.0.1 that hands requests to the worker
// thread holding the store, which answers them one at a time in order. A request that runs
// past the CloudScript time limit is answered with PlayFab's time-limit error and its
// worker is stopped, which rolls back the server call it was inside (the calls it had
// finished stay, as on a real title); a fresh worker takes over and gets the requests that
// were queued behind it, none of which had started.

const http = require('node:http');
const path = require('node:path');
const { Worker } = require('node:worker_threads');

const kMaxBody = 1024 * 1024;
const kMaxInFlight = 64;
// Slots of the control array shared with the worker.
const kStop = 0;
const kFinished = 1;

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

function timeLimitReply(url, limitMs) {
  if (url.startsWith('/Client/ExecuteCloudScript')) {
    return {
      status: 200,
      json: {
        code: 200, status: 'OK',
        data: {
          Revision: 1, Logs: [], ExecutionTimeSeconds: limitMs / 1000, ProcessorTimeSeconds: limitMs / 1000,
          MemoryConsumedBytes: 0, APIRequestsIssued: 0, HttpRequestsIssued: 0,
          Error: { Error: 'CloudScriptExecutionTimeLimitExceeded', Message: `Execution exceeded ${limitMs} ms` },
        },
      },
    };
  }
  return { status: 500, json: { code: 500, status: 'InternalServerError', error: 'UnkownError', errorCode: 500, errorMessage: 'The request took too long' } };
}

class EmulatorServer {
  // options: as for Emulator (dbPath, title, titleId, cloudScriptFile, testHooks)
  constructor(options) {
    this.options = options;
    this.limitMs = options.title.cloudScript.timeLimitMs;
    this.state = { clockOffsetMs: 0, faults: {} };
    this.queue = [];
    this.inFlight = [];
    this.headTimer = null;
    this.nextId = 1;
    this.origin = null;
  }

  startWorker() {
    return new Promise((resolve, reject) => {
      this.control = new Int32Array(new SharedArrayBuffer(8));
      const worker = new Worker(path.join(__dirname, 'worker.js'), {
        workerData: { ...this.options, ...this.state, origin: this.origin, control: this.control },
      });
      this.worker = worker;
      this.ready = false;
      worker.on('message', (m) => {
        if (m.type === 'ready') {
          this.ready = true;
          resolve();
          this.pump();
        } else if (m.type === 'failed') {
          reject(new Error(m.message));
        } else if (m.type === 'state') {
          this.state = { clockOffsetMs: m.clockOffsetMs, faults: m.faults };
        } else if (m.type === 'reply') {
          this.finish(m.id, m.reply);
        } else if (m.type === 'closed') {
          if (this.onClosed) this.onClosed();
        }
      });
      worker.on('error', (err) => {
        process.stderr.write(`emulator worker failed: ${err && err.stack}\n`);
        reject(err);
      });
      worker.on('exit', () => {
        if (this.worker !== worker || this.closing) return;
        // A worker that died on its own: answer the request it held and start another.
        this.worker = null;
        this.ready = false;
        const lost = this.inFlight.splice(0);
        this.disarm();
        for (const item of lost) send(item.res, { status: 500, json: { code: 500, status: 'InternalServerError', error: 'UnkownError', errorCode: 500, errorMessage: 'Internal server error' } });
        this.startWorker().catch(() => {});
      });
    });
  }

  disarm() {
    clearTimeout(this.headTimer);
    this.headTimer = null;
  }

  // The oldest request in flight is the one the worker is running (or about to run).
  armHead() {
    this.disarm();
    if (this.inFlight.length) {
      const head = this.inFlight[0];
      this.headTimer = setTimeout(() => this.overrun(head), this.limitMs + 100);
    }
  }

  finish(id, reply) {
    const head = this.inFlight[0];
    if (!head || head.id !== id) return;
    this.inFlight.shift();
    send(head.res, reply);
    this.armHead();
    this.pump();
  }

  pump() {
    if (!this.ready) return;
    const wasIdle = this.inFlight.length === 0;
    while (this.queue.length && this.inFlight.length < kMaxInFlight) {
      const item = this.queue.shift();
      item.id = this.nextId++;
      this.inFlight.push(item);
      this.worker.postMessage({ type: 'request', id: item.id, req: item.req });
    }
    if (wasIdle) this.armHead();
  }

  overrun(head) {
    if (this.inFlight[0] !== head) return;
    const c = this.control;
    // Hold the worker before it takes another request, then look whether the head is done.
    Atomics.store(c, kStop, 1);
    if (Atomics.load(c, kFinished) >= head.id) {
      Atomics.store(c, kStop, 0);
      Atomics.notify(c, kStop);
      return; // its reply is on the way
    }
    const old = this.worker;
    this.worker = null;
    this.ready = false;
    this.disarm();
    this.inFlight.shift();
    this.queue.unshift(...this.inFlight.splice(0));
    send(head.res, timeLimitReply(head.req.url, this.limitMs));
    old.terminate().then(() => this.startWorker()).catch((err) => process.stderr.write(`cannot restart the worker: ${err.message}\n`));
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
      if (tooLarge) {
        send(res, { status: 413, json: { code: 413, status: 'RequestEntityTooLarge', error: 'InvalidRequest', errorCode: 1071, errorMessage: 'The request body is too large' } });
        return;
      }
      const body = Buffer.concat(chunks);
      this.queue.push({
        res,
        req: { method: req.method, url: req.url, headers: req.headers, body, remoteAddress: req.socket.remoteAddress },
      });
      this.pump();
    });
  }

  async listen(port) {
    try {
      await this.startWorker();
    } catch (err) {
      throw new Error(`cannot open ${this.options.dbPath}: ${err.message}`);
    }
    await new Promise((resolve, reject) => {
      this.server = http.createServer({ keepAliveTimeout: 30000 }, (req, res) => this.handleHttp(req, res));
      this.server.on('clientError', (err, socket) => {
        if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
      });
      this.server.once('error', (err) => reject(new Error(`cannot listen on 127.0.0.1:${port}: ${err.code || err.message}`)));
      this.server.listen(port, '127.0.0.1', resolve);
    });
    this.origin = `http://127.0.0.1:${this.server.address().port}`;
    this.worker.postMessage({ type: 'origin', origin: this.origin });
    return this.origin;
  }

  close() {
    return new Promise((resolve) => {
      this.closing = true;
      const done = () => {
        if (this.worker) this.worker.terminate().then(resolve, resolve);
        else resolve();
      };
      if (this.server) {
        this.server.close();
        this.server.closeAllConnections();
      }
      if (this.worker && this.ready && this.inFlight.length === 0) {
        this.onClosed = done;
        this.worker.postMessage({ type: 'close' });
      } else {
        done();
      }
    });
  }
}

module.exports = { EmulatorServer };
