'use strict';
// The worker thread that owns the store and answers requests one at a time for the front.

const { parentPort, workerData } = require('node:worker_threads');
const { Emulator } = require('./app');

let emulator;
try {
  emulator = new Emulator({
    ...workerData,
    onStateChange: (clockOffsetMs, faults) => parentPort.postMessage({ type: 'state', clockOffsetMs, faults }),
  });
  emulator.origin = workerData.origin || null;
  parentPort.postMessage({ type: 'ready' });
} catch (err) {
  parentPort.postMessage({ type: 'failed', message: err.message });
}

// Shared with the front: [stop, id of the last finished request]. The front sets stop to
// look at a request that overran; the worker then takes no new request until released.
const control = workerData.control;

parentPort.on('message', (message) => {
  if (message.type === 'request') {
    while (Atomics.load(control, 0) === 1) Atomics.wait(control, 0, 1);
    const req = { ...message.req, body: Buffer.from(message.req.body.buffer, message.req.body.byteOffset, message.req.body.byteLength) };
    const reply = emulator.handle(req);
    Atomics.store(control, 1, message.id);
    parentPort.postMessage({ type: 'reply', id: message.id, reply });
  } else if (message.type === 'origin') {
    emulator.origin = message.origin;
  } else if (message.type === 'close') {
    emulator.close();
    parentPort.postMessage({ type: 'closed' });
  }
});
