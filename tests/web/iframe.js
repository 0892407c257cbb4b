// The game inside another site's page, as game hosts embed it: a page of another origin (another
// port, and the name localhost) with the game in an iframe (allow="fullscreen; gamepad"); a click
// on the game, then Down, moves the menu's highlight. Run by e2e.js in Chromium and by engines.js
// in Firefox.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { serve } = require('./harness');
const { Second, gameHooks, highlighted, until, menuShown } = require('./screen');

// In a puppeteer browser of the engine named; site is the built site, work a folder for the host's page.
async function iframeGame(browser, engine, site, work) {
  // The game's own server puts the test's hooks first in its page (the frame is another origin's,
  // which a script run on the host page's new documents need not reach).
  const game = await serve(site, { inject: `<script>(${gameHooks})(${Second});</script>` });
  const folder = path.join(work, 'host');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>A game host</title><h1>A game</h1>\n' +
    `<iframe src="${game.url}" allow="fullscreen; gamepad" width="960" height="720" style="border: 0"></iframe>\n`);
  const host = await serve(folder);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(host.url.replace('127.0.0.1', 'localhost'), { waitUntil: 'load' });
    const frame = await page.waitForFrame((f) => f.url().startsWith(game.url), { timeout: 10000 })
      .catch(() => assert.fail(`${engine}: the game's frame did not appear within 10 s`));
    const menu = await until(frame, `${engine}: the menu in the iframe`, menuShown);
    assert.equal(highlighted(menu), 0, `${engine}: the menu in the iframe does not start on FACILE`);
    await page.click('iframe');
    await page.keyboard.press('ArrowDown');
    await until(frame, `${engine}: Down after a click on the game in the iframe`, (img) => highlighted(img) === 1);
    await page.close();
  } finally {
    await host.close();
    await game.close();
  }
}

module.exports = { iframeGame };
