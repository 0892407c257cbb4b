// The browser build as a player meets it, in headless Chromium: the menu and FACILE's maze for a
// fixed second against the desktop's frames, FACILE played to the end with keys, the licences the
// footer links, keys answered as quickly after mouse movement over the game and keys it does not
// use, the menu and a level through an emulated standard gamepad (plugged in late, short taps,
// unplugged mid-game) and through pads without the standard mapping, the touch controls on an
// emulated phone (a direction held while B is tapped; a pinch or a double tap on them zooms
// nothing), the page back from the back/forward cache (no unload listener), EXIT with "Play
// again", the legend of the controls (keys on a desktop, the pad's buttons while one is connected,
// how a pad without the standard mapping is read, none beside touch controls), the screen on desktops and phones at
// the common pixel densities: every game pixel a whole square of device pixels, as large as fits,
// the legend clear of it; and the game in a cross-origin iframe (iframe.js).
// Usage: node e2e.js SITE_FOLDER path/to/desktop_frames path/to/maze_route [timed|untimed]
//   timed: only the runs that time the game's answers or tap for less than one of its passes (stray
//   input, gamepads), which e2e.sh runs with nothing else beside them; untimed: all the others;
//   neither: all.
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { requirePackage, serve, launch, readScreen, saveScreen } = require('./harness');
const { Second, gameHooks, failures, EntryRows, readPpm, textBoxes, expectDesktopFrame, highlighted, player,
  levelOf, settled, until, menuShown, keys, expectCrisp } = require('./screen');
const { iframeGame } = require('./iframe');
const { PNG } = requirePackage('pngjs');
const { KnownDevices } = requirePackage('puppeteer-core');

const [site, desktopFrames, mazeRoute, part = 'all'] = process.argv.slice(2);
if (!['timed', 'untimed', 'all'].includes(part)) throw new Error(`e2e.js: no part '${part}' (timed or untimed)`);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tangleway-web-e2e-'));
failures.folder = work;
const FacileBoard = [121, 81, 6, 11, 11]; // x, y, square size, columns, rows
const SquareStep = 7; // the player's move in screen pixels: a square and its gap

// The site in a new tab (or loaded anew in tab, one this made before), its clock reading the fixed
// second and its game's frames counted (gameHooks), with the console's lines collected in
// page.lines; before, a function and its arguments, runs in the page before the page's own
// scripts. Resolves once the menu shows, its first frame in page.menu.
async function openGame(browser, url, { device, viewport, before, tab } = {}) {
  const page = tab || await browser.newPage();
  if (device) await page.emulate(device);
  else await page.setViewport(viewport || { width: 800, height: 600 });
  if (!tab) {
    await page.evaluateOnNewDocument(gameHooks, Second);
    if (before) await page.evaluateOnNewDocument(...before);
    page.on('console', (message) => page.lines.push(message.text()));
    page.on('pageerror', (error) => page.errors.push(error.message));
  }
  page.lines = [];
  page.errors = [];
  await page.goto(url, { waitUntil: 'load' });
  page.menu = await until(page, 'the menu', menuShown);
  return page;
}

async function routeFrom(page, mode) {
  const file = path.join(work, `route-${mode}.png`);
  await saveScreen(page, file);
  const out = execFileSync(mazeRoute, [file, ...FacileBoard.map(String), mode], { encoding: 'utf8' });
  return out.trim().split(/\s+/).filter(Boolean).map((key) => `Arrow${key}`);
}

// --- The checks ---------------------------------------------------------------------------------

// The controls' legend as the page shows it: its text, whether it can be seen, its box and the
// canvas' box (CSS pixels).
async function legendOf(page) {
  return page.evaluate(() => {
    const legend = document.getElementById('legend');
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const shown = !legend.hidden && getComputedStyle(legend).visibility === 'visible' && legend.getBoundingClientRect().width > 0;
    return { shown, text: legend.innerText.replace(/\s+/g, ' '), box: box(legend), canvas: box(document.getElementById('canvas')),
      viewport: { width: innerWidth, height: innerHeight } };
  });
}

// Expects the legend, where it shows, to cover no part of the game and to stay on the screen.
function expectLegendBeside(what, legend) {
  if (!legend.shown) return;
  const { box, canvas, viewport } = legend;
  assert.ok(box.right <= canvas.left + 0.5 || box.left >= canvas.right - 0.5 || box.bottom <= canvas.top + 0.5 || box.top >= canvas.bottom - 0.5,
    `${what}: the legend ${JSON.stringify(box)} covers the game ${JSON.stringify(canvas)}`);
  assert.ok(box.left >= -0.5 && box.top >= -0.5 && box.right <= viewport.width + 0.5 && box.bottom <= viewport.height + 0.5,
    `${what}: the legend ${JSON.stringify(box)} is off the screen`);
}

// The keys a player needs, as the legend must name them on a device without touch controls: every
// key of the game's key map (tools/keys writes them in; keymap_docs_test checks the template).
const LegendKeys = [/←↑→↓ move/, /Z, B or Space is B/, /Return or keypad Enter is START/,
  /Escape, Backspace or Right Shift is SELECT/, /Fullscreen below/];
const LegendPad = /Gamepad: D-pad or stick move.*A or B is B, Start is START, Back is SELECT/;
const LegendPlainPad = /Gamepad without a standard mapping, read plainly: stick or hat move.*button 1 or 2 is B, 10 is START, 9 is SELECT/;

// The footer, shown once the game runs, links the game's licence (the repository's LICENSE), the
// font's and emscripten's (the copyright file of the emscripten that built the site), and every
// link resolves.
async function expectLicences(page) {
  await page.waitForSelector('#credit:not([hidden])', { timeout: 5000 });
  const links = await page.$$eval('#credit a', (anchors) => anchors.map((a) => ({ text: a.textContent, href: a.href })));
  assert.deepEqual(links.map((link) => link.text), ['TANGLEWAY', 'font', 'emscripten'], 'the footer\'s licence links');
  const bodies = [];
  for (const link of links) {
    const response = await fetch(link.href);
    assert.equal(response.status, 200, `${link.href}: HTTP ${response.status}`);
    bodies.push(await response.text());
    assert.ok(bodies[bodies.length - 1].length > 500, `${link.href} is nearly empty`);
  }
  assert.equal(bodies[0], fs.readFileSync(path.join(__dirname, '..', '..', 'LICENSE'), 'utf8'),
    "the game's licence in the site is not the repository's LICENSE");
  assert.match(bodies[1], /proggy-tiny[^]*License: MIT/, "the font's licence");
  assert.equal(bodies[2], fs.readFileSync('/usr/share/doc/emscripten/copyright', 'utf8'),
    "emscripten's licence in the site is not Debian's copyright file of emscripten");
}

async function keyboardGame(browser, url, desktop) {
  const page = await openGame(browser, url);
  assert.equal(await page.title(), 'TANGLEWAY');
  assert.equal(await page.$$eval('.touch', (areas) => areas.filter((a) => !a.hidden).length), 0,
    'touch controls show on a device without touch');
  // The page is not scrolled by the game's keys, and takes them without a click.
  expectDesktopFrame('menu', page.menu, desktop.menu, [[78, 240]]);
  await expectLicences(page);
  // Beside the game, in the page's own text, which keys play.
  const legend = await legendOf(page);
  assert.ok(legend.shown, 'no legend of the controls on a desktop');
  for (const key of LegendKeys) assert.match(legend.text, key, `the legend does not say ${key}: ${legend.text}`);
  assert.doesNotMatch(legend.text, /Gamepad/, `the legend names a gamepad while none is connected: ${legend.text}`);
  expectLegendBeside('desktop legend', legend);

  await keys(page, ['z']);
  let img = await until(page, "FACILE's maze", (i) => levelOf(i) === 0);
  expectDesktopFrame('FACILE', img, desktop.facile, [[0, 14], [222, 240]]);

  // FACILE to the end: every item, then the exit once it opens; each route's taps sent at once.
  const items = await routeFrom(page, 'items');
  const end = routeEnd(player(img), items);
  await keys(page, items);
  img = await settled(page, 'the route to the items');
  assert.deepEqual(player(img), end, 'the route to the items did not end where it leads');
  assert.ok(textBoxes(img, 222, 240).some((b) => b.x0 <= 7), 'the prompt PRESS [SELECT] TO QUIT is missing');
  await keys(page, await routeFrom(page, 'exit'));
  img = await settled(page, 'the route to the exit');
  const bottom = textBoxes(img, 222, 240);
  assert.ok(bottom.length > 0 && bottom[0].x0 >= 69 && bottom[0].x0 <= 72,
    `the completion line does not start at x 70: ${JSON.stringify(bottom[0])}`);
  assert.equal(await page.evaluate(() => window.scrollX + window.scrollY), 0, 'the keys scrolled the page');

  // START back to the menu, up from FACILE to EXIT, B: the game ends as on the desktop.
  await keys(page, ['Enter']);
  img = await until(page, 'the menu after START', (i) => menuShown(i) && highlighted(i) === 0);
  await keys(page, ['ArrowUp']);
  await until(page, 'EXIT highlighted', (i) => highlighted(i) === 7);
  await keys(page, ['z']);
  await page.waitForSelector('#ended:not([hidden])', { timeout: 5000 });
  const trace = page.lines.filter((line) => /^C\w+ \w+$/.test(line));
  assert.deepEqual(trace, ['CGameEngine Init', 'CMenuState Cleanup', 'CMenuState Cleanup', 'CGameEngine Cleanup'],
    `the console's trace was ${JSON.stringify(page.lines)}`);
  assert.match(await page.$eval('#ended', (e) => e.textContent), /game has ended/);

  // Play again: a new game from its menu.
  page.lines = [];
  await page.click('#again');
  await page.waitForFunction(() => document.readyState === 'complete' && document.getElementById('ended').hidden);
  await until(page, 'the menu of the new game', (i) => menuShown(i) && highlighted(i) === 0);
  assert.ok(page.lines.includes('CGameEngine Init'), 'Play again did not start a new game');
  await keys(page, ['ArrowDown']);
  await until(page, 'the new game taking keys', (i) => highlighted(i) === 1);
  assert.deepEqual(page.errors, [], 'errors in the page');
  await page.close();
  console.log('web_e2e: menu and FACILE as on the desktop, licences linked, FACILE completed, EXIT and Play again');
}

// --- The mouse over the game ---------------------------------------------------------------------

// Two seconds or more of real mouse movement over the game (DevTools mouse moves one after the
// other along a loop over the canvas), until at least 100 have reached the canvas; returns how
// many did.
async function brushMouse(page) {
  const box = await (await page.$('#canvas')).boundingBox();
  await page.evaluate(() => {
    window.mouseMoves = 0;
    document.getElementById('canvas').addEventListener('mousemove', () => window.mouseMoves++);
  });
  const cdp = await page.createCDPSession();
  const start = Date.now();
  let arrived = 0;
  for (let i = 0; Date.now() - start < 2000 || arrived < 100; i++) {
    assert.ok(Date.now() - start < 20000, `only ${arrived} mouse moves reached the game in 20 s`);
    const t = i / 20;
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved',
      x: box.x + box.width * (0.5 + 0.45 * Math.cos(t)), y: box.y + box.height * (0.5 + 0.45 * Math.sin(1.3 * t)) });
    if (i % 10 === 9) arrived = await page.evaluate(() => window.mouseMoves);
  }
  arrived = await page.evaluate(() => window.mouseMoves);
  await cdp.detach();
  return arrived;
}

// Watches the game's frames from the page's next keydown on: resolves (page.evaluate(() =>
// keyAnswer)) with the milliseconds from the moment the page was given that keydown (its first
// listener, before the game's) to the first frame the game draws in which some pixel of the box x,
// y, w, h has a colour between low and high (RGB); Infinity after 5 s. Timed from the keydown's
// arrival, not from when the test sent it, so that a test process or a browser slow to deliver on a
// loaded machine is not counted against the game.
async function watchKeyAnswer(page, [x, y, w, h], low, high) {
  await page.evaluate((x, y, w, h, low, high) => {
    const context = document.getElementById('canvas').getContext('2d');
    const shown = () => {
      const data = context.getImageData(x, y, w, h).data;
      for (let i = 0; i < data.length; i += 4) {
        if ([0, 1, 2].every((c) => data[i + c] >= low[c] && data[i + c] <= high[c])) return true;
      }
      return false;
    };
    window.keyAnswer = new Promise((resolve) => {
      window.addEventListener('keydown', () => {
        const delivered = performance.now();
        const done = (ms) => { window.testGame.watchers.delete(watch); clearTimeout(timer); resolve(ms); };
        const watch = () => { if (shown()) done(performance.now() - delivered); };
        const timer = setTimeout(() => done(Infinity), 5000);
        window.testGame.watchers.add(watch);
      }, { capture: true, once: true });
    });
  }, x, y, w, h, low, high);
}
const Gold = [[101, 71, 0], [255, 255, 39]]; // a highlighted menu label
const Red = [[255, 0, 0], [255, 0, 0]]; // the player's square

// The game answers its keys as quickly after the mouse has crossed it, or keys it does not use
// were typed, as before: the menu's highlight moves within 0.3 s of a Down pressed after two
// seconds of mouse movement over the game, and again after 40 such keys; in FACILE an arrow held
// through the movement is let go of when it is released (the marker stands), and a tap back moves
// the marker one square within 0.3 s and no further.
async function strayInputGame(browser, url) {
  const page = await openGame(browser, url);
  assert.equal(highlighted(page.menu), 0, 'the menu does not start on FACILE');
  let moves = 0;
  const stray = [
    ['mouse moves', async () => `${moves = await brushMouse(page)} mouse moves`],
    ['unused keys', async () => {
      const typed = 'qwertyuiopasdfghjklx1234567890cvnm,./;[]';
      for (const key of typed) await page.keyboard.press(key);
      return `${typed.length} keys the game does not use`;
    }],
  ];
  const menuMs = [];
  for (const [entry, [what, disturb]] of stray.entries()) {
    const after = await disturb();
    await watchKeyAnswer(page, [130, EntryRows[entry + 1], 50, 8], ...Gold);
    await keys(page, ['ArrowDown']);
    const ms = await page.evaluate(() => window.keyAnswer);
    assert.ok(ms <= 300, `after ${after} over the menu, Down moved the highlight after ${ms} ms`);
    assert.equal(highlighted(await settled(page, `the menu after ${what} and Down`)), entry + 1,
      `after ${what}, one tap of Down did not move the highlight one entry`);
    menuMs.push(`${Math.round(ms)} ms after ${after}`);
  }

  await keys(page, ['ArrowUp', 'ArrowUp']);
  await until(page, 'FACILE highlighted again', (i) => highlighted(i) === 0);
  await keys(page, ['z']);
  const start = player(await until(page, "FACILE's maze", (i) => levelOf(i) === 0));
  const [direction] = await routeFrom(page, 'items');
  await page.keyboard.down(direction);
  await until(page, `the marker moving with ${direction} held`, (i) => { const p = player(i); return p && p.join() !== start.join(); });
  moves = await brushMouse(page);
  await page.keyboard.up(direction);
  // It stops, and stands for eight of the maze's passes.
  const released = player(await settled(page, `the marker once ${direction} was released`));
  assert.deepEqual(player(await settled(page, `the marker standing after ${direction} was released`, 8)), released,
    `the marker kept moving after ${direction} was released`);
  const back = { ArrowUp: 'ArrowDown', ArrowDown: 'ArrowUp', ArrowLeft: 'ArrowRight', ArrowRight: 'ArrowLeft' }[direction];
  const [dx, dy] = Moves[back.replace('Arrow', '')];
  const next = [released[0] + dx * SquareStep, released[1] + dy * SquareStep];
  await watchKeyAnswer(page, [...next, 1, 1], ...Red);
  await keys(page, [back]);
  const mazeMs = await page.evaluate(() => window.keyAnswer);
  assert.ok(mazeMs <= 300, `after ${direction} held through ${moves} mouse moves and released, ${back} moved the marker after ${mazeMs} ms`);
  assert.deepEqual(player(await settled(page, `the marker after ${back}`)), next, `a tap of ${back} did not move the marker one square`);
  assert.deepEqual(page.errors, [], 'errors in the page');
  await page.close();
  console.log(`web_e2e: stray input: Down on the menu ${menuMs.join(', ')}; ` +
    `in FACILE ${direction} held through ${moves} mouse moves stopped on release, ${back} ${Math.round(mazeMs)} ms later`);
}

// A gamepad plugged in after the page loads (the browser then says so with gamepadconnected, and
// gamepaddisconnected when it is pulled out), as the browser describes it (layout: its id, mapping,
// number of buttons and its axes at rest), whose buttons and axes the test holds and lets go, or
// taps: held for a real 40 ms of the page's time, shorter than any pass of the game. A tap resolves
// once the page has read the pad after letting go, so that nothing the test does next (a read of
// the screen holds the page's main thread for tens of milliseconds on a loaded machine) can hold
// back the page's reading of it and make the game see the tap longer than it was.
function fakeGamepads(layout) {
  const pad = {
    id: layout.id, index: 0, connected: true, mapping: layout.mapping, timestamp: 0,
    axes: layout.axes.slice(),
    buttons: Array.from({ length: layout.buttons }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  const press = (button, down) => {
    pad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
    pad.timestamp = performance.now();
  };
  const move = (axes) => {
    for (const [axis, value] of axes) pad.axes[axis] = value;
    pad.timestamp = performance.now();
  };
  const later = (ms) => new Promise((done) => setTimeout(done, ms));
  let plugged = false;
  let reads = 0;
  const readers = new Set();
  // Resolves once the page has read the pads (navigator.getGamepads) after this moment.
  const read = () => new Promise((resolve, reject) => {
    const seen = reads;
    const check = () => { if (reads > seen) { readers.delete(check); clearTimeout(timer); resolve(); } };
    const timer = setTimeout(() => { readers.delete(check); reject(new Error('the page did not read the gamepad within 2 s')); }, 2000);
    readers.add(check);
  });
  window.testPad = {
    plug(on) {
      plugged = on;
      window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
    },
    set(button, down) { press(button, down); },
    tap(button, ms = 40) {
      press(button, true);
      return later(ms).then(() => { press(button, false); return read(); });
    },
    // Moves the axes ([axis, value] pairs) and lets them go back to rest.
    tapAxes(axes, ms = 40) {
      move(axes);
      return later(ms).then(() => { move(axes.map(([axis]) => [axis, layout.axes[axis]])); return read(); });
    },
    // Sets an axis to each value in turn, each once the page has read the one before.
    async sweep(axis, values) {
      for (const value of values) {
        move([[axis, value]]);
        await read();
      }
    },
    // Resolves offset ms after a frame of the game (the last one drawn if that moment is still to
    // come, else the next): a tap placed there falls at that moment of the game's pass, as each
    // pass takes its input right after its frame.
    async at(offset) {
      const game = window.testGame;
      if (performance.now() > game.drawnAt + offset) {
        const seen = game.frames;
        if ((await game.next(seen, 2000)) === seen) throw new Error('the game drew no frame in 2 s');
      }
      await later(game.drawnAt + offset - performance.now());
    },
  };
  navigator.getGamepads = () => {
    reads++;
    for (const check of [...readers]) check();
    return [plugged ? pad : null, null, null, null];
  };
}
const StandardPad = { id: 'Test pad (STANDARD GAMEPAD)', mapping: 'standard', buttons: 17, axes: [0, 0, 0, 0] };

const DPad = { Up: 12, Down: 13, Left: 14, Right: 15 };
const Moves = { Up: [0, -1], Down: [0, 1], Left: [-1, 0], Right: [1, 0] };

// Where a route (arrow key names) walked from the player's place at leads.
function routeEnd(at, route) {
  return route.reduce(([x, y], key) => {
    const [dx, dy] = Moves[key.replace('Arrow', '')];
    return [x + dx * SquareStep, y + dy * SquareStep];
  }, at);
}

// Walks the route (arrow key names) in a maze a tap each square, tap(direction, offset) tapping Up,
// Down, Left or Right offset ms after one of the game's frames (varied, so that the taps fall at
// different moments of the maze's 55 ms pass) and resolving once the tap is over: each tap must move
// the player one square, and the player must stand after the last.
async function walkTaps(page, route, tap) {
  let at = player(await readScreen(page));
  for (const [step, key] of route.entries()) {
    const next = routeEnd(at, [key]);
    await tap(key.replace('Arrow', ''), 5 + 17 * (step % 3));
    await until(page, `tap ${step + 1} (${key}) moving the player one square`, (i) => {
      const now = player(i);
      return now && now.join() === next.join();
    });
    at = next;
  }
  assert.deepEqual(player(await settled(page, 'the player after the last tap', 3)), at, 'the player moved on after the last tap');
}

async function gamepadGame(browser, url) {
  const page = await openGame(browser, url, { before: [fakeGamepads, StandardPad] });
  const pad = (code, arg) => page.evaluate(code, arg);
  const tapAt = (button, offset) => pad(([b, o]) => window.testPad.at(o).then(() => window.testPad.tap(b)), [button, offset]);
  await pad(() => window.testPad.plug(true));
  const legend = await legendOf(page);
  assert.match(legend.text, LegendPad, `the legend does not give the gamepad's buttons: ${legend.text}`);
  assert.doesNotMatch(legend.text, LegendPlainPad, `the legend reads a standard gamepad plainly: ${legend.text}`);
  expectLegendBeside('legend with a gamepad', legend);

  // Every tap of 40 ms moves the highlight one entry, however the tap falls in the menu's 125 ms
  // pass (from 5 to 101 ms after one of its frames): down through all eight entries and round
  // twice, then the stick down and up once each.
  for (let tap = 1; tap <= 16; tap++) {
    await tapAt(13, 5 + 24 * (tap % 5));
    await until(page, `d-pad tap ${tap} on the menu`, (i) => highlighted(i) === tap % 8);
  }
  await pad(() => window.testPad.tapAxes([[1, 1]]));
  await until(page, 'a tap of the stick down on the menu', (i) => highlighted(i) === 1);
  await pad(() => window.testPad.tapAxes([[1, -1]]));
  await until(page, 'a tap of the stick up on the menu', (i) => highlighted(i) === 0);
  assert.equal(highlighted(await settled(page, 'the menu after the taps')), 0, 'the highlight moved on by itself');
  await pad(() => window.testPad.tap(0));
  await until(page, 'FACILE from button 0', (i) => levelOf(i) === 0);

  // In the maze each tap moves the player one square along the open way to the items.
  const route = await routeFrom(page, 'items');
  assert.ok(route.length > 8, `the route to FACILE's items is only ${route.length} squares`);
  await walkTaps(page, route.slice(0, 8), (direction, offset) => tapAt(DPad[direction], offset));

  // A direction held keeps the player going (the way the route goes on); unplugged mid-move, the
  // player stops and the game plays on.
  const way = route[8].replace('Arrow', '');
  const start = player(await readScreen(page));
  await pad((b) => window.testPad.set(b, true), DPad[way]);
  await until(page, `the player moving with ${way} held on the d-pad`, (i) => { const p = player(i); return p && p.join() !== start.join(); });
  await pad(() => window.testPad.plug(false));
  const stopped = player(await settled(page, 'the player once the gamepad was unplugged'));
  assert.doesNotMatch((await legendOf(page)).text, /Gamepad/, 'the legend still names the gamepad once it is gone');
  assert.deepEqual(player(await settled(page, 'the player standing once the gamepad was unplugged', 8)), stopped,
    'the player kept moving after the gamepad was unplugged');

  // Plugged in again, its directions let go: Back/Select (button 8) abandons the maze.
  await pad(() => { for (const b of [12, 13, 14, 15]) window.testPad.set(b, false); window.testPad.plug(true); });
  await pad(() => window.testPad.tap(8));
  await until(page, 'the menu after SELECT on the gamepad', (i) => menuShown(i) && highlighted(i) === 0);
  // Button 1 is B as well: one step down, and it starts YIELDING.
  await pad(() => window.testPad.tap(13));
  await until(page, 'd-pad down again', (i) => highlighted(i) === 1);
  await pad(() => window.testPad.tap(1));
  await until(page, 'YIELDING from button 1', (i) => levelOf(i) === 1);
  assert.deepEqual(page.errors, [], 'errors in the page');
  await page.close();
  console.log('web_e2e: a gamepad plugged in late: 16 of 16 taps of 40 ms moved the menu, each maze tap one square, unplugging let go');
}

// Gamepads the browser reports without the standard mapping, as many generic USB pads are, read
// plainly: the stick (axes 0 and 1) and a hat move, buttons 0 or 1 are B, 8 SELECT, 9 START. Each
// fake pad has axes resting away from the centre, which must hold nothing: the hat as Chromium
// gives it on Linux (its own two axes, last, resting at 0 and exactly -1 or 1 when pressed) after a
// trigger resting at -1; a Linux pad without a hat whose last axis is a trigger, pulled and let go;
// and the hat as Chromium gives it on Windows and macOS (one axis, above 1 at rest, -1 up,
// stepping by 2/7 clockwise).
const PlainPads = [
  { what: 'a hat on Linux', b: 0, end: 'START',
    axes: [0, 0, -1, 0, 0, 0, 0], // x, y, a trigger, the right stick's x and y, the hat's x and y
    move: { Up: [[6, -1]], Down: [[6, 1]], Left: [[5, -1]], Right: [[5, 1]] } },
  { what: 'triggers and no hat on Linux', b: 1, end: 'SELECT',
    axes: [0, 0, -1, 0, 0, -1], // x, y, left trigger, the right stick's x and y, right trigger
    pull: [5, [-0.6, 0, 0.5, 1, 0.2, -1]],
    move: { Up: [[1, -1]], Down: [[1, 1]], Left: [[0, -1]], Right: [[0, 1]] } },
  { what: 'a hat on Windows and macOS', b: 1, end: 'SELECT',
    axes: [0, 0, 0, 0, 0, 0, 0, 0, 0, 9 / 7],
    move: { Up: [[9, -1]], Right: [[9, -3 / 7]], Down: [[9, 1 / 7]], Left: [[9, 5 / 7]] } },
];

async function plainGamepadGames(browser, url) {
  for (const plain of PlainPads) {
    const what = `a pad without the standard mapping, ${plain.what}`;
    const layout = { id: 'USB Gamepad (Vendor: 0079 Product: 0006)', mapping: '', buttons: 12, axes: plain.axes };
    const page = await openGame(browser, url, { before: [fakeGamepads, layout] });
    const pad = (code, arg) => page.evaluate(code, arg);
    const move = (direction, offset = 0) => pad(([axes, o]) => window.testPad.at(o).then(() => window.testPad.tapAxes(axes)),
      [plain.move[direction], offset]);
    await pad(() => window.testPad.plug(true));
    const legend = await legendOf(page);
    assert.ok(legend.shown, `${what}: no legend`);
    assert.match(legend.text, LegendPlainPad, `${what}: the legend does not say how the pad is read: ${legend.text}`);
    assert.doesNotMatch(legend.text, LegendPad, `${what}: the legend gives a standard gamepad's buttons: ${legend.text}`);
    expectLegendBeside(`${what}: legend`, legend);
    if (plain.pull) await pad(([axis, values]) => window.testPad.sweep(axis, values), plain.pull);
    assert.equal(highlighted(await settled(page, `${what}: the menu with the pad at rest`)), 0, `${what}: the pad at rest moved the highlight`);

    // Hat (or stick) and stick move the highlight; B chooses FACILE.
    const menuSteps = [['down', () => move('Down'), 1], ['the stick down', () => pad(() => window.testPad.tapAxes([[1, 1]])), 2],
      ['up', () => move('Up'), 1], ['up', () => move('Up'), 0]];
    for (const [step, tap, entry] of menuSteps) {
      await tap();
      await until(page, `${what}: ${step} on the menu`, (i) => highlighted(i) === entry);
    }
    await pad((b) => window.testPad.tap(b), plain.b);
    await until(page, `${what}: FACILE from button ${plain.b}`, (i) => levelOf(i) === 0);

    if (plain.end === 'START') {
      // FACILE to the end; START (9) back to the menu.
      await walkTaps(page, await routeFrom(page, 'items'), move);
      await walkTaps(page, await routeFrom(page, 'exit'), move);
      await until(page, `${what}: the completion line`, (i) => textBoxes(i, 222, 240).some((b) => b.x0 >= 69 && b.x0 <= 72));
      await pad(() => window.testPad.tap(9));
    } else {
      // A few squares; SELECT (8) abandons the maze.
      await walkTaps(page, (await routeFrom(page, 'items')).slice(0, 6), move);
      await pad(() => window.testPad.tap(8));
    }
    await until(page, `${what}: the menu after ${plain.end}`, (i) => menuShown(i) && highlighted(i) === 0);
    await pad(() => window.testPad.plug(false));
    await page.waitForFunction(() => !/Gamepad/.test(document.getElementById('legend').innerText), { timeout: 2000 })
      .catch(() => assert.fail(`${what}: the legend still names the pad once it is gone`));
    assert.deepEqual(page.errors, [], `${what}: errors in the page`);
    await page.close();
    console.log(`web_e2e: ${what}: named in the legend, nothing held at rest, moved the menu, button ${plain.b} chose FACILE, ` +
      `${plain.end === 'START' ? 'walked it to the end, START' : 'walked, SELECT'} back to the menu`);
  }
}

async function touchGame(browser, url) {
  const page = await openGame(browser, url, { device: KnownDevices['Pixel 5'] });
  assert.ok(!(await legendOf(page)).shown, 'a legend of keys shows on a phone, beside its touch controls');
  const labels = ['Up', 'Down', 'Left', 'Right', 'B', 'Start', 'Select'];
  const centres = {};
  for (const label of labels) {
    const box = await (await page.$(`[aria-label="${label}"]`)).boundingBox();
    assert.ok(box && box.width >= 44 && box.height >= 40, `the ${label} control is missing or too small: ${JSON.stringify(box)}`);
    centres[label] = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }
  const canvasBox = await (await page.$('#canvas')).boundingBox();
  for (const label of labels) {
    const c = centres[label];
    assert.ok(!(c.x > canvasBox.x && c.x < canvasBox.x + canvasBox.width && c.y > canvasBox.y && c.y < canvasBox.y + canvasBox.height),
      `the ${label} control covers the game`);
  }
  const cdp = await page.createCDPSession();
  const touches = {};
  const touch = async (type, id, label) => {
    if (type === 'touchEnd') delete touches[id];
    else touches[id] = { ...centres[label], id, radiusX: 5, radiusY: 5, force: 1 };
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: Object.values(touches) });
  };

  // Holding Down moves the highlight on; B tapped with a second finger while Down is still held
  // starts the level highlighted then.
  await touch('touchStart', 1, 'Down');
  await until(page, 'Down held on the menu', (i) => highlighted(i) > 0);
  await touch('touchStart', 2, 'B');
  await touch('touchEnd', 2);
  const level = await until(page, 'a level from B while Down is held', (i) => !menuShown(i) && levelOf(i) > 0);
  await touch('touchEnd', 1);
  assert.ok(!menuShown(level), 'B tapped while Down was held did not start a level');

  // Select abandons it.
  await touch('touchStart', 3, 'Select');
  await touch('touchEnd', 3);
  await until(page, 'the menu after the Select control', (i) => menuShown(i) && highlighted(i) === 0);

  // Neither a pinch (two fingers spreading from the d-pad's Left and Right) nor a double tap on
  // START zooms the page, which would take the controls off the screen. The same pinch zooms a page
  // of the same viewport without the game's touch-action, so it does reach the browser's gesture
  // handling (and the zoom is applied by the time the last touch is taken).
  await pinch(cdp, centres.Left, centres.Right);
  await doubleTap(cdp, centres.Start);
  assert.equal(await page.evaluate(() => window.visualViewport.scale), 1, 'a pinch or a double tap on the controls zoomed the page');
  assert.deepEqual(page.errors, [], 'errors in the page');
  await page.close();
  const plain = await browser.newPage();
  await plain.emulate(KnownDevices['Pixel 5']);
  await plain.setContent('<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1"><p>A page</p>');
  const plainCdp = await plain.createCDPSession();
  await pinch(plainCdp, centres.Left, centres.Right);
  const zoomed = await plain.evaluate(() => window.visualViewport.scale);
  assert.ok(zoomed > 1, `the pinch did not zoom a page without the game's touch-action either (scale ${zoomed})`);
  await plain.close();
  console.log('web_e2e: touch controls labelled and held, multi-touch B while Down is held, Select; ' +
    `a pinch and a double tap on them left the page's scale at 1 (the pinch zooms a plain page to ${zoomed.toFixed(2)})`);
}

// Touches given to the page through DevTools as a touch screen's (the browser's own gesture
// handling sees them): two fingers set on a and b spreading 80 CSS pixels each way along the
// line between them, and two taps in a row at a point.
async function pinch(cdp, a, b) {
  const fingers = (type, points) => cdp.send('Input.dispatchTouchEvent', { type,
    touchPoints: points.map(({ x, y }, id) => ({ x, y, id, radiusX: 5, radiusY: 5, force: 1 })) });
  const [dx, dy] = [b.x - a.x, b.y - a.y].map((d) => d / Math.hypot(b.x - a.x, b.y - a.y));
  await fingers('touchStart', [a, b]);
  for (let step = 1; step <= 10; step++) {
    await fingers('touchMove', [{ x: a.x - dx * 8 * step, y: a.y - dy * 8 * step }, { x: b.x + dx * 8 * step, y: b.y + dy * 8 * step }]);
  }
  await fingers('touchEnd', []);
}
async function doubleTap(cdp, { x, y }) {
  for (let tap = 0; tap < 2; tap++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 0, radiusX: 5, radiusY: 5, force: 1 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
}

// The page leaves the back/forward cache as it went in: it has no unload listener (which browsers
// deprecate, and which keeps a page out of that cache); a visit to another page of the site and
// Back bring the same page back (Chromium says why where it cannot, Page.backForwardCacheNotUsed),
// and it plays on. Served as a plain static server does: a page sent as no-store never enters it.
async function backForwardGame(browser, site) {
  const server = await serve(site, { noStore: false });
  try {
    const page = await openGame(browser, server.url);
    const cdp = await page.createCDPSession();
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'window' });
    const { listeners } = await cdp.send('DOMDebugger.getEventListeners', { objectId: result.objectId });
    const types = listeners.map((listener) => listener.type);
    assert.ok(!types.includes('unload') && !types.includes('beforeunload'), `the page listens to its window's ${types.join(', ')}`);
    let notUsed = null;
    cdp.on('Page.backForwardCacheNotUsed', (event) => { notUsed = event.notRestoredExplanations.map((e) => e.reason); });
    await cdp.send('Page.enable');
    await page.evaluate(() => window.addEventListener('pageshow', (event) => { window.testRestored = event.persisted; }));
    const loaded = await page.evaluate(() => performance.timeOrigin);
    await page.goto(server.url + 'LICENSE.txt', { waitUntil: 'load' });
    await page.goBack({ waitUntil: 'load' });
    assert.equal(notUsed, null, `Back did not take the page from the back/forward cache: ${notUsed}`);
    assert.ok(await page.evaluate(() => window.testRestored === true), 'the page was not shown again from the back/forward cache');
    assert.equal(await page.evaluate(() => performance.timeOrigin), loaded, 'the page was loaded again');
    await keys(page, ['ArrowDown']);
    await until(page, 'Down on the menu brought back from the back/forward cache', (i) => highlighted(i) === 1);
    assert.deepEqual(page.errors, [], 'errors in the page');
    await page.close();
  } finally {
    await server.close();
  }
  console.log('web_e2e: no unload listener; another page and Back restored the game from the back/forward cache, and it played on');
}

// --- The screen in device pixels ----------------------------------------------------------------

const Ratios = [1, 1.25, 1.5, 2, 2.625, 2.75, 3];
// Desktops and phones (360 CSS pixels wide, the narrowest common), each way up.
const Screens = [
  { what: 'desktop, landscape', viewport: { width: 800, height: 600 } },
  { what: 'desktop, portrait', viewport: { width: 600, height: 800 } },
  { what: 'phone, portrait', viewport: { width: 360, height: 740, isMobile: true, hasTouch: true } },
  { what: 'phone, landscape', viewport: { width: 740, height: 360, isMobile: true, hasTouch: true, isLandscape: true } },
];

// What the page shows, screenshot in device pixels (the DevTools protocol's own capture), with
// the boxes of the game's space, the canvas and the touch controls in device pixels.
async function devicePicture(page) {
  const shot = PNG.sync.read(Buffer.from(await page.screenshot({ type: 'png', captureBeyondViewport: false, optimizeForSpeed: true })));
  const boxes = await page.evaluate(() => {
    const ratio = window.devicePixelRatio;
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left * ratio, top: r.top * ratio, right: r.right * ratio, bottom: r.bottom * ratio };
    };
    return { ratio, width: innerWidth, space: box(document.getElementById('screen')), canvas: box(document.getElementById('canvas')),
      controls: Array.from(document.querySelectorAll('.touch:not([hidden]) [data-button]'), box) };
  });
  return { shot, ...boxes };
}

// Every screen at every ratio, each loaded anew at that ratio (a tab for each screen); then a
// change of density alone on a page that runs, as when its window is moved to another monitor.
async function crispScreens(browser, url, desktop) {
  for (const screen of Screens) {
    const scales = [];
    let legends = 0;
    let page = null;
    for (const ratio of Ratios) {
      page = await openGame(browser, url, { viewport: { ...screen.viewport, deviceScaleFactor: ratio }, tab: page });
      const what = `${screen.what} at ${ratio}`;
      const seen = await devicePicture(page);
      assert.equal(seen.ratio, ratio, `${what}: devicePixelRatio is ${seen.ratio}`);
      scales.push(`${ratio}: ${expectCrisp(what, seen, desktop.menu)}`);
      const legend = await legendOf(page);
      if (screen.viewport.hasTouch) assert.ok(!legend.shown, `${what}: a legend of keys shows beside the touch controls`);
      expectLegendBeside(what, legend);
      if (legend.shown) legends++;
      assert.deepEqual(page.errors, [], `${what}: errors in the page`);
    }
    await page.close();
    console.log(`web_e2e: ${screen.what}: crisp at every ratio (ratio: whole factor) ${scales.join(', ')}; ` +
      `the legend beside the game at ${legends} of ${Ratios.length}`);
  }

  const viewport = Screens[0].viewport;
  const page = await openGame(browser, url, { viewport: { ...viewport, deviceScaleFactor: 1.25 } });
  const loaded = await page.evaluate(() => performance.timeOrigin);
  await page.setViewport({ ...viewport, deviceScaleFactor: 2.75 });
  // Headless Chromium tells the page of the new density with its next composited frame, which a
  // capture makes; the page refits then (the canvas' corner and size in whole device pixels of the
  // new density), and the capture after that shows it.
  await page.screenshot({ captureBeyondViewport: false });
  await page.waitForFunction(() => {
    const ratio = window.devicePixelRatio;
    const box = document.getElementById('canvas').getBoundingClientRect();
    const whole = (value) => Math.abs(value * ratio - Math.round(value * ratio)) < 0.01;
    return ratio === 2.75 && whole(box.left) && whole(box.top) && whole(box.width / 320);
  }, { timeout: 5000 }).catch(() => assert.fail('the page did not refit to the density of 2.75 within 5 s'));
  const k = expectCrisp('desktop, landscape, from 1.25 to 2.75', await devicePicture(page), desktop.menu);
  assert.equal(await page.evaluate(() => performance.timeOrigin), loaded, 'the page was loaded again');
  await page.close();
  console.log(`web_e2e: a page moved from 1.25 to 2.75 refitted to a whole factor of ${k}`);
}

(async () => {
  execFileSync(desktopFrames, [String(Second), work]);
  const desktop = { menu: readPpm(path.join(work, 'menu.ppm')), facile: readPpm(path.join(work, 'facile.ppm')) };
  const server = await serve(site);
  const browser = await launch();
  try {
    if (part !== 'untimed') {
      await strayInputGame(browser, server.url);
      await gamepadGame(browser, server.url);
      await plainGamepadGames(browser, server.url);
    }
    if (part !== 'timed') {
      await keyboardGame(browser, server.url, desktop);
      await touchGame(browser, server.url);
      await backForwardGame(browser, site);
      await crispScreens(browser, server.url, desktop);
      await iframeGame(browser, 'Chromium', site, work);
      console.log('web_e2e: in a cross-origin iframe, a click on the game, then Down moved the highlight');
    }
  } finally {
    await browser.close();
    await server.close();
  }
  fs.rmSync(work, { recursive: true, force: true });
  console.log(`web_e2e: passed${part === 'all' ? '' : ` (${part})`}`);
})().catch((error) => {
  console.error(`web_e2e: ${error.stack || error}`);
  process.exit(1);
});
