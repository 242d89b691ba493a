'use strict';
// PlayFab's error names and numbers, and the error that carries one through the emulator.

const kErrorCodes = {
  UnkownError: 500,
  InvalidParams: 1000,
  AccountNotFound: 1001,
  InvalidTitleId: 1004,
  InvalidVirtualCurrency: 1051,
  NameNotAvailable: 1058,
  InvalidRequest: 1071,
  NotAuthenticated: 1074,
  APINotEnabledForGameClientAccess: 1082,
  JavascriptException: 1099,
  InvalidSessionTicket: 1100,
  CloudScriptNotFound: 1136,
  StatisticNotFound: 1195,
  StatisticVersionClosedForWrites: 1197,
  CloudScriptExecutionTimeLimitExceeded: 1206,
  CloudScriptFunctionArgumentSizeExceeded: 1208,
  CloudScriptAPIRequestCountExceeded: 1209,
  CloudScriptAPIRequestError: 1210,
  CloudScriptHTTPRequestError: 1211,
  InvalidStatisticName: 1222,
  DuplicateStatisticName: 1253,
  ItemNotFound: 1047,
};

const kStatusText = {
  200: 'OK',
  400: 'BadRequest',
  401: 'Unauthorized',
  404: 'NotFound',
  405: 'MethodNotAllowed',
  413: 'RequestEntityTooLarge',
  500: 'InternalServerError',
};

class ApiError extends Error {
  constructor(httpCode, error, message, details) {
    super(message);
    this.httpCode = httpCode;
    this.error = error;
    this.errorCode = kErrorCodes[error] ?? 500;
    this.details = details;
  }

  envelope() {
    const out = {
      code: this.httpCode,
      status: kStatusText[this.httpCode] || 'Error',
      error: this.error,
      errorCode: this.errorCode,
      errorMessage: this.message,
    };
    if (this.details) out.errorDetails = this.details;
    return out;
  }
}

function invalidParams(field, message) {
  return new ApiError(400, 'InvalidParams', 'Invalid input parameters', { [field]: [message] });
}

module.exports = { ApiError, invalidParams, kErrorCodes, kStatusText };
