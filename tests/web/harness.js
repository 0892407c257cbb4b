// Shared by the browser build's end-to-end test and its performance script: the npm packages
// tests/web/npm-ci installs, a static server for dist/web on a free port of 127.0.0.1, Debian's
// headless Chromium, and reading the game's canvas.
'use strict';
const fs = require('fs');
const http = require('http');
const { createRequire } = require('module');
const os = require('os');
const path = require('path');

// The npm packages tests/web/package-lock.json pins, as tests/web/npm-ci installs them into the
// project's build/web-tests/node_modules.
const Packages = path.join(__dirname, '..', '..', 'build', 'web-tests');
const fromPackages = createRequire(path.join(Packages, 'package.json'));
function requirePackage(name) {
  try {
    return fromPackages(name);
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    throw new Error(`${name} is not installed in ${Packages}/node_modules: run tests/web/npm-ci (${error.message})`);
  }
}
const puppeteer = requirePackage('puppeteer-core');

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.ttf': 'font/ttf', '.txt': 'text/plain', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves a folder's files, never to be cached by the browser (Cache-Control: no-store, unless
// noStore is false: then as a plain static server, which lets the browser keep them), on
// 127.0.0.1 (a port the system picks) under the address prefix (a sub-path such as
// '/games/tangleway/', as game hosts serve sites; '/' by default). inject, if given, is HTML put
// at the start of index.html's head (a test's own script before the page's). Any other path is
// answered 404 with a page of its own. Resolves to
// { url, port, requests (every path asked for), folder (which may be changed to serve another),
// stop(), start() (again on the same port), close() }.
function serve(folder, { prefix = '/', inject = '', noStore = true } = {}) {
  const served = { folder: path.resolve(folder), requests: [] };
  const server = http.createServer((request, response) => {
    const root = path.resolve(served.folder);
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    served.requests.push(name);
    const file = name.startsWith(prefix) && path.join(root, name.slice(prefix.length - 1).replace(/\/$/, '/index.html'));
    if (!file || !file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/html' });
      response.end('<!doctype html><title>Not found</title><p>Not found.</p>\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
      ...(noStore ? { 'Cache-Control': 'no-store' } : {}) });
    if (inject && path.basename(file) === 'index.html') {
      response.end(fs.readFileSync(file, 'utf8').replace('<head>', '<head>' + inject));
      return;
    }
    fs.createReadStream(file).pipe(response);
  });
  const listen = (port) => new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => { server.off('error', reject); resolve(server.address().port); });
  });
  const stop = () => new Promise((done) => { server.close(done); server.closeAllConnections(); });
  return listen(0).then((port) => Object.assign(served, {
    url: `http://127.0.0.1:${port}${prefix}`, port, stop, close: stop, start: () => listen(port),
  }));
}

// Debian's chromium, headless, with a fresh profile and nothing reaching out to the network.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tangleway-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio'],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The game's 320 x 240 screen as RGBA bytes (sent over as base64, many times quicker than an
// array of numbers).
async function readScreen(page) {
  const base64 = await page.evaluate(() => {
    const bytes = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 240).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return new Uint8Array(Buffer.from(base64, 'base64'));
}

// The game's screen saved as a PNG file.
async function saveScreen(page, file) {
  const url = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
}

// The interval of a loop that polls for a condition with a deadline.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for the page's service worker (registered a second after the game starts) to be active:
// its install done, every file of the build fetched and checked against its hash, and its
// activation over. Resolves to its state ('activated', or what it was after 15 s).
function serviceWorkerActive(page) {
  return page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready.then(({ active }) => active.state === 'activated' ? active.state :
      new Promise((resolve) => active.addEventListener('statechange', () => resolve(active.state)))),
    new Promise((resolve) => setTimeout(() => resolve('not active after 15 s'), 15000))]));
}

module.exports = { Packages, requirePackage, serve, launch, readScreen, saveScreen, sleep, serviceWorkerActive };
