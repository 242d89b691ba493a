'use strict';
// The two PlayFab Admin API calls that deploy the title's cloud functions, under
// /Admin/<Operation>: UpdateCloudScript (a new revision, live at once when published) and
// GetCloudScriptRevision. Both need the title's secret key in X-SecretKey; a client's session
// ticket is never enough.

const crypto = require('node:crypto');
const { ApiError, invalidParams } = require('./errors');

const kMaxFiles = 20;
const kMaxTotalBytes = 4 * 1024 * 1024;

function ok(data) {
  return { status: 200, json: { code: 200, status: 'OK', data } };
}

// Compares in constant time, so that the reply's timing does not tell how much of a guess
// was right. An empty configured key refuses every call.
function secretKeyMatches(given, configured) {
  if (typeof given !== 'string' || typeof configured !== 'string' || configured.length === 0) return false;
  const a = crypto.createHash('sha256').update(given).digest();
  const b = crypto.createHash('sha256').update(configured).digest();
  return crypto.timingSafeEqual(a, b);
}

function checkFiles(files) {
  if (!Array.isArray(files) || files.length === 0) throw invalidParams('Files', 'The Files field needs at least one file.');
  if (files.length > kMaxFiles) throw invalidParams('Files', `At most ${kMaxFiles} files.`);
  let bytes = 0;
  const names = new Set();
  for (const f of files) {
    if (f === null || typeof f !== 'object') throw invalidParams('Files', 'Each file needs Filename and FileContents.');
    const { Filename: name, FileContents: contents } = f;
    if (typeof name !== 'string' || name.length === 0 || name.length > 200 || /[\u0000-\u001f\u007f]/.test(name)) {
      throw invalidParams('Filename', 'Each file needs a Filename of 1 to 200 printable characters.');
    }
    if (names.has(name)) throw invalidParams('Filename', `The file name ${name} is given twice.`);
    names.add(name);
    if (typeof contents !== 'string') throw invalidParams('FileContents', `The file ${name} needs FileContents.`);
    bytes += Buffer.byteLength(contents);
  }
  if (bytes > kMaxTotalBytes) throw new ApiError(400, 'InvalidParams', `The files are larger than ${kMaxTotalBytes} bytes`);
  return files.map((f) => ({ Filename: f.Filename, FileContents: f.FileContents }));
}

function revisionReply(record) {
  return {
    CreatedAt: record.created,
    Files: record.files,
    IsPublished: record.published,
    Revision: record.revision,
    Version: 1,
  };
}

// shippedRevision(): the revision-1 record of the file the emulator started with.
function createAdminApi({ store, title, runner, shippedRevision }) {
  const ops = {
    UpdateCloudScript(body) {
      const files = checkFiles(body.Files);
      if (typeof body.Publish !== 'boolean') throw invalidParams('Publish', 'The Publish field must be true or false.');
      // Loading runs the files' top level: a published revision that does not compile or
      // throws is refused, nothing is stored and the live revision stays as it was.
      const revision = store.transaction(() => {
        const added = store.addCloudScriptRevision(files, body.Publish);
        if (body.Publish) {
          try {
            runner.load(files, added);
          } catch (err) {
            throw new ApiError(400, 'InvalidParams', `The cloud functions do not load: ${err && err.message}`);
          }
        }
        return added;
      });
      return { Revision: revision, Version: 1 };
    },

    GetCloudScriptRevision(body) {
      const wanted = body.Revision === undefined || body.Revision === null ? null : body.Revision;
      if (wanted !== null && (!Number.isInteger(wanted) || wanted < 1)) throw invalidParams('Revision', 'Revision must be a positive whole number.');
      const record = wanted === 1 ? null : store.cloudScriptRevision(wanted);
      if (record) return revisionReply(record);
      if (wanted === null || wanted === 1) return revisionReply(shippedRevision());
      throw new ApiError(400, 'InvalidParams', `No revision ${wanted}`);
    },
  };

  function handle(req, operation) {
    try {
      if (!Object.prototype.hasOwnProperty.call(ops, operation)) throw new ApiError(404, 'InvalidRequest', `Unknown API operation ${operation}`);
      if (req.method !== 'POST') throw new ApiError(405, 'InvalidRequest', 'Use POST');
      if (!secretKeyMatches(req.headers['x-secretkey'], title.titleSecretKey)) {
        throw new ApiError(401, 'NotAuthenticated', 'This API method requires the title\'s secret key');
      }
      let body;
      try {
        body = JSON.parse(req.body.length ? req.body.toString('utf8') : '{}');
      } catch {
        throw new ApiError(400, 'InvalidRequest', 'The request body is not valid JSON');
      }
      if (body === null || typeof body !== 'object' || Array.isArray(body)) {
        throw new ApiError(400, 'InvalidRequest', 'The request body must be a JSON object');
      }
      return ok(ops[operation](body));
    } catch (err) {
      if (err instanceof ApiError) return { status: err.httpCode, json: err.envelope() };
      process.stderr.write(`Admin/${operation} failed: ${err && err.stack}\n`);
      const internal = new ApiError(500, 'UnkownError', 'Internal server error');
      return { status: 500, json: internal.envelope() };
    }
  }

  return { handle };
}

module.exports = { createAdminApi, secretKeyMatches };
