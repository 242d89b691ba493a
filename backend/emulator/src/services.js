'use strict';
// Stand-ins for the smaller outside services: the world-time service (/time/api/ip), the
// connectivity probe (/probe) and the realtime database's REST interface (/rtdb/...json).

// World time, in UTC, shaped like the public world-time service's reply.
function worldTime(ms, clientIp) {
  const d = new Date(ms);
  const micro = String(d.getUTCMilliseconds() * 1000).padStart(6, '0');
  const base = d.toISOString().slice(0, 19);
  const yearStart = Date.UTC(d.getUTCFullYear(), 0, 1);
  const dayOfYear = Math.floor((ms - yearStart) / 86400000) + 1;
  // ISO week: the week holding the year's first Thursday is week 1.
  const thursday = new Date(Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate()));
  thursday.setUTCDate(thursday.getUTCDate() - ((d.getUTCDay() + 6) % 7) + 3);
  const jan4 = new Date(Date.UTC(thursday.getUTCFullYear(), 0, 4));
  const week = 1 + Math.round(((thursday - jan4) / 86400000 - 3 + ((jan4.getUTCDay() + 6) % 7)) / 7);
  return {
    abbreviation: 'UTC',
    client_ip: clientIp || '127.0.0.1',
    datetime: `${base}.${micro}+00:00`,
    day_of_week: d.getUTCDay(),
    day_of_year: dayOfYear,
    dst: false,
    dst_from: null,
    dst_offset: 0,
    dst_until: null,
    raw_offset: 0,
    timezone: 'Etc/UTC',
    unixtime: Math.floor(ms / 1000),
    utc_datetime: `${base}.${micro}+00:00`,
    utc_offset: '+00:00',
    week_number: week,
  };
}

// Realtime database keys: at most 768 bytes, none of . $ # [ ] / or control characters.
const kForbiddenKey = /[.$#[\]/\u0000-\u001f\u007f]/;
const kMaxDepth = 32;

function validKey(key) {
  return typeof key === 'string' && key.length > 0 && Buffer.byteLength(key) <= 768 && !kForbiddenKey.test(key);
}

function checkValue(value, depth) {
  if (depth >= kMaxDepth) return 'Invalid data; the tree is too deep.';
  if (value !== null && typeof value === 'object') {
    for (const [k, v] of Object.entries(value)) {
      if (!Array.isArray(value) && !validKey(k)) return `Invalid data; invalid key ${JSON.stringify(k.slice(0, 40))}.`;
      const problem = checkValue(v, depth + 1);
      if (problem) return problem;
    }
  }
  return null;
}

// The database stores no empty objects: setting one or null removes the node.
function normalise(value) {
  if (value === null || typeof value !== 'object') return value;
  const out = {};
  const entries = Array.isArray(value) ? value.map((v, i) => [String(i), v]) : Object.entries(value);
  for (const [k, v] of entries) {
    const n = normalise(v);
    if (n !== null && n !== undefined) out[k] = n;
  }
  return Object.keys(out).length ? out : null;
}

function getAt(tree, segments) {
  let node = tree;
  for (const s of segments) {
    if (node === null || typeof node !== 'object' || !(s in node)) return null;
    node = node[s];
  }
  return node === undefined ? null : node;
}

function setAt(tree, segments, value) {
  if (segments.length === 0) return value;
  const [head, ...rest] = segments;
  const node = tree !== null && typeof tree === 'object' ? { ...tree } : {};
  const child = setAt(node[head] === undefined ? null : node[head], rest, value);
  if (child === null) delete node[head];
  else node[head] = child;
  return Object.keys(node).length ? node : null;
}

function createServices({ store, clock, faults }) {
  function time(req, path) {
    if (req.method !== 'GET') return { status: 405, json: { error: 'method not allowed' } };
    if (path === '/api/ip' || path === '/api/timezone/Etc/UTC' || path === '/api/timezone/UTC') {
      return { status: 200, headers: { 'cache-control': 'no-store' }, json: worldTime(clock.now(), req.remoteAddress) };
    }
    return { status: 404, json: { error: 'unknown location' } };
  }

  function probe(req) {
    if (faults.probeStatus && faults.probeStatus !== 204) {
      return { status: faults.probeStatus, headers: { 'content-type': 'text/plain' }, body: 'unavailable' };
    }
    return { status: 204, headers: { 'cache-control': 'no-store' }, body: '' };
  }

  function rtdbError(status, error) {
    return { status, json: { error } };
  }

  function rtdb(req, path) {
    if (!path.endsWith('.json')) return rtdbError(404, 'Not found: database paths end in .json');
    const raw = path.slice(0, -'.json'.length).split('/').filter((s) => s.length > 0);
    let segments;
    try {
      segments = raw.map((s) => decodeURIComponent(s));
    } catch {
      return rtdbError(400, 'Invalid path: Invalid token in path');
    }
    if (segments.some((s) => !validKey(s))) return rtdbError(400, 'Invalid path: Invalid token in path');
    if (segments.length >= kMaxDepth) return rtdbError(400, 'Invalid path: Path is too deep');
    const silent = req.query.get('print') === 'silent';
    const answer = (value) => (silent ? { status: 204, body: '' } : { status: 200, json: value });

    let method = req.method;
    const override = req.headers['x-http-method-override'] || req.query.get('x-http-method-override');
    if (method === 'POST' && override) method = String(override).toUpperCase();

    if (method === 'GET') return answer(getAt(store.rtdbTree(), segments));
    if (method === 'DELETE') {
      store.transaction(() => store.setRtdbTree(setAt(store.rtdbTree(), segments, null)));
      return silent ? { status: 204, body: '' } : { status: 200, json: null };
    }
    if (!['PUT', 'PATCH', 'POST'].includes(method)) return rtdbError(405, 'Method not allowed');
    let value;
    try {
      value = JSON.parse(req.body.toString('utf8'));
    } catch {
      return rtdbError(400, "Invalid data; couldn't parse JSON object, array, or value.");
    }
    const problem = checkValue(value, segments.length);
    if (problem) return rtdbError(400, problem);
    if (method === 'PATCH') {
      if (value === null || typeof value !== 'object' || Array.isArray(value)) {
        return rtdbError(400, 'Invalid data; PATCH needs an object.');
      }
      store.transaction(() => {
        let tree = store.rtdbTree();
        for (const [k, v] of Object.entries(value)) tree = setAt(tree, [...segments, k], normalise(v));
        store.setRtdbTree(tree);
      });
      return answer(value);
    }
    if (method === 'POST') {
      const name = `-${clock.now().toString(36)}${Math.random().toString(36).slice(2, 10)}`;
      store.transaction(() => store.setRtdbTree(setAt(store.rtdbTree(), [...segments, name], normalise(value))));
      return answer({ name });
    }
    store.transaction(() => store.setRtdbTree(setAt(store.rtdbTree(), segments, normalise(value))));
    return answer(value);
  }

  return { time, probe, rtdb };
}

module.exports = { createServices, worldTime, validKey };
