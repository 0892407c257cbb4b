// Reading the game's screen in the browser tests: the desktop's frames as the model, texts as
// boxes of lit pixels, the menu's highlight, the level on show, the player, waiting for the game's
// frames, and a picture in device pixels checked for whole-factor squares. A page here is anything
// with puppeteer's evaluate (a page, a frame, or engines.js' WebDriver session) whose document ran
// gameHooks before its own scripts.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { readScreen, saveScreen } = require('./harness');

const Second = 1700000000; // the clock second every page and the desktop frames are fixed to

// Run in a page before its own scripts. Its clock reads the second given (its milliseconds creep
// on slowly, so the second never changes), and the game's frames are counted: each SDL_Flip calls
// Module.onFlip (set here the moment the page creates Module), which counts it in
// window.testGame.frames (the last at testGame.drawnAt, performance.now()) and calls every function
// in testGame.watchers. testGame.next(seen, ms) resolves once a frame after frame number seen is
// drawn (or after ms, with the count as it is); testGame.still(passes, ms) resolves to true once
// the game has drawn passes frames in a row each the same picture as the one before (false after
// ms).
function gameHooks(second) {
  const start = performance.now();
  Date.now = () => second * 1000 + Math.floor((performance.now() - start) / 1000);
  const game = window.testGame = {
    frames: 0,
    drawnAt: 0,
    watchers: new Set(),
    next(seen, ms) {
      if (game.frames > seen) return Promise.resolve(game.frames);
      return new Promise((resolve) => {
        const done = () => { game.watchers.delete(watch); clearTimeout(timer); resolve(game.frames); };
        const watch = () => { if (game.frames > seen) done(); };
        const timer = setTimeout(done, ms);
        game.watchers.add(watch);
      });
    },
    still(passes, ms) {
      const context = document.getElementById('canvas').getContext('2d');
      const picture = () => new Uint32Array(context.getImageData(0, 0, 320, 240).data.buffer);
      let last = picture(), same = 0;
      return new Promise((resolve) => {
        const done = (result) => { game.watchers.delete(watch); clearTimeout(timer); resolve(result); };
        const watch = () => {
          const now = picture();
          if (now.every((value, i) => value === last[i])) {
            if (++same >= passes) done(true);
          } else {
            same = 0;
            last = now;
          }
        };
        const timer = setTimeout(() => done(false), ms);
        game.watchers.add(watch);
      });
    },
  };
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      module.onFlip = () => {
        game.frames++;
        game.drawnAt = performance.now();
        for (const watch of [...game.watchers]) watch();
      };
    },
  });
}

// Where until() keeps the screen it gave up on.
const failures = { folder: os.tmpdir() };

// Menu entries: label rows, top to bottom (EXIT last).
const EntryRows = [115, 125, 135, 145, 155, 165, 175, 205];

// --- Reading frames -----------------------------------------------------------------------------

const lit = (img, x, y) => img[(y * 320 + x) * 4] + img[(y * 320 + x) * 4 + 1] + img[(y * 320 + x) * 4 + 2] > 0;
const rgb = (img, x, y) => Array.from(img.slice((y * 320 + x) * 4, (y * 320 + x) * 4 + 3));

function readPpm(file) {
  const data = fs.readFileSync(file);
  const header = data.toString('latin1', 0, 20).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  assert.ok(header, `${file} is not a binary PPM`);
  const pixels = data.subarray(header[0].length);
  const img = new Uint8Array(320 * 240 * 4);
  for (let i = 0; i < 320 * 240; i++) {
    img.set(pixels.subarray(i * 3, i * 3 + 3), i * 4);
    img[i * 4 + 3] = 255;
  }
  return img;
}

// The texts of a frame as boxes of lit pixels: rows of text, cut into words where at least three
// columns in a row are dark. Only rows top to bottom - 1 are looked at.
function textBoxes(img, top, bottom) {
  const boxes = [];
  let y = top;
  while (y < bottom) {
    const rowLit = (row) => { for (let x = 0; x < 320; x++) if (lit(img, x, row)) return true; return false; };
    if (!rowLit(y)) { y++; continue; }
    const y0 = y;
    while (y < bottom && rowLit(y)) y++;
    const y1 = y - 1;
    const columnLit = (x) => { for (let r = y0; r <= y1; r++) if (lit(img, x, r)) return true; return false; };
    let x = 0;
    while (x < 320) {
      if (!columnLit(x)) { x++; continue; }
      const x0 = x;
      let last = x;
      while (x < 320 && x - last < 3) { if (columnLit(x)) last = x; x++; }
      let by0 = y1, by1 = y0;
      for (let r = y0; r <= y1; r++) for (let c = x0; c <= last; c++) if (lit(img, c, r)) { by0 = Math.min(by0, r); by1 = Math.max(by1, r); }
      boxes.push({ x0, x1: last, y0: by0, y1: by1 });
    }
  }
  return boxes;
}

// Expects the page's frame to be the desktop's: the same pixels everywhere but in and around
// texts, and every text's box within one pixel of the desktop's, blended like the desktop's.
function expectDesktopFrame(what, page, desktop, textRows) {
  const pageBoxes = [], desktopBoxes = [];
  for (const [top, bottom] of textRows) {
    pageBoxes.push(...textBoxes(page, top, bottom));
    desktopBoxes.push(...textBoxes(desktop, top, bottom));
  }
  assert.ok(desktopBoxes.length > 0, `${what}: the desktop frame shows no text`);
  assert.equal(pageBoxes.length, desktopBoxes.length,
    `${what}: ${pageBoxes.length} words of text in the page, ${desktopBoxes.length} on the desktop`);
  desktopBoxes.forEach((d, i) => {
    const p = pageBoxes[i];
    for (const edge of ['x0', 'x1', 'y0', 'y1']) {
      assert.ok(Math.abs(p[edge] - d[edge]) <= 1,
        `${what}: text box ${i} is ${JSON.stringify(p)} in the page, ${JSON.stringify(d)} on the desktop`);
    }
  });
  const nearText = (x, y) => desktopBoxes.some((b) => x >= b.x0 - 2 && x <= b.x1 + 2 && y >= b.y0 - 2 && y <= b.y1 + 2);
  let differing = 0, first = '';
  for (let y = 0; y < 240; y++) {
    for (let x = 0; x < 320; x++) {
      if (nearText(x, y)) continue;
      if (rgb(page, x, y).join() !== rgb(desktop, x, y).join()) {
        if (differing++ === 0) first = `(${x}, ${y}): ${rgb(page, x, y)} instead of ${rgb(desktop, x, y)}`;
      }
    }
  }
  assert.equal(differing, 0, `${what}: ${differing} pixels away from the texts differ, first ${first}`);
  // Blended text: edges partly covered, as FreeType's anti-aliasing leaves them on the desktop.
  const partial = (img) => {
    let n = 0;
    for (const b of desktopBoxes) for (let y = b.y0; y <= b.y1; y++) for (let x = b.x0; x <= b.x1; x++) {
      const [r, g, bl] = rgb(img, x, y);
      if (Math.max(r, g, bl) > 0 && Math.max(r, g, bl) < 200) n++;
    }
    return n;
  };
  assert.ok(partial(desktop) > 0, `${what}: the desktop's texts have no anti-aliased pixels`);
  assert.ok(partial(page) > 0, `${what}: the page's texts are not anti-aliased (not blended)`);
}

// The menu entry shown highlighted (its label gold), or -1.
function highlighted(img) {
  return EntryRows.findIndex((row) => {
    for (let y = row; y < row + 8; y++) for (let x = 130; x < 180; x++) {
      const [r, g, b] = rgb(img, x, y);
      if (r > 100 && g > 70 && b < 40) return true;
    }
    return false;
  });
}

// The red square of the player: its pixel position, or null.
function player(img) {
  for (let y = 14; y < 222; y++) for (let x = 0; x < 320; x++) if (rgb(img, x, y).join() === '255,0,0') return [x, y];
  return null;
}

// The board's box of lit pixels between the heads-up line and the prompt.
function boardBox(img) {
  let x0 = 320, x1 = -1, y0 = 240, y1 = -1;
  for (let y = 14; y < 222; y++) for (let x = 0; x < 320; x++) if (lit(img, x, y)) {
    x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
  }
  return { x0, x1, y0, y1 };
}
// Each level's board, lit from its first to its last wall square: columns and rows times (square + gap), less the last gap.
const LevelBoards = [[11, 11, 6], [31, 31, 4], [41, 41, 4], [47, 41, 4], [53, 41, 4], [61, 61, 2], [97, 71, 2]]
  .map(([cols, rows, size]) => [cols * (size + 1) - 1, rows * (size + 1) - 1]);
function levelOf(img) {
  const b = boardBox(img);
  return LevelBoards.findIndex(([w, h]) => b.x1 - b.x0 + 1 === w && b.y1 - b.y0 + 1 === h);
}

// --- Driving a page -----------------------------------------------------------------------------

// Keeps the screen in failures.folder and fails with what was awaited.
async function giveUp(page, message) {
  const file = path.join(failures.folder, 'failure.png');
  await saveScreen(page, file);
  throw new Error(`${message} (screen kept in ${file})`);
}

// Waits until the game has drawn passes frames in a row without a change (every input queued
// before taken, as the screens take one event a pass and each tap's press changes the screen
// where it acts), then returns the screen; fails after seconds, naming what was awaited.
async function settled(page, what, passes = 2, seconds = 10) {
  if (!(await page.evaluate((n, ms) => window.testGame.still(n, ms), passes, seconds * 1000))) {
    await giveUp(page, `${what}: the game did not draw ${passes} frames in a row unchanged within ${seconds} s`);
  }
  return readScreen(page);
}

// Reads the screen at each frame the game draws until the condition holds on it, and returns it;
// fails after seconds.
async function until(page, what, condition, seconds = 8) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const seen = await page.evaluate(() => window.testGame.frames);
    const img = await readScreen(page);
    if (condition(img)) return img;
    const left = end - Date.now();
    if (left <= 0) await giveUp(page, `timed out waiting for ${what}`);
    await page.evaluate((n, ms) => window.testGame.next(n, ms), seen, Math.min(left, 1000));
  }
}

// The menu: its title where it belongs, and nothing between it and the demo maze above it.
function menuShown(img) {
  for (let y = 68; y < 77; y++) for (let x = 0; x < 320; x++) if (lit(img, x, y)) return false;
  return textBoxes(img, 77, 92).some((b) => b.x0 >= 124 && b.x0 <= 127);
}

// Taps each key in turn, its press and release sent together: the game takes one event a pass and
// moves once a pass while a direction is held, so each tap is one step (queued in order behind
// those before it). The caller waits for what the taps show.
async function keys(page, names) {
  for (const name of names) await page.keyboard.press(name);
}

// Expects the game's picture in device pixels: each game pixel one uniform k x k square with k the
// largest whole factor that fits the space, inside the space and clear of the touch controls, and
// the 320 x 240 picture those squares make up the desktop's menu.
function expectCrisp(what, seen, desktopMenu) {
  const { shot, ratio, space } = seen;
  assert.equal(shot.width, Math.round(seen.width * ratio), `${what}: the screenshot is not in device pixels`);
  // The space's whole device pixels (its edges may fall inside one).
  const [left, top] = [Math.ceil(space.left - 0.01), Math.ceil(space.top - 0.01)];
  const [right, bottom] = [Math.floor(space.right + 0.01), Math.floor(space.bottom + 0.01)];
  const k = Math.floor(Math.min((right - left) / 320, (bottom - top) / 240));
  assert.ok(k >= 1, `${what}: the space is smaller than the game`);
  // Where the canvas says it is; the screenshot alone decides whether its pixels are there.
  const x0 = Math.round(seen.canvas.left), y0 = Math.round(seen.canvas.top);
  assert.ok(x0 >= left && y0 >= top && x0 + 320 * k <= right && y0 + 240 * k <= bottom,
    `${what}: the picture at (${x0}, ${y0}), ${320 * k} x ${240 * k}, is not inside the space ${JSON.stringify(space)}`);
  for (const control of seen.controls) {
    assert.ok(control.right <= x0 || control.left >= x0 + 320 * k || control.bottom <= y0 || control.top >= y0 + 240 * k,
      `${what}: a touch control ${JSON.stringify(control)} covers the game`);
    assert.ok(control.left >= 0 && control.right <= shot.width + 0.5, `${what}: a touch control is off the screen: ${JSON.stringify(control)}`);
  }
  const picture = new Uint8Array(320 * 240 * 4);
  let uneven = 0, first = '';
  for (let y = 0; y < 240; y++) {
    for (let x = 0; x < 320; x++) {
      const corner = ((y0 + y * k) * shot.width + x0 + x * k) * 4;
      for (let dy = 0; dy < k; dy++) {
        for (let dx = 0; dx < k; dx++) {
          const at = corner + (dy * shot.width + dx) * 4;
          if (shot.data[at] !== shot.data[corner] || shot.data[at + 1] !== shot.data[corner + 1] || shot.data[at + 2] !== shot.data[corner + 2]) {
            if (uneven++ === 0) first = `game pixel (${x}, ${y}) at device pixel (${x0 + x * k + dx}, ${y0 + y * k + dy})`;
            dy = k;
            break;
          }
        }
      }
      picture.set(shot.data.subarray(corner, corner + 3), (y * 320 + x) * 4);
      picture[(y * 320 + x) * 4 + 3] = 255;
    }
  }
  assert.equal(uneven, 0, `${what}: ${uneven} game pixels are not a uniform ${k} x ${k} square, first ${first}`);
  expectDesktopFrame(what, picture, desktopMenu, [[78, 240]]);
  return k;
}

module.exports = { Second, gameHooks, failures, EntryRows, lit, rgb, readPpm, textBoxes, expectDesktopFrame, highlighted,
  player, boardBox, levelOf, settled, until, menuShown, keys, expectCrisp };
