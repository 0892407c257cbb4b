// The browser build in the other engines a player meets it in, and inside another site's page:
// Firefox ESR (Debian's firefox-esr, through puppeteer-core over WebDriver BiDi) and WebKitGTK,
// Safari's engine (Debian's WebKitWebDriver and its MiniBrowser on Xvfb, over plain W3C
// WebDriver) each show the desktop's menu, every game pixel a uniform square of whole device
// pixels as large as fits, and B opens FACILE as on the desktop; in a cross-origin iframe, as game
// hosts embed the site, in Chromium and in Firefox, a click on the game and then Down moves the
// menu's highlight.
// Usage: node engines.js SITE_FOLDER path/to/desktop_frames
'use strict';
const assert = require('assert/strict');
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');
const { serve, launch, sleep, serviceWorkerActive } = require('./harness');
const { Second, fixClock, failures, readPpm, expectDesktopFrame, highlighted, levelOf, settled, until, menuShown, expectCrisp } =
  require('./screen');

const [site, desktopFrames] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tangleway-web-engines-'));
failures.folder = work;
const Viewport = { width: 1280, height: 800 };

// The boxes expectCrisp needs, in device pixels, for a picture of the page's viewport.
async function boxesOf(page) {
  return page.evaluate(() => {
    const ratio = window.devicePixelRatio;
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left * ratio, top: r.top * ratio, right: r.right * ratio, bottom: r.bottom * ratio };
    };
    return { ratio, width: innerWidth, height: innerHeight, space: box(document.getElementById('screen')),
      canvas: box(document.getElementById('canvas')), controls: [] };
  });
}

// The menu as the desktop shows it, crisp; then B (the Z key) opens FACILE as on the desktop.
// picture() gives the viewport as a PNG in device pixels; press(key) taps a key.
async function expectPlaysAsDesktop(what, page, desktop, picture, press) {
  expectDesktopFrame(`${what}: menu`, await settled(page), desktop.menu, [[78, 240]]);
  const boxes = await boxesOf(page);
  const k = expectCrisp(`${what}: menu in device pixels`, { shot: await picture(boxes), ...boxes }, desktop.menu);
  await press('z');
  await until(page, `${what}: FACILE's maze`, (img) => levelOf(img) === 0);
  expectDesktopFrame(`${what}: FACILE`, await settled(page), desktop.facile, [[0, 14], [222, 240]]);
  return `${boxes.width} x ${boxes.height} CSS pixels at ${boxes.ratio}: a whole factor of ${k}`;
}

// --- Firefox ------------------------------------------------------------------------------------

function launchFirefox() {
  return puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true });
}

// At densities of 1, 1.5 and 2 device pixels a CSS pixel.
async function firefoxGame(browser, url, desktop) {
  for (const ratio of [1, 1.5, 2]) {
    const page = await browser.newPage();
    await page.setViewport({ ...Viewport, deviceScaleFactor: ratio });
    await page.evaluateOnNewDocument(fixClock, Second);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url, { waitUntil: 'load' });
    await until(page, 'Firefox: the menu', menuShown);
    const result = await expectPlaysAsDesktop(`Firefox at ${ratio}`, page, desktop,
      () => page.screenshot({ type: 'png' }).then(PNG.sync.read), (key) => page.keyboard.press(key));
    assert.deepEqual(errors, [], 'Firefox: errors in the page');
    const offline = ratio === 1 ? await serviceWorkerActive(page) : null;
    if (offline) assert.equal(offline, 'activated', 'Firefox: the service worker');
    await page.close();
    console.log(`web_engines: Firefox: the menu and FACILE as on the desktop; ${result}${offline ? '; the service worker active' : ''}`);
  }
}

// --- A cross-origin iframe ----------------------------------------------------------------------

// A page of another origin (another port, and the name localhost) embedding the game as game hosts
// do; a click on the game, then Down, moves the highlight.
async function iframeGame(browser, engine, gameUrl) {
  const folder = path.join(work, 'host');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>A game host</title><h1>A game</h1>\n' +
    `<iframe src="${gameUrl}" allow="fullscreen; gamepad" width="960" height="720" style="border: 0"></iframe>\n`);
  const host = await serve(folder);
  try {
    const page = await browser.newPage();
    await page.setViewport(Viewport);
    await page.goto(host.url.replace('127.0.0.1', 'localhost'), { waitUntil: 'load' });
    let frame = null;
    for (let i = 0; i < 100 && !frame; i++) {
      frame = page.frames().find((f) => f.url().startsWith(gameUrl)) || null;
      if (!frame) await sleep(100);
    }
    assert.ok(frame, `${engine}: the game's frame never appeared`);
    await until(frame, `${engine}: the menu in the iframe`, menuShown);
    assert.equal(highlighted(await settled(frame)), 0, `${engine}: the menu in the iframe does not start on FACILE`);
    await page.click('iframe');
    await page.keyboard.press('ArrowDown');
    await until(frame, `${engine}: Down after a click on the game in the iframe`, (img) => highlighted(img) === 1);
    await page.close();
  } finally {
    await host.close();
  }
  console.log(`web_engines: ${engine}: in a cross-origin iframe, a click on the game, then Down moved the highlight`);
}

// --- WebKitGTK ----------------------------------------------------------------------------------

// A port free on 127.0.0.1 at this moment.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => { const { port } = probe.address(); probe.close(() => resolve(port)); });
  });
}

// Starts a program and resolves once it is ready: ready(child) resolves when it is.
function start(program, args, options) {
  const child = spawn(program, args, options);
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve(`${program} exited (${code ?? signal})`)));
  child.stop = () => { if (child.exitCode === null && child.signalCode === null) child.kill(); return exited; };
  child.exited = exited;
  return child;
}

// An X server of its own (Xvfb picks a free display and writes its number to fd 3).
async function startXvfb(scale) {
  const xvfb = start('Xvfb', ['-displayfd', '3', '-screen', '0', `${Viewport.width * scale}x${(Viewport.height + 100) * scale}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'inherit', 'pipe'] });
  const display = await Promise.race([
    new Promise((resolve) => { let text = ''; xvfb.stdio[3].on('data', (d) => { text += d; if (text.includes('\n')) resolve(`:${text.trim()}`); }); }),
    xvfb.exited.then((why) => { throw new Error(why); }),
  ]);
  xvfb.display = display;
  return xvfb;
}

// A W3C WebDriver session of WebKitWebDriver's MiniBrowser, with the evaluate() the screen
// helpers use: the function run in the page by Execute Async Script, its promise awaited.
async function webkitSession(display, scale) {
  const port = await freePort();
  const env = { ...process.env, DISPLAY: display, WEBKIT_DISABLE_COMPOSITING_MODE: '1', GDK_SCALE: String(scale) };
  const driver = start(process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    const response = await fetch(base + where, { method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
    const reply = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${where}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  };
  let created = null;
  for (let i = 0; i < 50 && !created; i++) {
    try {
      created = await call('POST', '/session', { capabilities: { alwaysMatch: { browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { args: ['--automation'] } } } });
    } catch (error) {
      if (driver.exitCode !== null || i === 49) throw error;
      await sleep(100);
    }
  }
  const session = `/session/${created.sessionId}`;
  return {
    call: (method, where, body) => call(method, session + where, body),
    evaluate: async (fn, ...args) => {
      const result = await call('POST', `${session}/execute/async`, { args, script:
        `const done = arguments[arguments.length - 1];
         Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
           .then((value) => done({ value }), (error) => done({ error: String(error) }));` });
      if (result.error) throw new Error(`in WebKit: ${result.error}`);
      return result.value;
    },
    close: async () => {
      await call('DELETE', session).catch(() => {});
      await driver.stop();
    },
  };
}

// The viewport as the X server shows it, in device pixels: the page's background is painted a
// colour the game never shows for the moment of the grab, so that its corner can be found.
async function webkitPicture(page, display, boxes) {
  await page.evaluate(() => new Promise((done) => {
    document.documentElement.style.background = document.body.style.background = '#ff00ff';
    requestAnimationFrame(() => requestAnimationFrame(done));
  }));
  const grab = PNG.sync.read(execFileSync('import', ['-display', display, '-window', 'root', 'png:-'], { maxBuffer: 64 << 20 }));
  await page.evaluate(() => { document.documentElement.style.background = document.body.style.background = ''; });
  const magenta = (i) => grab.data[i] === 255 && grab.data[i + 1] === 0 && grab.data[i + 2] === 255;
  let corner = -1;
  for (let i = 0; i < grab.width * grab.height && corner < 0; i++) if (magenta(i * 4)) corner = i;
  assert.ok(corner >= 0, 'WebKit: the page is not on the X screen');
  const [x0, y0] = [corner % grab.width, Math.floor(corner / grab.width)];
  const width = Math.round(boxes.width * boxes.ratio), height = Math.round(boxes.height * boxes.ratio);
  assert.ok(x0 + width <= grab.width && y0 + height <= grab.height, `WebKit: the viewport at (${x0}, ${y0}) leaves the X screen`);
  const shot = { width, height, data: Buffer.alloc(width * height * 4) };
  for (let y = 0; y < height; y++) grab.data.copy(shot.data, y * width * 4, ((y0 + y) * grab.width + x0) * 4, ((y0 + y) * grab.width + x0 + width) * 4);
  return shot;
}

const WebDriverKeys = { ArrowDown: '\uE015', ArrowUp: '\uE013', Enter: '\uE007' };

// At GTK's scales of 1 and 2 (GDK_SCALE), 1 and 2 device pixels a CSS pixel.
async function webkitGame(desktop, scale) {
  // WebDriver has no script to run before a page's own: the server puts the fixed clock first.
  const server = await serve(site, { inject: `<script>(${fixClock})(${Second});</script>` });
  const xvfb = await startXvfb(scale);
  let page = null;
  try {
    page = await webkitSession(xvfb.display, scale);
    await page.call('POST', '/window/rect', { x: 0, y: 0, ...Viewport });
    await page.call('POST', '/url', { url: server.url });
    await until(page, 'WebKit: the menu', menuShown, 15);
    const press = (key) => {
      const value = WebDriverKeys[key] || key;
      return page.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
        { type: 'keyDown', value }, { type: 'pause', duration: 40 }, { type: 'keyUp', value }] }] });
    };
    const result = await expectPlaysAsDesktop(`WebKit at GDK_SCALE=${scale}`, page, desktop, (boxes) => webkitPicture(page, xvfb.display, boxes), press);
    // The service worker refuses a build whose index.html the server rewrote (the clock above),
    // so it is checked on the site as built, from a server of its own.
    let offline = null;
    if (scale === 1) {
      const plain = await serve(site);
      await page.call('POST', '/url', { url: plain.url });
      offline = await serviceWorkerActive(page);
      await page.call('POST', '/url', { url: 'about:blank' });
      await plain.close();
      assert.equal(offline, 'activated', 'WebKit: the service worker');
    }
    console.log(`web_engines: WebKitGTK (GDK_SCALE=${scale}): the menu and FACILE as on the desktop; ${result}` +
      `${offline ? '; the service worker active' : ''}`);
  } finally {
    if (page) await page.close();
    await xvfb.stop();
    await server.close();
  }
}

(async () => {
  execFileSync(desktopFrames, [String(Second), work]);
  const desktop = { menu: readPpm(path.join(work, 'menu.ppm')), facile: readPpm(path.join(work, 'facile.ppm')) };
  const server = await serve(site);
  try {
    const firefox = await launchFirefox();
    try {
      await firefoxGame(firefox, server.url, desktop);
      await iframeGame(firefox, 'Firefox', server.url);
    } finally {
      await firefox.close();
    }
    const chromium = await launch();
    try {
      await iframeGame(chromium, 'Chromium', server.url);
    } finally {
      await chromium.close();
    }
    for (const scale of [1, 2]) await webkitGame(desktop, scale);
  } finally {
    await server.close();
  }
  fs.rmSync(work, { recursive: true, force: true });
  console.log('web_engines: passed');
})().catch((error) => {
  console.error(`web_engines: ${error.stack || error}`);
  process.exit(1);
});
