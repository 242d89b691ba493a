#!/usr/bin/env node
'use strict';
// The player's browser for tests: opens an address in headless Chromium, approves the ZEBEDEE
// sign-in page as the given gamertag and follows the redirect back to the game, which must
// answer it. Exits 0 when the game's page was reached.
//
//   node browser-approve.js --gamertag TAG URL
//
// Chromium is Debian's (`/usr/bin/chromium`, or the program named by VANTREL_CHROMIUM),
// driven through puppeteer-core; no browser is downloaded.

const puppeteer = require('puppeteer-core');

function options(argv) {
  const out = { gamertag: 'player1', url: '' };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--gamertag') out.gamertag = argv[++i];
    else out.url = argv[i];
  }
  return out;
}

async function main() {
  const { gamertag, url } = options(process.argv.slice(2));
  if (!/^https?:\/\/127\.0\.0\.1[:/]/.test(url)) throw new Error('only loopback pages are opened in tests');
  const browser = await puppeteer.launch({
    executablePath: process.env.VANTREL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // Root in a container has no user namespace for Chromium's sandbox.
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage'],
  });
  try {
    const page = await browser.newPage();
    await page.goto(url, { waitUntil: 'load', timeout: 20000 });
    await page.$eval('input[name=gamertag]', (el, tag) => { el.value = tag; }, gamertag);
    await Promise.all([
      page.waitForNavigation({ waitUntil: 'load', timeout: 20000 }),
      page.click('button[value=approve]'),
    ]);
    const text = await page.evaluate(() => document.body.innerText);
    if (!text.includes('All done')) throw new Error(`the game did not answer the redirect: ${text.slice(0, 200)}`);
    process.stdout.write('approved\n');
  } finally {
    await browser.close();
  }
}

main().catch((err) => {
  process.stderr.write(`browser: ${err && err.message}\n`);
  process.exit(1);
});
