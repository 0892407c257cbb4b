// Measures the browser build in headless Chromium on this machine (figures, never pass/fail):
// the first menu frame after navigation (in browsers started for the load, at once or 2 s before,
// in new tabs of one browser, from the network and from the service worker's cache, and in new
// tabs of Firefox ESR), the main thread's busy share while idle on the menu and on a maze
// (DevTools performance metrics: TaskDuration over wall time), also on the menu with an emulated
// standard gamepad connected and nothing pressed, and the frame pacing.
// Usage: node perf.js SITE_FOLDER
'use strict';
const { requirePackage, serve, launch, sleep, serviceWorkerActive } = require('./harness');
const { Second, gameHooks, highlighted, levelOf, menuShown, until } = require('./screen');
const puppeteer = requirePackage('puppeteer-core');

// Frames (each SDL_Flip, which gameHooks, run just before, watches) and the first paint after the
// first one, time-stamped from navigation start.
function watchFrames() {
  window.perf = { frames: [], firstPaint: null };
  window.testGame.watchers.add(() => {
    window.perf.frames.push(performance.now());
    // The first frame is on screen at the next paint after the game yields.
    if (window.perf.frames.length === 1) requestAnimationFrame(() => { window.perf.firstPaint = performance.now(); });
  });
}

// A standard gamepad, connected and untouched, in place of the browser's (none here).
function emulatedGamepad() {
  const pad = { id: 'Emulated pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  navigator.getGamepads = () => [pad, null, null, null];
  window.addEventListener('load', () => window.dispatchEvent(new Event('gamepadconnected')));
}

const median = (values) => { const s = [...values].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const percentile = (values, p) => { const s = [...values].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };

async function busyShare(page, seconds) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metric();
  await sleep(seconds * 1000);
  const after = await metric();
  return 100 * (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
}

async function pacing(page, seconds) {
  const from = await page.evaluate(() => window.perf.frames.length);
  await sleep(seconds * 1000);
  const frames = await page.evaluate((n) => window.perf.frames.slice(n), from);
  const gaps = frames.slice(1).map((t, i) => t - frames[i]);
  return `median ${median(gaps).toFixed(1)} ms, 95th percentile ${percentile(gaps, 0.95).toFixed(1)} ms over ${gaps.length} frames`;
}

// One load in a new tab (of the browser, or of one of its contexts): resolves to its first menu
// frame, in ms after navigation start. Unless the service worker is to serve it (worker), the
// page's requests go to the network, as on a first visit, even where a service worker has been
// registered meanwhile (bypass: Chromium's DevTools protocol sees to that; elsewhere the context
// must be a new one).
async function firstFrame(browser, url, { worker = false, bypass = !worker } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  if (bypass) await page.setBypassServiceWorker(true);
  await page.evaluateOnNewDocument(gameHooks, Second);
  await page.evaluateOnNewDocument(watchFrames);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.perf.firstPaint !== null, { timeout: 10000 });
  const time = await page.evaluate(() => window.perf.firstPaint);
  const controlled = await page.evaluate(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller));
  if (controlled !== worker) throw new Error(`a load ${worker ? 'not ' : ''}served by the service worker`);
  return { page, time };
}

function report(what, times) {
  console.log(`first menu frame after navigation, ${what}: median ${median(times).toFixed(0)} ms, ` +
    `slowest ${Math.max(...times).toFixed(0)} ms (${times.length} loads: ${times.map((t) => t.toFixed(0)).join(', ')})`);
}

(async () => {
  const server = await serve(process.argv[2]);
  const Loads = 7;

  // A browser started for each load, navigated the moment it answers (the worst case: its own
  // start-up work still runs beside the page on this machine's two cores), or once it has
  // settled, as when a person starts a browser and then types the address.
  for (const [what, settle] of [['each the first load of a browser started at that moment', 0],
    ['each the first load of a browser started 2 s before', 2000]]) {
    const cold = [];
    for (let run = 0; run < Loads; run++) {
      const fresh = await launch();
      try {
        await sleep(settle);
        cold.push((await firstFrame(fresh, server.url)).time);
      } finally {
        await fresh.close();
      }
    }
    report(what, cold);
  }

  const browser = await launch();
  try {
    // A new tab for each load in one running browser; the site is never cached (no-store).
    const warm = [];
    let page = null;
    for (let run = 0; run < Loads; run++) {
      if (page) await page.close();
      const load = await firstFrame(browser, server.url);
      page = load.page;
      warm.push(load.time);
    }
    report('each in a new tab of one running browser', warm);

    // The same, a visit later: a page has run once and the service worker keeps the site; each
    // load is answered from its cache (and tells the server nothing but for sw.js).
    const state = await serviceWorkerActive(page);
    if (state !== 'activated') throw new Error(`the service worker: ${state}`);
    await page.close();
    page = null;
    const kept = [];
    for (let run = 0; run < Loads; run++) {
      if (page) await page.close();
      const load = await firstFrame(browser, server.url, { worker: true });
      page = load.page;
      kept.push(load.time);
    }
    report('each in a new tab of one running browser, served by the service worker', kept);

    await sleep(2000);
    console.log(`menu, idle: main thread busy ${(await busyShare(page, 10)).toFixed(2)} % of 10 s`);
    console.log(`menu frame pacing: ${await pacing(page, 5)}`);

    // FACILE, the smallest maze, then OFFENSIVE, the largest: SELECT back, six steps down, B.
    await page.keyboard.press('z');
    await until(page, 'FACILE', (img) => levelOf(img) === 0);
    console.log(`FACILE, idle: main thread busy ${(await busyShare(page, 10)).toFixed(2)} % of 10 s`);
    console.log(`FACILE frame pacing: ${await pacing(page, 5)}`);
    await page.keyboard.press('Escape');
    await until(page, 'the menu', (img) => menuShown(img) && highlighted(img) === 0);
    for (let i = 1; i <= 6; i++) {
      await page.keyboard.press('ArrowDown');
      await until(page, `entry ${i}`, (img) => highlighted(img) === i);
    }
    await page.keyboard.press('z');
    await until(page, 'OFFENSIVE', (img) => !menuShown(img)); // too tall for levelOf's board rows
    console.log(`OFFENSIVE, idle: main thread busy ${(await busyShare(page, 10)).toFixed(2)} % of 10 s`);
    console.log(`OFFENSIVE frame pacing: ${await pacing(page, 5)}`);

    // The menu again in a tab of its own, a gamepad connected: the page reads it every 8 ms.
    await page.close();
    page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument(gameHooks, Second);
    await page.evaluateOnNewDocument(emulatedGamepad);
    await page.goto(server.url, { waitUntil: 'load' });
    await until(page, 'the menu', menuShown);
    await page.waitForFunction(() => /Gamepad/.test(document.getElementById('legend').innerText), { timeout: 5000 });
    console.log(`menu, idle, a gamepad connected: main thread busy ${(await busyShare(page, 10)).toFixed(2)} % of 10 s`);
  } finally {
    await browser.close();
  }

  // Firefox ESR, settled (started 2 s before), each load in a new tab of a context of its own
  // (nothing of the site kept from the load before, no service worker).
  const firefox = await puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true });
  try {
    await sleep(2000);
    const times = [];
    for (let run = 0; run < Loads; run++) {
      const context = await firefox.createBrowserContext();
      times.push((await firstFrame(context, server.url, { bypass: false })).time);
      await context.close();
    }
    report('Firefox ESR, each in a new tab of one running browser', times);
  } finally {
    await firefox.close();
    await server.close();
  }
})().catch((error) => {
  console.error(`perf: ${error.stack || error}`);
  process.exit(1);
});
