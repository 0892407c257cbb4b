// The browser build as an app, in headless Chromium: the site served under a sub-path with
// Cache-Control: no-store, as a game host serves it, so that only the service worker can keep it.
// The manifest parses without errors and Chromium finds the site installable; the icons are the
// sizes the manifest says, black to the edges, the maskable one's maze inside the circle every mask
// leaves; a second visit is controlled by the service worker and served by it alone; while the
// browser refuses to store anything for the site (DevTools' Storage.overrideQuotaForOrigin, a quota
// of 1 KiB), a first visit plays and the worker's install keeps nothing, and a visit that finds a
// file lost from the cache is answered with it from the network (checked) though the worker cannot
// keep it, and plays, the file kept again once storing works; with the server stopped a new visit
// shows the desktop's menu and B opens FACILE as on the desktop; a
// rebuilt site at the same address is taken up by a later visit, the old build's cache deleted,
// and every visit in between plays with the files of one build; a build whose files on the
// server differ from those its service worker names is refused.
// Usage: node app.js SITE_FOLDER path/to/desktop_frames
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { requirePackage, serve, launch, serviceWorkerActive } = require('./harness');
const { Second, gameHooks, failures, readPpm, expectDesktopFrame, highlighted, levelOf, until, menuShown, keys } =
  require('./screen');
const { PNG } = requirePackage('pngjs');

const [site, desktopFrames] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tangleway-web-app-'));
failures.folder = work;
const SubPath = '/games/tangleway/';

// A visit in a new tab, its clock fixed and the game's frames counted (gameHooks); resolves once
// the menu shows (its first frame in page.menu), with the responses the page received
// (page.responses: url, whether the service worker gave it) and, with worker, what becomes of the
// site's service worker (page.worker: watchWorker's outcome).
async function visit(browser, url, { worker = false } = {}) {
  const page = await browser.newPage();
  if (worker) page.worker = (await watchWorker(page, url)).outcome;
  await page.setViewport({ width: 800, height: 600 });
  await page.evaluateOnNewDocument(gameHooks, Second);
  page.errors = [];
  page.responses = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('response', (response) => page.responses.push({ url: response.url(), worker: response.fromServiceWorker() }));
  await page.goto(url, { waitUntil: 'load' });
  page.menu = await until(page, 'the menu', menuShown);
  return page;
}

// Which build each of the page's own files came from: the test's rebuilt site marks its
// index.html, page.js and tangleway.js (see rebuild); the first build has no marks.
const buildsOf = (page) => page.evaluate(() => ({
  page: Number((document.querySelector('meta[name="test-build"]') || { content: 1 }).content),
  pageScript: window.testBuildPageScript || 1,
  gameScript: window.testBuildGameScript || 1,
}));

// A new build of the site, as a publisher would put up: the first one's files with a mark in
// each of the page's own, and the service worker's list of files made anew by the build's script.
function rebuild(folder, build = 2) {
  const next = path.join(work, `site-${build}`);
  fs.cpSync(folder, next, { recursive: true });
  const mark = (file, from, to) => {
    const text = fs.readFileSync(path.join(next, file), 'utf8');
    assert.ok(text.includes(from), `${file} has no ${from}`);
    fs.writeFileSync(path.join(next, file), text.replace(from, to));
  };
  mark('index.html', '<head>', `<head><meta name="test-build" content="${build}">`);
  fs.appendFileSync(path.join(next, 'page.js'), `\nwindow.testBuildPageScript = ${build};\n`);
  fs.appendFileSync(path.join(next, 'tangleway.js'), `\nwindow.testBuildGameScript = ${build};\n`);
  execFileSync('python3', [path.join(__dirname, '..', '..', 'scripts', 'lib', 'web-offline.py'), next]);
  return next;
}

// The cache name's build part a site's sw.js was given.
const versionOf = (folder) => fs.readFileSync(path.join(folder, 'sw.js'), 'utf8').match(/^const Build = \{"version":"(\w+)"/m)[1];

// The page plays: Down moves the menu's highlight, Up brings it back.
async function expectPlays(what, page) {
  await keys(page, ['ArrowDown']);
  await until(page, `${what}: Down on the menu`, (i) => highlighted(i) === 1);
  await keys(page, ['ArrowUp']);
  await until(page, `${what}: Up on the menu`, (i) => highlighted(i) === 0);
  assert.deepEqual(page.errors, [], `${what}: errors in the page`);
}

// The service worker's state as the page sees it: whether it controls the page, its
// registration's active and waiting workers' scripts, and the caches on the origin.
const workerOf = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return { controlled: !!navigator.serviceWorker.controller, scope: registration && registration.scope,
    active: registration && registration.active && registration.active.state, waiting: !!(registration && registration.waiting),
    caches: await caches.keys() };
});

// Watches, from before the page loads, what becomes of the first version of the site's service
// worker the browser starts for it (DevTools' ServiceWorker domain): resolves once watching to
// { outcome }, which resolves to 'activated', or 'redundant' for an install that failed; to
// something else after 20 s.
async function watchWorker(page, url) {
  const cdp = await page.createCDPSession();
  const outcome = new Promise((resolve) => {
    const timer = setTimeout(() => resolve('neither activated nor redundant after 20 s'), 20000);
    cdp.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
      const version = versions.find((v) => v.scriptURL === url + 'sw.js' && ['activated', 'redundant'].includes(v.status));
      if (version) {
        clearTimeout(timer);
        resolve(version.status);
      }
    });
  });
  await cdp.send('ServiceWorker.enable');
  return { outcome: outcome.finally(() => cdp.detach().catch(() => {})) };
}

// The browser's storage for the origin: refused beyond a quota of 1 KiB (less than the build's
// files take, so that storing anything more fails as a full disk makes it fail) or, with refuse
// false, as the browser has it.
function refuseStorage(cdp, origin, refuse) {
  return cdp.send('Storage.overrideQuotaForOrigin', refuse ? { origin, quotaSize: 1024 } : { origin });
}

// Whether the site's cache (its only one) holds the file.
const cacheHolds = (page, file) => page.evaluate(async (file) => {
  const names = await caches.keys();
  return names.length === 1 && !!(await (await caches.open(names[0])).match(new URL(file, location.href).href));
}, file);

// Waits until the site's registration has no waiting worker and its active one is activated (a
// new build takes over once no page of the old one is open), seen from a page of the origin
// outside the site's scope (which no worker controls); resolves to 'activated' or what kept it.
async function tookOver(browser, server, scope) {
  const outside = await browser.newPage();
  try {
    await outside.goto(`http://127.0.0.1:${server.port}/`);
    return await outside.evaluate(async (scope) => {
      const registration = await navigator.serviceWorker.getRegistration(scope);
      const end = performance.now() + 15000;
      while (registration.waiting || !registration.active || registration.active.state !== 'activated') {
        if (performance.now() > end) return `not taken over after 15 s (waiting: ${!!registration.waiting})`;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return 'activated';
    }, scope);
  } finally {
    await outside.close();
  }
}

// The manifest as Chromium reads it, its installability, and the icons it and the page name.
async function expectInstallable(page, url) {
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.equal(manifest.url, url + 'manifest.webmanifest', 'the manifest linked');
  assert.deepEqual(manifest.errors, [], `the manifest's errors: ${JSON.stringify(manifest.errors)}`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], `Chromium finds the site not installable: ${JSON.stringify(installabilityErrors)}`);
  await cdp.detach();
  const data = JSON.parse(manifest.data);
  assert.equal(data.name, 'TANGLEWAY');
  assert.equal(data.short_name, 'TANGLEWAY');
  assert.equal(new URL(data.start_url, manifest.url).href, url, 'start_url is not the site');
  assert.equal(new URL(data.scope, manifest.url).href, url, 'scope is not the site');
  assert.equal(data.display, 'fullscreen');
  assert.deepEqual(data.display_override, ['fullscreen', 'standalone']);
  assert.equal(data.orientation, 'landscape');
  assert.equal(data.background_color, '#000000');
  assert.equal(data.theme_color, '#000000');

  const linked = await page.evaluate(() => ['icon', 'apple-touch-icon'].map((rel) => document.querySelector(`link[rel="${rel}"]`).href));
  const icons = [...data.icons.map((icon) => ({ href: new URL(icon.src, manifest.url).href, size: Number(icon.sizes.split('x')[0]),
    maskable: icon.purpose === 'maskable' })), { href: linked[0], size: 32 }, { href: linked[1], size: 180 }];
  assert.deepEqual(data.icons.filter((icon) => icon.purpose !== 'maskable').map((icon) => icon.sizes), ['192x192', '512x512']);
  assert.ok(icons.some((icon) => icon.maskable), 'no maskable icon');
  for (const icon of icons) {
    const response = await fetch(icon.href);
    assert.equal(response.status, 200, `${icon.href}: HTTP ${response.status}`);
    const png = PNG.sync.read(Buffer.from(await response.arrayBuffer()));
    assert.deepEqual([png.width, png.height], [icon.size, icon.size], `${icon.href} is ${png.width} x ${png.height}`);
    let lit = 0, outside = 0;
    const centre = (icon.size - 1) / 2;
    for (let y = 0; y < png.height; y++) for (let x = 0; x < png.width; x++) {
      const at = (y * png.width + x) * 4;
      assert.equal(png.data[at + 3], 255, `${icon.href} is not opaque at (${x}, ${y})`);
      if (png.data[at] + png.data[at + 1] + png.data[at + 2] === 0) continue;
      lit++;
      if (Math.hypot(x - centre, y - centre) > 0.4 * icon.size) outside++;
    }
    assert.ok(lit > icon.size * icon.size / 10, `${icon.href} shows no maze`);
    if (icon.maskable) assert.equal(outside, 0, `${icon.href}: ${outside} lit pixels outside the circle every mask leaves`);
  }
  return icons.length;
}

(async () => {
  execFileSync(desktopFrames, [String(Second), work]);
  const desktop = { menu: readPpm(path.join(work, 'menu.ppm')), facile: readPpm(path.join(work, 'facile.ppm')) };
  const server = await serve(site, { prefix: SubPath });
  const url = server.url;
  const browser = await launch();
  const origin = new URL(url).origin;
  try {
    // A first visit while the browser refuses to store the site: it plays from the network, and
    // the service worker's install fails, keeping nothing (no part of a build that a later visit
    // could take for the whole).
    const storage = await (await browser.newPage()).createCDPSession(); // a blank tab's DevTools session
    await refuseStorage(storage, origin, true);
    let page = await visit(browser, url, { worker: true });
    assert.equal(await page.worker, 'redundant', 'the service worker while storing fails');
    await expectPlays('the visit while storing fails', page);
    assert.deepEqual(await page.evaluate(() => caches.keys()), [], 'caches left by an install that could not store the build');
    await page.close();
    await refuseStorage(storage, origin, false);
    console.log('web_app: while the browser refuses storage, the first visit plays from the network and nothing is kept');

    // The first visit with storage: from the network; the service worker is installed and keeps the build.
    page = await visit(browser, url);
    assert.equal(await serviceWorkerActive(page), 'activated', 'the service worker after the first visit');
    const first = await workerOf(page);
    assert.equal(first.scope, url, 'the service worker\'s scope');
    assert.equal(first.caches.length, 1, `caches after the first visit: ${first.caches}`);
    const iconCount = await expectInstallable(page, url);
    assert.deepEqual(server.requests.filter((name) => !name.startsWith(SubPath)), [], 'requests outside the site\'s sub-path');
    await page.close();
    console.log(`web_app: the manifest without errors, installable, ${iconCount} icons of their sizes, the service worker active`);

    // The second visit: every file from the service worker, nothing of the build from the server
    // (the browser asks for sw.js itself only, to look for a new build).
    server.requests.length = 0;
    page = await visit(browser, url);
    assert.ok((await workerOf(page)).controlled, 'the second visit is not controlled by the service worker');
    const fromNetwork = page.responses.filter((response) => !response.worker).map((response) => response.url);
    assert.deepEqual(fromNetwork, [], 'files of the second visit not from the service worker');
    assert.deepEqual(server.requests.filter((name) => name !== SubPath + 'sw.js'), [], 'the second visit asked the server for files');
    await expectPlays('the second visit', page);
    // The cache loses the game's code, as storage under pressure may lose a file.
    assert.ok(await page.evaluate(async () => (await caches.open((await caches.keys())[0])).delete(new URL('tangleway.wasm', location.href).href)),
      'tangleway.wasm was not in the cache');
    await page.close();

    // A visit while the browser refuses to store: the service worker fetches the lost file from the
    // server, checked, cannot keep it, and answers with it all the same: the game loads and plays.
    await refuseStorage(storage, origin, true);
    server.requests.length = 0;
    page = await visit(browser, url);
    assert.deepEqual(server.requests.filter((name) => name !== SubPath + 'sw.js'), [SubPath + 'tangleway.wasm'],
      'the visit with a file lost from the cache asked the server for');
    assert.ok(page.responses.some((response) => response.url === url + 'tangleway.wasm' && response.worker),
      'tangleway.wasm did not come through the service worker');
    await expectPlays('the visit that could not store the lost file', page);
    assert.equal(await cacheHolds(page, 'tangleway.wasm'), false, 'the cache took tangleway.wasm while storage was refused');
    await page.close();
    // Storage back: the next visit keeps the file again (the build whole, as the visit offline shows).
    await refuseStorage(storage, origin, false);
    page = await visit(browser, url);
    await expectPlays('the visit with storage back', page);
    assert.ok(await page.waitForFunction(async () => {
      const names = await caches.keys();
      return !!(await (await caches.open(names[0])).match(new URL('tangleway.wasm', location.href).href));
    }, { timeout: 5000 }).catch(() => false), 'tangleway.wasm was not kept again once storage was back');
    await page.close();
    console.log('web_app: a file lost from the cache while storing fails: fetched, checked and answered, the game plays; kept again once storing works');

    // Offline: the server gone, a new visit shows the menu and plays FACILE as the desktop does.
    await server.stop();
    page = await visit(browser, url);
    expectDesktopFrame('offline menu', page.menu, desktop.menu, [[78, 240]]);
    await keys(page, ['z']);
    const facile = await until(page, "offline, FACILE's maze", (img) => levelOf(img) === 0);
    expectDesktopFrame('offline FACILE', facile, desktop.facile, [[0, 14], [222, 240]]);
    assert.deepEqual(page.errors, [], 'offline: errors in the page');
    await page.close();
    console.log('web_app: the second visit served by the service worker alone; offline, the menu and FACILE as on the desktop');

    // A new build at the same address: the next visit goes on with the old build, whole, while the
    // new one installs beside it; once no page of the old build is open the new one takes over, and
    // the visit after that plays the new one, whole, the old build's cache gone.
    server.folder = rebuild(site);
    await server.start();
    page = await visit(browser, url);
    assert.deepEqual(await buildsOf(page), { page: 1, pageScript: 1, gameScript: 1 }, 'the visit after the rebuild went up');
    await expectPlays('the visit after the rebuild (build 1)', page);
    // The browser looks for a new service worker with each visit; it installs beside this page.
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, { timeout: 15000 })
      .catch(() => assert.fail('the visit after the rebuild: the new build was never installed'));
    await page.close();
    const takeover = await tookOver(browser, server, url);
    assert.equal(takeover, 'activated', 'the new build once no page of the old one was open');
    page = await visit(browser, url);
    assert.deepEqual(await buildsOf(page), { page: 2, pageScript: 2, gameScript: 2 }, 'the visit after the new build took over');
    await expectPlays('the visit after the new build took over (build 2)', page);
    const state = await workerOf(page);
    assert.ok(state.controlled, 'the new build is not controlled by the service worker');
    assert.equal(state.caches.length, 1, `the old build's cache is left: ${state.caches}`);
    await page.close();
    console.log('web_app: a rebuilt site taken up: the visit after the rebuild played the old build, the one after the new ' +
      'build took over the new one, each of one build; the old cache deleted');

    // A third build whose page.js on the server is not the one its sw.js names (a site copied up
    // half way, or rewritten by the host): its service worker fails to install and keeps nothing,
    // and visits stay on the second build, whole.
    const second = versionOf(server.folder);
    const third = rebuild(site, 3);
    fs.appendFileSync(path.join(third, 'page.js'), '// changed after the build\n');
    server.folder = third;
    page = await visit(browser, url);
    assert.deepEqual(await buildsOf(page), { page: 2, pageScript: 2, gameScript: 2 }, 'the visit after a broken build went up');
    await expectPlays('the visit after a broken build went up', page);
    const after = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const end = performance.now() + 15000;
      while (registration.installing) {
        if (performance.now() > end) return 'still installing after 15 s';
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return { waiting: !!registration.waiting, active: registration.active.state, caches: await caches.keys() };
    });
    assert.deepEqual(after, { waiting: false, active: 'activated', caches: [`tangleway ${url} ${second}`] },
      'the broken build\'s service worker was installed or kept files');
    await page.close();
    page = await visit(browser, url);
    assert.equal((await buildsOf(page)).page, 2, 'a later visit left the second build');
    await page.close();
    console.log('web_app: a build whose files on the server are not its own is refused: nothing kept, visits stay on the build before');
  } finally {
    await browser.close();
    await server.close();
  }
  fs.rmSync(work, { recursive: true, force: true });
  console.log('web_app: passed');
})().catch((error) => {
  console.error(`web_app: ${error.stack || error}`);
  process.exit(1);
});
