// The page around the game: loads the font and compiles the game's code before the game starts,
// fits the screen to the window, says which keys and buttons play, turns gamepads and the touch
// controls into the handheld's buttons, and says when the game ends.
'use strict';
(function () {
  // The handheld's button numbers (platform/Buttons.h).
  var Buttons = { up: 0, left: 2, down: 4, right: 6, start: 8, select: 9, b: 13 };
  var AllButtons = [0, 2, 4, 6, 8, 9, 13];
  var FontPath = 'fonts/visitor2.ttf';
  var FontFamily = 'TANGLEWAY game font';
  var WasmPath = 'tangleway.wasm';

  var body = document.body;
  var canvas = document.getElementById('canvas');
  var screenArea = document.getElementById('screen');
  var ended = false;

  // --- The screen: each game pixel a square of whole device pixels, as many as fit, with the
  // canvas' corner on a device pixel. The factor and the place are worked out in device pixels
  // (CSS pixels times devicePixelRatio, which page zoom changes too). The canvas keeps a layout
  // box of 320 x 240 CSS pixels at the viewport's corner (device pixel 0, 0), and a transform moves
  // and scales it: Chromium snaps boxes at paint, in its device emulation to whole CSS pixels (a
  // left edge of 13 1/3 CSS pixels, device pixel 35 at 2.625, was painted from 34.1), while a
  // transform is applied as it is.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var area = screenArea.getBoundingClientRect();
    // The whole device pixels inside the space (its edges may fall within one, e.g. beside the
    // touch pad); the small allowance absorbs the rounding of layout units.
    var left = Math.ceil(area.left * ratio - 0.01), right = Math.floor(area.right * ratio + 0.01);
    var top = Math.ceil(area.top * ratio - 0.01), bottom = Math.floor(area.bottom * ratio + 0.01);
    var k = Math.max(1, Math.floor(Math.min((right - left) / 320, (bottom - top) / 240)));
    // The legend takes only what the fit leaves over, never a part of the factor; the game and
    // the legend are centred together.
    var spareAcross = right - left - 320 * k, spareDown = bottom - top - 240 * k;
    var place = layOutLegend(area, ratio, spareAcross, spareDown);
    var x = left + Math.floor((spareAcross - (place ? place.across : 0)) / 2);
    var y = top + Math.floor((spareDown - (place ? place.down : 0)) / 2);
    // Custom properties, which emscripten's own sizing of the canvas (its width and height styles) leaves alone.
    var style = canvas.style;
    style.setProperty('--left', x / ratio + 'px');
    style.setProperty('--top', y / ratio + 'px');
    style.setProperty('--scale', String(k / ratio));
    showLegend(place, area, ratio, x, y, k);
  }

  // --- The controls' legend, on devices without touch controls, once the game runs: under the
  // game as a row where the space left below it holds one, else beside it as a column where the
  // space at its side does. Where neither does it stays out of sight, and the game keeps its factor.
  var legend = document.getElementById('legend');
  var legendWanted = false;
  var LegendGap = 8; // CSS pixels between the game and the legend
  // Lays the legend out for the space the fit leaves (device pixels across and down); returns
  // where it goes, what it takes of that space (device pixels) and its size (CSS pixels), or null.
  function layOutLegend(area, ratio, spareAcross, spareDown) {
    if (!legendWanted) return null;
    legend.className = 'under';
    legend.style.maxWidth = area.width + 'px';
    var box = legend.getBoundingClientRect();
    var down = Math.ceil((box.height + LegendGap) * ratio);
    if (down <= spareDown) return { side: 'under', across: 0, down: down, width: box.width, height: box.height };
    legend.className = 'beside';
    legend.style.maxWidth = '';
    box = legend.getBoundingClientRect();
    var across = Math.ceil((box.width + LegendGap) * ratio);
    if (across <= spareAcross) return { side: 'beside', across: across, down: 0, width: box.width, height: box.height };
    return null;
  }
  // Shows the legend laid out as place says beside the game at (x, y) device pixels, k times its
  // size, kept inside the space; hides it when there is no place.
  function showLegend(place, area, ratio, x, y, k) {
    if (!place) {
      legend.style.visibility = 'hidden';
      return;
    }
    var at = place.side === 'under' ?
      { left: (x + 160 * k) / ratio - place.width / 2, top: (y + 240 * k) / ratio + LegendGap } :
      { left: (x + 320 * k) / ratio + LegendGap, top: (y + 120 * k) / ratio - place.height / 2 };
    var clamp = function (value, most) { return Math.max(0, Math.min(value, most)); };
    legend.style.left = clamp(at.left - area.left, area.width - place.width) + 'px';
    legend.style.top = clamp(at.top - area.top, area.height - place.height) + 'px';
    legend.style.visibility = 'visible';
  }
  // The gamepads' lines while one is connected: the standard pad's buttons, and how a pad without
  // the standard mapping is read (kinds: which are connected, { standard, plain }).
  var padLines = { standard: legend.querySelectorAll('.pad'), plain: legend.querySelectorAll('.plain-pad') };
  var padsNamed = { standard: false, plain: false };
  function showPadLegend(kinds) {
    if (kinds.standard === padsNamed.standard && kinds.plain === padsNamed.plain) return;
    ['standard', 'plain'].forEach(function (kind) {
      padsNamed[kind] = kinds[kind];
      padLines[kind].forEach(function (line) { line.hidden = !kinds[kind]; });
    });
    if (legendWanted) fit();
  }

  // The observer makes the first fit, before the first paint (no layout forced here), and every
  // later one the space's size in device pixels calls for: a resized window, page zoom, another
  // monitor's density. A change of density alone (the same size in CSS pixels) is also caught by
  // a media query on the current ratio, set anew at each change.
  var observer = new ResizeObserver(fit);
  try {
    observer.observe(screenArea, { box: 'device-pixel-content-box' });
  } catch (error) {
    observer.observe(screenArea); // browsers that report no device-pixel sizes
  }
  (function watchDensity() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function changed() {
      query.removeEventListener('change', changed);
      fit();
      watchDensity();
    });
  })();
  // A resize can move the space without changing its size (the observer sees sizes only).
  window.addEventListener('resize', fit);

  var fullscreen = document.getElementById('fullscreen');
  if (document.fullscreenEnabled) {
    fullscreen.addEventListener('click', function () {
      if (document.fullscreenElement) document.exitFullscreen();
      else document.documentElement.requestFullscreen().catch(function (error) {
        console.error('Fullscreen refused: ' + error);
      });
      fullscreen.blur(); // Space and Return stay the game's
    });
  }

  // --- Keyboard: the game reads keys through SDL; the page only keeps them from scrolling it.
  var GameKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'Spacebar', 'Backspace', 'Enter', 'Escape'];
  function keepKey(event) {
    if (!ended && GameKeys.indexOf(event.key) >= 0) event.preventDefault();
  }
  window.addEventListener('keydown', keepKey, { capture: true });
  window.addEventListener('keyup', keepKey, { capture: true });

  // --- Gamepads and touch: each source says which buttons it holds; the game is sent the changes.
  var held = {};        // source name -> array of the buttons it holds
  var sent = {};        // button -> true while the game has been told it is down
  var queue = [];       // button | pressed << 8, oldest first

  function settle() {
    var now = {};
    Object.keys(held).forEach(function (source) {
      held[source].forEach(function (button) { now[button] = true; });
    });
    // Releases first: a direction given up for another must not stop the one that replaces it.
    AllButtons.forEach(function (button) {
      if (sent[button] && !now[button]) { queue.push(button); delete sent[button]; }
    });
    AllButtons.forEach(function (button) {
      if (now[button] && !sent[button]) { queue.push(button | 256); sent[button] = true; }
    });
  }

  // What a gamepad holds, as the handheld's buttons: the directions of its stick and more, and its
  // buttons 0 and 1 as B, 9 as START, 8 as SELECT, which are the standard mapping's A, B, Start and
  // Back/Select, and on most pads without it the buttons printed 1, 2, 10 and 9.
  function padButtons(pad, directions) {
    var buttons = [];
    var add = function (button) { if (buttons.indexOf(button) < 0) buttons.push(button); };
    var down = function (n) { return !!(pad.buttons[n] && pad.buttons[n].pressed); };
    stickButtons(pad.axes[0] || 0, pad.axes[1] || 0).forEach(add);
    directions(pad, down).forEach(add);
    if (down(0) || down(1)) add(Buttons.b);
    if (down(9)) add(Buttons.start);
    if (down(8)) add(Buttons.select);
    return buttons;
  }

  // A stick (axes 0 and 1, or a d-pad some pads report as axes) as directions: past half way from
  // the centre.
  function stickButtons(x, y) {
    var buttons = [];
    if (y < -0.5) buttons.push(Buttons.up);
    if (y > 0.5) buttons.push(Buttons.down);
    if (x < -0.5) buttons.push(Buttons.left);
    if (x > 0.5) buttons.push(Buttons.right);
    return buttons;
  }

  // The standard mapping's d-pad, buttons 12 to 15.
  function standardDpad(pad, down) {
    return [[12, Buttons.up], [13, Buttons.down], [14, Buttons.left], [15, Buttons.right]]
      .filter(function (pair) { return down(pair[0]); })
      .map(function (pair) { return pair[1]; });
  }

  // Gamepads without the standard mapping (mapping ''), as many generic USB pads are reported, are
  // read plainly: the buttons and the stick as above, and a hat switch. For such pads Chromium
  // passes on what the system reports, and a hat arrives in one of two ways:
  // - on Linux (the joystick device), as two axes of their own that rest at exactly 0 and jump to
  //   exactly -1 or 1, numbered after every stick and trigger axis (the kernel numbers a pad's
  //   axes in the order of their event codes, and the hat's come after those): the pad's last two
  //   axes are read as the hat's x and y as long as each has rested at 0 and shown nothing but
  //   -1, 0 and 1 since it was plugged in. A stick or trigger shows values in between as soon as
  //   it moves, and a trigger rests at -1, so neither is taken for a hat;
  // - on Windows and macOS (HID), as one axis (placed by its usage, at index 9) that reads -1 for
  //   up and steps by 2/7 clockwise (right -3/7, down 1/7, left 5/7) to 1 for up and left, and
  //   more than 1 when let go: an axis seen reading more than 1, which no stick or trigger does,
  //   is read that way from then on, each value as the nearest of the eight steps.
  var Clockwise = [[Buttons.up], [Buttons.up, Buttons.right], [Buttons.right], [Buttons.down, Buttons.right],
    [Buttons.down], [Buttons.down, Buttons.left], [Buttons.left], [Buttons.up, Buttons.left]];
  var plainAxes = {};   // pad index -> { id, axes: for each axis what it has shown, { rested, other, beyond } }
  function plainHat(pad) {
    var axes = pad.axes;
    if (!plainAxes[pad.index] || plainAxes[pad.index].id !== pad.id) plainAxes[pad.index] = { id: pad.id, axes: [] };
    var seen = plainAxes[pad.index].axes;
    var buttons = [];
    for (var i = 2; i < axes.length; i++) {
      var value = axes[i];
      var shown = seen[i] = seen[i] || { rested: false, other: false, beyond: false };
      if (value === 0) shown.rested = true;
      else if (value !== -1 && value !== 1) shown.other = true;
      if (value > 1) shown.beyond = true;
      if (shown.beyond && value >= -1 && value <= 1) buttons.push.apply(buttons, Clockwise[Math.round((value + 1) * 3.5)]);
    }
    var pair = function (n) { return axes.length >= 4 && seen[n].rested && !seen[n].other ? axes[n] : 0; };
    return buttons.concat(stickButtons(pair(axes.length - 2), pair(axes.length - 1)));
  }

  // Reads every gamepad into what it holds; a gamepad that is gone holds nothing any more. Returns
  // which kinds are connected: { standard, plain }.
  function readGamepads() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var seen = {};
    var kinds = { standard: false, plain: false };
    for (var i = 0; i < pads.length; i++) {
      var pad = pads[i];
      if (!pad || pad.connected === false) continue;
      var standard = pad.mapping === 'standard';
      if (standard) kinds.standard = true;
      else kinds.plain = true;
      seen['pad' + pad.index] = true;
      held['pad' + pad.index] = padButtons(pad, standard ? standardDpad : plainHat);
    }
    Object.keys(held).forEach(function (source) {
      if (source.indexOf('pad') === 0 && !seen[source]) {
        delete held[source];
        delete plainAxes[source.slice(3)];
      }
    });
    return kinds;
  }

  // The gamepads are read every 8 ms while one is connected, whether or not the game is waiting
  // for a button, and every change is queued: a tap of one 60 Hz frame (16.7 ms) or more reaches
  // the game as a press and a release, however long the game's pass, even when a timer fires a
  // few milliseconds late. A timer, not animation frames: each of those is a pass of the page's
  // rendering (in headless Chromium 4.5 % of the main thread against 1.5 %). With no gamepad
  // nothing runs.
  var ReadEvery = 8; // ms
  var poller = 0;
  function startPolling() {
    if (!poller && !ended) {
      poller = setInterval(pollGamepads, ReadEvery);
      pollGamepads(); // the legend names the pad at once
    }
  }
  function stopPolling() {
    clearInterval(poller);
    poller = 0;
    showPadLegend({ standard: false, plain: false });
  }
  function pollGamepads() {
    if (ended) return stopPolling();
    var kinds = readGamepads();
    settle(); // also lets go of what a gamepad that is gone held
    showPadLegend(kinds);
    if (!kinds.standard && !kinds.plain) stopPolling();
  }
  // Browsers report a gamepad once it is used; one reported already (as some do for a gamepad
  // in use before the page was loaded again) is read from the game's first wait on.
  window.addEventListener('gamepadconnected', startPolling);
  window.addEventListener('gamepaddisconnected', startPolling);
  function pollIfConnected() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) if (pads[i] && pads[i].connected !== false) startPolling();
  }

  // The on-screen controls: every pointer (finger) on a control holds its button; a finger that
  // slides onto another control of the d-pad moves the hold there.
  var pointers = {};    // pointer id -> the control it holds
  function controlAt(x, y) {
    var element = document.elementFromPoint(x, y);
    return element && element.closest ? element.closest('.touch [data-button]') : null;
  }
  function touchChanged() {
    var buttons = [];
    document.querySelectorAll('.touch [data-button]').forEach(function (control) {
      var holding = Object.keys(pointers).some(function (id) { return pointers[id] === control; });
      control.classList.toggle('held', holding);
      if (holding) buttons.push(Number(control.dataset.button));
    });
    held.touch = buttons;
    settle();
  }
  function pointerDown(event) {
    var control = event.target.closest('[data-button]');
    if (!control) return;
    event.preventDefault();
    if (control.releasePointerCapture) {
      try { control.releasePointerCapture(event.pointerId); } catch (e) { /* not captured */ }
    }
    pointers[event.pointerId] = control;
    touchChanged();
  }
  function pointerMove(event) {
    if (!(event.pointerId in pointers)) return;
    var control = controlAt(event.clientX, event.clientY);
    if (control && control !== pointers[event.pointerId]) {
      pointers[event.pointerId] = control;
      touchChanged();
    }
  }
  function pointerUp(event) {
    if (!(event.pointerId in pointers)) return;
    delete pointers[event.pointerId];
    touchChanged();
  }
  var hasTouch = navigator.maxTouchPoints > 0 || ('ontouchstart' in window) ||
    (window.matchMedia && window.matchMedia('(any-pointer: coarse)').matches);
  if (hasTouch) {
    body.classList.add('has-touch');
    document.querySelectorAll('.touch').forEach(function (area) {
      area.hidden = false;
      area.addEventListener('pointerdown', pointerDown);
      area.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    });
    window.addEventListener('pointermove', pointerMove);
    window.addEventListener('pointerup', pointerUp);
    window.addEventListener('pointercancel', pointerUp);
    // No double-tap zoom, no scrolling, no long-press menu anywhere on the page.
    document.addEventListener('touchstart', function (event) {
      if (!ended && !(event.target.closest && event.target.closest('a, #ended, #fullscreen'))) event.preventDefault();
    }, { passive: false });
    document.addEventListener('dblclick', function (event) { event.preventDefault(); });
  }

  // --- The page's own texts (the Fullscreen button, the licences) are laid out only once
  // the game runs: the first text of a freshly started browser costs it tens of milliseconds of
  // font lookups, which would otherwise come before the game's first frame.
  function showExtras() {
    fullscreen.hidden = !document.fullscreenEnabled;
    document.getElementById('credit').hidden = false;
    legend.querySelector('.fullscreen-help').hidden = !document.fullscreenEnabled;
    if (!hasTouch && !legendWanted) {
      legendWanted = true;
      legend.hidden = false;
      fit();
    }
  }

  // --- The end: the game's last call; it is over for this page until it is played again.
  function showEnd(text) {
    ended = true;
    showExtras();
    held = {};
    queue = [];
    document.getElementById('ended-text').textContent = text;
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
  }
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });

  // --- Play without the network: sw.js keeps this build of the site once a visit has run it.
  // Registered a second after the game has started, so that its fetches do not compete with the
  // first frame's. Browsers without service workers (or pages outside a secure context, or a
  // frame whose browser refuses them storage) simply play online.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    var unavailable = function (error) { console.warn('Offline play is not available: ' + error); };
    setTimeout(function () {
      try {
        navigator.serviceWorker.register('sw.js').catch(unavailable);
      } catch (error) {
        unavailable(error); // some browsers throw at once where storage is refused
      }
    }, 1000);
  }

  // --- The game's font, loaded and added to the page before the game may start drawing.
  var fontReady = fetch(FontPath).then(function (response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    return response.arrayBuffer();
  }).then(function (bytes) {
    var face = new FontFace(FontFamily, bytes);
    return face.load().then(function () {
      document.fonts.add(face);
      Module.gameFonts[FontPath] = { family: FontFamily, bytes: new Uint8Array(bytes) };
    });
  }).catch(function (error) {
    // The game then says it is unable to load its font and plays on without texts, as elsewhere.
    console.error('Unable to load ' + FontPath + ': ' + error);
  });

  // --- The game's code, compiled while tangleway.js is still arriving: emscripten's own start
  // would fetch the wasm only once tangleway.js has run. The fetch is the one index.html preloads.
  var gameCode = fetch(WasmPath, { credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    // Streaming needs the server to say application/wasm; any other server gets the bytes compiled.
    if (WebAssembly.compileStreaming && /^application\/wasm\b/.test(response.headers.get('Content-Type') || '')) {
      return WebAssembly.compileStreaming(response);
    }
    return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
  });

  var Module = window.Module = {
    canvas: canvas,
    // Emscripten's hook: instantiate the compiled code with the imports it hands over.
    instantiateWasm: function (imports, receiveInstance) {
      gameCode.then(function (code) {
        return WebAssembly.instantiate(code, imports).then(function (instance) {
          receiveInstance(instance, code);
        });
      }).catch(function (error) {
        showEnd('The game could not be loaded (' + WasmPath + ': ' + error + ').');
      });
      return {};
    },
    gameFonts: {},
    preRun: [function () {
      Module.addRunDependency('game font');
      fontReady.then(function () { Module.removeRunDependency('game font'); });
    }],
    // Called as soon as the game has reached its first wait, before its first frame is drawn.
    postRun: [showExtras, pollIfConnected, keepForOffline],
    takePageButton: function () {
      if (ended) return -1;
      return queue.length ? queue.shift() : -1;
    },
    onGameEnded: function () { showEnd('The game has ended.'); },
    onAbort: function (what) { showEnd('The game stopped: ' + what); }
  };

  var script = document.createElement('script');
  script.src = 'tangleway.js';
  script.onerror = function () { showEnd('The game could not be loaded (tangleway.js).'); };
  body.appendChild(script);
})();
