'use strict';
// A blocking HTTP request for CloudScript's synchronous `http.request`: a worker thread
// performs the request while the caller waits on a shared flag, then takes the reply off
// the message port without returning to the event loop.

const { Worker, MessageChannel, receiveMessageOnPort } = require('node:worker_threads');

const kWorkerSource = `
const { workerData } = require('node:worker_threads');
const { port } = workerData;
port.on('message', async ({ id, flag, url, method, headers, body, timeoutMs }) => {
  let reply;
  try {
    const res = await fetch(url, { method, headers, body: body === undefined ? undefined : body,
      signal: AbortSignal.timeout(timeoutMs), redirect: 'manual' });
    reply = { status: res.status, body: await res.text() };
  } catch (err) {
    reply = { error: err && err.name === 'TimeoutError' ? 'timed out' : 'connection failed' };
  }
  reply.id = id;
  port.postMessage(reply);
  Atomics.store(flag, 0, 1);
  Atomics.notify(flag, 0);
});
`;

class SyncHttpClient {
  constructor() {
    this.worker = null;
    this.port = null;
    this.nextId = 1;
  }

  start() {
    const { port1, port2 } = new MessageChannel();
    this.worker = new Worker(kWorkerSource, { eval: true, workerData: { port: port2 }, transferList: [port2] });
    this.worker.unref();
    this.port = port1;
    this.port.unref();
  }

  // Returns { status, body } or { error } after at most timeoutMs (plus a small margin).
  request({ url, method, headers, body, timeoutMs }) {
    if (!this.worker) this.start();
    const id = this.nextId++;
    const flag = new Int32Array(new SharedArrayBuffer(4));
    this.port.postMessage({ id, flag, url, method, headers, body, timeoutMs });
    Atomics.wait(flag, 0, 0, timeoutMs + 1000);
    // A reply to an earlier request that timed out may still be queued: skip it.
    for (let m = receiveMessageOnPort(this.port); m; m = receiveMessageOnPort(this.port)) {
      if (m.message.id === id) return m.message;
    }
    return { error: 'timed out' };
  }

  stop() {
    if (this.worker) this.worker.terminate();
    this.worker = null;
  }
}

module.exports = { SyncHttpClient };
