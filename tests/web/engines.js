// The browser build in the other engines a player meets it in: Firefox ESR (Debian's firefox-esr,
// through puppeteer-core over WebDriver BiDi) and WebKitGTK, Safari's engine (Debian's
// WebKitWebDriver and its MiniBrowser on Xvfb, over plain W3C WebDriver) each show the desktop's
// menu, every game pixel a uniform square of whole device pixels as large as fits, and B opens
// FACILE as on the desktop; in Firefox the game in a cross-origin iframe, as game hosts embed the
// site, takes a click and then Down (iframe.js; e2e.js runs it in Chromium). The X server WebKit
// draws on takes only clients that hold its cookie.
// Usage: node engines.js SITE_FOLDER path/to/desktop_frames
'use strict';
const assert = require('assert/strict');
const { execFileSync, spawn, spawnSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { requirePackage, serve, sleep, serviceWorkerActive } = require('./harness');
const { Second, gameHooks, failures, readPpm, expectDesktopFrame, levelOf, until, menuShown, expectCrisp } =
  require('./screen');
const { iframeGame } = require('./iframe');
const { PNG } = requirePackage('pngjs');
const puppeteer = requirePackage('puppeteer-core');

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
  expectDesktopFrame(`${what}: menu`, await until(page, `${what}: the menu`, menuShown, 15), desktop.menu, [[78, 240]]);
  const boxes = await boxesOf(page);
  const k = expectCrisp(`${what}: menu in device pixels`, { shot: await picture(boxes), ...boxes }, desktop.menu);
  await press('z');
  const facile = await until(page, `${what}: FACILE's maze`, (img) => levelOf(img) === 0);
  expectDesktopFrame(`${what}: FACILE`, facile, desktop.facile, [[0, 14], [222, 240]]);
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
    await page.evaluateOnNewDocument(gameHooks, Second);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url, { waitUntil: 'load' });
    const result = await expectPlaysAsDesktop(`Firefox at ${ratio}`, page, desktop,
      () => page.screenshot({ type: 'png' }).then(PNG.sync.read), (key) => page.keyboard.press(key));
    assert.deepEqual(errors, [], 'Firefox: errors in the page');
    const offline = ratio === 1 ? await serviceWorkerActive(page) : null;
    if (offline) assert.equal(offline, 'activated', 'Firefox: the service worker');
    await page.close();
    console.log(`web_engines: Firefox: the menu and FACILE as on the desktop; ${result}${offline ? '; the service worker active' : ''}`);
  }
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

// Starts a program; child.exited resolves with how it exited, child.stop() ends it.
function start(program, args, options) {
  const child = spawn(program, args, options);
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve(`${program} exited (${code ?? signal})`)));
  child.stop = () => { if (child.exitCode === null && child.signalCode === null) child.kill(); return exited; };
  child.exited = exited;
  return child;
}

// An X server of its own, width x height pixels, that only the test's clients reach: Xvfb reads a
// fresh random MIT-MAGIC-COOKIE-1 from an authority file of the test's own (mode 600) and takes
// only clients that present it (the clients started here get XAUTHORITY for that file: env). The
// file's one entry stands for any display, as Xvfb picks a free one and only then writes its
// number to fd 3; Xvfb reads every cookie in the file at start.
async function startXvfb(width, height) {
  const auth = fs.mkdtempSync(path.join(work, 'xauth-'));
  const file = path.join(auth, 'Xauthority');
  fs.writeFileSync(file, '', { mode: 0o600 });
  const hex = (text) => Buffer.from(text).toString('hex');
  const cookie = crypto.randomBytes(16).toString('hex');
  // xauth's numeric form: family (FamilyWild), address, display number (both empty: any), name, cookie.
  execFileSync('xauth', ['-f', file, 'nmerge', '-'], { input: `ffff 0000  0000  0012 ${hex('MIT-MAGIC-COOKIE-1')} 0010 ${cookie}\n` });
  const xvfb = start('Xvfb', ['-displayfd', '3', '-auth', file, '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'inherit', 'pipe'] });
  const display = await Promise.race([
    new Promise((resolve) => { let text = ''; xvfb.stdio[3].on('data', (d) => { text += d; if (text.includes('\n')) resolve(`:${text.trim()}`); }); }),
    xvfb.exited.then((why) => { throw new Error(why); }),
  ]);
  Object.assign(xvfb, { display, width, height, env: { ...process.env, DISPLAY: display, XAUTHORITY: file } });
  return xvfb;
}

// Expects the X server to refuse a client without its cookie (an empty authority file of its own,
// as another local user has), and to take one with it.
function expectOnlyCookieHolders(xvfb) {
  const empty = path.join(fs.mkdtempSync(path.join(work, 'no-cookie-')), 'Xauthority');
  fs.writeFileSync(empty, '', { mode: 0o600 });
  const grab = (env) => spawnSync('import', ['-display', xvfb.display, '-window', 'root', '-crop', '1x1+0+0', 'rgb:-'],
    { env, encoding: 'latin1', timeout: 20000 });
  const refused = grab({ ...process.env, DISPLAY: xvfb.display, XAUTHORITY: empty, HOME: path.dirname(empty) });
  assert.ok(refused.status !== 0 && /Authorization required/.test(refused.stderr),
    `the test's X server ${xvfb.display} took a client without its cookie (status ${refused.status}: ${refused.stderr})`);
  const taken = grab(xvfb.env);
  assert.equal(taken.status, 0, `the test's X server ${xvfb.display} refused a client with its cookie: ${taken.stderr}`);
}

// Resolves once something listens on the port of 127.0.0.1 (polled every 50 ms), or fails after
// seconds or once the program gone.
async function listening(port, program, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    if (program.exitCode !== null || program.signalCode !== null) throw new Error(await program.exited);
    if (Date.now() > end) throw new Error(`${program.spawnfile} did not listen on port ${port} within ${seconds} s`);
    await sleep(50);
  }
}

// A W3C WebDriver session of WebKitWebDriver's MiniBrowser on the X server, with the evaluate()
// the screen helpers use: the function run in the page by Execute Async Script, its promise awaited.
async function webkitSession(xvfb, scale) {
  const port = await freePort();
  const env = { ...xvfb.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1', GDK_SCALE: String(scale) };
  const driver = start(process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    const response = await fetch(base + where, { method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
    const reply = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${where}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  };
  let created;
  try {
    await listening(port, driver, 20);
    created = await call('POST', '/session', { capabilities: { alwaysMatch: { browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { args: ['--automation'] } } } });
  } catch (error) {
    await driver.stop();
    throw error;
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

// The X server's screen as RGBA bytes (ImageMagick's import, raw RGB).
function grabScreen(xvfb) {
  const rgb = execFileSync('import', ['-display', xvfb.display, '-window', 'root', '-depth', '8', 'rgb:-'],
    { env: xvfb.env, maxBuffer: 64 << 20 });
  assert.equal(rgb.length, xvfb.width * xvfb.height * 3, 'import gave a picture of another size than the X screen');
  const data = Buffer.alloc(xvfb.width * xvfb.height * 4, 255);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) rgb.copy(data, j, i, i + 3);
  return { width: xvfb.width, height: xvfb.height, data };
}

// The viewport as the X server shows it, in device pixels. The page's background is painted a
// colour the game never shows, and the screen is read until WebKit has put that paint on it: the
// first magenta pixel is the viewport's corner once the viewport's other three corners, where the
// page shows only its background, are magenta too (within 10 s, polled every 50 ms).
async function webkitPicture(page, xvfb, boxes) {
  const width = Math.round(boxes.width * boxes.ratio), height = Math.round(boxes.height * boxes.ratio);
  await page.evaluate(() => { document.documentElement.style.background = document.body.style.background = '#ff00ff'; });
  const end = Date.now() + 10000;
  let grab, x0, y0;
  try {
    for (;;) {
      grab = grabScreen(xvfb);
      const magenta = (x, y) => { const i = (y * grab.width + x) * 4; return grab.data[i] === 255 && grab.data[i + 1] === 0 && grab.data[i + 2] === 255; };
      let corner = -1;
      for (let i = 0; i < grab.width * grab.height && corner < 0; i++) if (magenta(i % grab.width, Math.floor(i / grab.width))) corner = i;
      if (corner >= 0) {
        [x0, y0] = [corner % grab.width, Math.floor(corner / grab.width)];
        assert.ok(x0 + width <= grab.width && y0 + height <= grab.height, `WebKit: the viewport at (${x0}, ${y0}) leaves the X screen`);
        if (magenta(x0 + width - 1, y0) && magenta(x0, y0 + height - 1) && magenta(x0 + width - 1, y0 + height - 1)) break;
      }
      if (Date.now() > end) assert.fail('WebKit: the page (painted magenta) did not reach the X screen within 10 s');
      await sleep(50);
    }
  } finally {
    await page.evaluate(() => { document.documentElement.style.background = document.body.style.background = ''; });
  }
  const shot = { width, height, data: Buffer.alloc(width * height * 4) };
  for (let y = 0; y < height; y++) grab.data.copy(shot.data, y * width * 4, ((y0 + y) * grab.width + x0) * 4, ((y0 + y) * grab.width + x0 + width) * 4);
  return shot;
}

const WebDriverKeys = { ArrowDown: '\uE015', ArrowUp: '\uE013', Enter: '\uE007' };

// At GTK's scales of 1 and 2 (GDK_SCALE), 1 and 2 device pixels a CSS pixel, each on an X server
// of its own as large as its window needs.
async function webkitGame(desktop, scale) {
  // WebDriver has no script to run before a page's own: the server puts the test's hooks first.
  const server = await serve(site, { inject: `<script>(${gameHooks})(${Second});</script>` });
  const xvfb = await startXvfb(Viewport.width * scale, (Viewport.height + 100) * scale);
  let page = null;
  try {
    if (scale === 1) expectOnlyCookieHolders(xvfb);
    page = await webkitSession(xvfb, scale);
    await page.call('POST', '/window/rect', { x: 0, y: 0, ...Viewport });
    await page.call('POST', '/url', { url: server.url });
    // A key's press and release sent together (one step, as the game takes one event a pass).
    const press = (key) => {
      const value = WebDriverKeys[key] || key;
      return page.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
        { type: 'keyDown', value }, { type: 'keyUp', value }] }] });
    };
    const result = await expectPlaysAsDesktop(`WebKit at GDK_SCALE=${scale}`, page, desktop, (boxes) => webkitPicture(page, xvfb, boxes), press);
    // The service worker refuses a build whose index.html the server rewrote (the hooks above),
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
      `${offline ? '; the service worker active' : ''}${scale === 1 ? '; its X server refused a client without the cookie' : ''}`);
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
      await iframeGame(firefox, 'Firefox', site, work);
      console.log('web_engines: Firefox: in a cross-origin iframe, a click on the game, then Down moved the highlight');
    } finally {
      await firefox.close();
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
