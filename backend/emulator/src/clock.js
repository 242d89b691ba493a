'use strict';
// The emulator's clock: the machine's time plus an offset that test hooks may move, so
// that day, week and month changes can be tested without waiting.

class Clock {
  constructor() {
    this.offsetMs = 0;
  }

  now() {
    return Date.now() + this.offsetMs;
  }

  // Makes now() return `ms` (Unix milliseconds) at this instant and run on from there.
  set(ms) {
    this.offsetMs = ms - Date.now();
  }

  advance(ms) {
    this.offsetMs += ms;
  }
}

const kDayMs = 86400000;
const kWeekdays = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];

// Reset periods of statistics: every interval is numbered from the Unix epoch, in UTC.
function weekOffset(weekStartsOn) {
  const start = Math.max(0, kWeekdays.indexOf(weekStartsOn || 'Monday'));
  return (4 - start + 7) % 7; // 1 January 1970 was a Thursday
}

function periodIndex(interval, ms, weekStartsOn) {
  switch (interval) {
    case 'Hour': return Math.floor(ms / 3600000);
    case 'Day': return Math.floor(ms / kDayMs);
    case 'Week': return Math.floor((Math.floor(ms / kDayMs) + weekOffset(weekStartsOn)) / 7);
    case 'Month': {
      const d = new Date(ms);
      return (d.getUTCFullYear() - 1970) * 12 + d.getUTCMonth();
    }
    default: return 0;
  }
}

function periodStart(interval, index, weekStartsOn) {
  switch (interval) {
    case 'Hour': return index * 3600000;
    case 'Day': return index * kDayMs;
    case 'Week': return (index * 7 - weekOffset(weekStartsOn)) * kDayMs;
    case 'Month': return Date.UTC(1970 + Math.floor(index / 12), index % 12, 1);
    default: return 0;
  }
}

module.exports = { Clock, periodIndex, periodStart, kWeekdays };
