'use strict';
// Runs the title's CloudScript file the way PlayFab's legacy CloudScript does: handlers on a
// global `handlers` object, a synchronous `server` API, `http.request`, `log`, and
// `currentPlayerId`, in a node:vm context with a time limit per call.

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { ApiError } = require('./errors');

// The script's Date runs on the emulator's clock, so that tests can move the day.
const kClockBootstrap = `
(() => {
  const RealDate = Date;
  const now = __now;
  class ClockDate extends RealDate {
    constructor(...a) {
      if (a.length === 0) super(now());
      else super(...a);
    }
    static now() {
      return now();
    }
  }
  globalThis.Date = ClockDate;
})();
`;

const kBootstrap = `
'use strict';
globalThis.__invoke = function () {
  const call = __call;
  const fn = handlers[call.name];
  const args = call.argsText === undefined ? null : JSON.parse(call.argsText);
  const result = fn(args, null);
  return result === undefined ? undefined : JSON.stringify(result);
};
`;

function toJsonSafe(value) {
  if (value === undefined) return undefined;
  try {
    return JSON.parse(JSON.stringify(value));
  } catch {
    return String(value);
  }
}

class CloudScriptRunner {
  // serverApi: name -> function(request) returning data or throwing ApiError.
  // http: function({url, method, content, contentType, headers}) -> {status, body} or {error}.
  constructor({ file, serverApi, http, limits, titleId, now }) {
    this.now = now || Date.now;
    this.serverApi = serverApi;
    this.http = http;
    this.limits = limits;
    this.titleId = titleId;
    this.current = null;
    this.load([{ Filename: path.basename(file), FileContents: fs.readFileSync(file, 'utf8') }], 1);
  }

  // Makes `files` (PlayFab's CloudScriptFile records, run in order in one context) the live
  // revision. A file that does not compile or throws while loading leaves the previous
  // revision live and throws a JavaScript error naming the file.
  load(files, revision) {
    const previous = { context: this.context, invoke: this.invoke, revision: this.revision, files: this.files, fileNames: this.fileNames };
    try {
      this.build(files, revision);
    } catch (err) {
      Object.assign(this, previous);
      throw err;
    }
  }

  build(files, revision) {
    this.revision = revision;
    this.files = files;
    this.fileNames = files.map((f) => f.Filename);
    const runner = this;
    const call = (fn) => function (...a) { return fn.apply(null, a); };

    const server = {};
    for (const name of Object.keys(this.serverApi)) {
      server[name] = call((request) => runner.serverCall(name, request));
    }
    const log = {};
    for (const [method, level] of [['debug', 'Debug'], ['info', 'Info'], ['error', 'Error']]) {
      log[method] = call((message, data) => runner.log(level, message, data));
    }
    const http = { request: call((...a) => runner.httpCall(...a)) };

    this.context = vm.createContext({
      handlers: {},
      server,
      log,
      http,
      entity: {},
      currentPlayerId: null,
      script: { revision: this.revision, Revision: this.revision, titleId: this.titleId },
      __call: null,
      __now: call(() => runner.now()),
    }, { codeGeneration: { strings: false, wasm: false } });
    new vm.Script(kClockBootstrap, { filename: 'clock' }).runInContext(this.context);
    for (const f of files) {
      new vm.Script(f.FileContents, { filename: f.Filename }).runInContext(this.context, { timeout: this.limits.timeLimitMs });
    }
    new vm.Script(kBootstrap, { filename: 'bootstrap' }).runInContext(this.context);
    this.invoke = new vm.Script('__invoke()', { filename: 'invoke' });
  }

  hasHandler(name) {
    return typeof name === 'string' && Object.prototype.hasOwnProperty.call(this.context.handlers, name)
      && typeof this.context.handlers[name] === 'function';
  }

  log(level, message, data) {
    const c = this.current;
    if (!c || c.logs.length >= 100) return;
    const entry = { Level: level, Message: typeof message === 'string' ? message : JSON.stringify(toJsonSafe(message)) ?? '' };
    const safe = toJsonSafe(data);
    if (safe !== undefined) entry.Data = safe;
    c.logs.push(entry);
  }

  scriptError(code, message) {
    const err = { cloudScriptErrorCode: code, message };
    return err;
  }

  serverCall(name, request) {
    const c = this.current;
    c.apiRequests += 1;
    if (c.apiRequests > this.limits.apiRequestLimit) {
      throw this.scriptError('CloudScriptAPIRequestCountExceeded', `More than ${this.limits.apiRequestLimit} API requests in one execution`);
    }
    try {
      // Replies are fresh plain objects built for this call, so they go in as they are.
      return this.serverApi[name](toJsonSafe(request));
    } catch (err) {
      const apiError = err instanceof ApiError
        ? err.envelope()
        : new ApiError(500, 'UnkownError', 'Internal server error').envelope();
      if (!(err instanceof ApiError)) process.stderr.write(`server.${name} failed: ${err && err.stack}\n`);
      return this.throwApiError(name, request, apiError);
    }
  }

  throwApiError(name, request, apiError) {
    const thrown = {
      cloudScriptErrorCode: 'CloudScriptAPIRequestError',
      message: `${name} failed: ${apiError.errorMessage}`,
      apiErrorInfo: { api: `/Server/${name}`, request: toJsonSafe(request), result: null, apiError },
    };
    throw thrown;
  }

  httpCall(url, method, content, contentType, headers) {
    const c = this.current;
    c.httpRequests += 1;
    if (c.httpRequests > this.limits.httpRequestLimit) {
      throw this.scriptError('CloudScriptHTTPRequestError', 'Too many HTTP requests in one execution');
    }
    if (typeof url !== 'string' || !/^https?:\/\//i.test(url)) {
      throw this.scriptError('CloudScriptHTTPRequestError', 'http.request needs an http or https address');
    }
    const verb = typeof method === 'string' ? method.toUpperCase() : 'GET';
    if (!['GET', 'POST', 'PUT', 'PATCH', 'DELETE'].includes(verb)) {
      throw this.scriptError('CloudScriptHTTPRequestError', `Unsupported HTTP method ${method}`);
    }
    const outHeaders = {};
    if (headers && typeof headers === 'object') {
      for (const [k, v] of Object.entries(headers)) if (typeof v === 'string') outHeaders[k] = v;
    }
    if (typeof contentType === 'string' && contentType) outHeaders['content-type'] = contentType;
    const body = content === undefined || content === null ? undefined : String(content);
    const reply = this.http({ url, method: verb, headers: outHeaders, body, timeoutMs: this.limits.httpTimeoutMs });
    if (reply.error) throw this.scriptError('CloudScriptHTTPRequestError', `HTTP request failed: ${reply.error}`);
    return reply.body;
  }

  // Only the script's own frames are reported, never the emulator's.
  scriptStack(err) {
    const stack = err && typeof err === 'object' && typeof err.stack === 'string' ? err.stack : '';
    return stack.split('\n').filter((line) => this.fileNames.some((name) => line.includes(`${name}:`))).map((l) => l.trim()).join('\n');
  }

  // Returns the `data` of the ExecuteCloudScript reply.
  execute(playerId, functionName, argsText) {
    const started = process.hrtime.bigint();
    const c = { logs: [], apiRequests: 0, httpRequests: 0 };
    this.current = c;
    const result = { FunctionName: functionName, Revision: this.revision };
    try {
      if (!this.hasHandler(functionName)) {
        result.Error = { Error: 'CloudScriptNotFound', Message: `No function named ${functionName} was found to execute` };
      } else {
        this.context.currentPlayerId = playerId;
        this.context.__call = { name: functionName, argsText };
        // The time limit is kept by the HTTP front, which stops this thread on an overrun: a
        // per-call vm timeout would start and join a watchdog thread on every call.
        const text = this.invoke.runInContext(this.context);
        if (text !== undefined) result.FunctionResult = JSON.parse(text);
      }
    } catch (err) {
      result.Error = this.describeError(err);
    } finally {
      this.context.currentPlayerId = null;
      this.context.__call = null;
      this.current = null;
    }
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    result.Logs = c.logs;
    result.ExecutionTimeSeconds = seconds;
    result.ProcessorTimeSeconds = seconds;
    result.MemoryConsumedBytes = 0;
    result.APIRequestsIssued = Math.min(c.apiRequests, this.limits.apiRequestLimit);
    result.HttpRequestsIssued = Math.min(c.httpRequests, this.limits.httpRequestLimit);
    return result;
  }

  describeError(err) {
    if (err && err.code === 'ERR_SCRIPT_EXECUTION_TIMEOUT') {
      return { Error: 'CloudScriptExecutionTimeLimitExceeded', Message: `Execution exceeded ${this.limits.timeLimitMs} ms` };
    }
    if (err && typeof err === 'object' && typeof err.cloudScriptErrorCode === 'string') {
      const out = { Error: err.cloudScriptErrorCode, Message: String(err.message || err.cloudScriptErrorCode) };
      return out;
    }
    const message = err && typeof err === 'object' && 'message' in err ? `${err.name || 'Error'}: ${err.message}` : String(err);
    const out = { Error: 'JavascriptException', Message: message };
    const stack = this.scriptStack(err);
    if (stack) out.StackTrace = stack;
    return out;
  }
}

module.exports = { CloudScriptRunner };
