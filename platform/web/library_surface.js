// SDL surfaces for the browser build whose pixels live in memory, as a desktop's software surfaces
// do: the screen and the texts. Emscripten's SDL keeps every surface in a canvas, so that every
// SDL_FillRect is a canvas call (the largest maze is nearly 7,000 a frame) and every text a new
// canvas. Here a fill is a typed-array fill, a blit blends the pixels in memory, and SDL_Flip puts
// the screen on the page's canvas with one putImageData, and only when it differs from what the
// canvas shows. Surfaces made elsewhere (images) stay canvases; blits between the kinds still work.
//
// The pixel format is emscripten's RGBA8888: R in the lowest byte, alpha in the highest, which is
// also the byte order of the canvas' ImageData.

mergeInto(LibraryManager.library, {
  // Emscripten's own versions, which the ones below wrap or fall back on for canvas surfaces.
  tangleway_canvas_set_video_mode: LibraryManager.library.SDL_SetVideoMode,
  tangleway_canvas_set_video_mode__deps: LibraryManager.library.SDL_SetVideoMode__deps,
  tangleway_canvas_lock: LibraryManager.library.SDL_LockSurface,
  tangleway_canvas_lock__deps: LibraryManager.library.SDL_LockSurface__deps,
  tangleway_canvas_unlock: LibraryManager.library.SDL_UnlockSurface,
  tangleway_canvas_unlock__deps: LibraryManager.library.SDL_UnlockSurface__deps,

  $Pixels__deps: ['$SDL'],
  $Pixels: {
    // Sets what SDL_GetError returns.
    setError: function(message) {
      if (SDL.errorMessage) _free(SDL.errorMessage);
      SDL.errorMessage = allocateUTF8(message);
    },

    // The last clipped rectangle (one object, reused: fills come by the thousand each frame).
    box: { x: 0, y: 0, w: 0, h: 0 },

    // Clips x, y, w, h to the surface's clip rectangle (its whole area by default) into Pixels.box.
    clip: function(data, x, y, w, h) {
      var clip = data.clipRect;
      var left = clip ? clip.x : 0, top = clip ? clip.y : 0;
      var right = clip ? clip.x + clip.w : data.width, bottom = clip ? clip.y + clip.h : data.height;
      var box = Pixels.box;
      box.x = Math.max(x, left);
      box.y = Math.max(y, top);
      box.w = Math.max(0, Math.min(x + w, right) - box.x);
      box.h = Math.max(0, Math.min(y + h, bottom) - box.y);
      return box;
    },

    // A new surface of width x height whose pixels are in memory, all transparent; 0 when memory ran out.
    make: function(width, height, source) {
      var surf = _malloc({{{ C_STRUCTS.SDL_Surface.__size__ }}});
      var format = _malloc({{{ C_STRUCTS.SDL_PixelFormat.__size__ }}});
      var buffer = _malloc(Math.max(1, width * height * 4));
      if (!surf || !format || !buffer) {
        _free(surf);
        _free(format);
        _free(buffer);
        return 0;
      }
      HEAPU8.fill(0, surf, surf + {{{ C_STRUCTS.SDL_Surface.__size__ }}});
      HEAPU8.fill(0, format, format + {{{ C_STRUCTS.SDL_PixelFormat.__size__ }}});
      HEAPU32.fill(0, buffer >> 2, (buffer >> 2) + width * height);
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.format, 'format', 'void*') }}};
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.w, 'width', 'i32') }}};
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.h, 'height', 'i32') }}};
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.pitch, 'width * 4', 'i32') }}};
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.pixels, 'buffer', 'void*') }}};
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.clip_rect + C_STRUCTS.SDL_Rect.w, 'width', 'i32') }}};
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.clip_rect + C_STRUCTS.SDL_Rect.h, 'height', 'i32') }}};
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.refcount, '1', 'i32') }}};
      {{{ makeSetValue('format', C_STRUCTS.SDL_PixelFormat.format, cDefine('SDL_PIXELFORMAT_RGBA8888'), 'i32') }}};
      {{{ makeSetValue('format', C_STRUCTS.SDL_PixelFormat.BitsPerPixel, '32', 'i8') }}};
      {{{ makeSetValue('format', C_STRUCTS.SDL_PixelFormat.BytesPerPixel, '4', 'i8') }}};
      {{{ makeSetValue('format', C_STRUCTS.SDL_PixelFormat.Rmask, '0x000000ff', 'i32') }}};
      {{{ makeSetValue('format', C_STRUCTS.SDL_PixelFormat.Gmask, '0x0000ff00', 'i32') }}};
      {{{ makeSetValue('format', C_STRUCTS.SDL_PixelFormat.Bmask, '0x00ff0000', 'i32') }}};
      {{{ makeSetValue('format', C_STRUCTS.SDL_PixelFormat.Amask, '0xff000000', 'i32') }}};
      // The record emscripten's SDL keeps for every surface (SDL_FreeSurface, SDL_SetAlpha and
      // the clip rectangle use it), without a canvas.
      SDL.surfaces[surf] = {
        width: width,
        height: height,
        canvas: null,
        ctx: null,
        surf: surf,
        buffer: buffer,
        pixelFormat: format,
        alpha: 255,
        flags: 0,
        locked: 0,
        usePageCanvas: false,
        source: source,
        inMemory: true,
        isFlagSet: function(flag) { return 0; }
      };
      return surf;
    },

    // Blends w x h pixels of `from` (a Uint32Array, from index `at`, rows `fromPitch` apart) into
    // the memory surface `to` at (x, y): each pixel's alpha, times the surface's alpha, weighs it
    // against what is there; the destination keeps its own alpha.
    blend: function(from, at, fromPitch, to, x, y, w, h, surfaceAlpha) {
      var heap = HEAPU32;
      for (var row = 0; row < h; row++) {
        var s = at + row * fromPitch;
        var d = (to.buffer >> 2) + (y + row) * to.width + x;
        for (var end = s + w; s < end; s++, d++) {
          var p = from[s];
          var a = p >>> 24;
          if (surfaceAlpha !== 255) a = ((a * surfaceAlpha + 127) / 255) | 0;
          if (a === 0) continue;
          var q = heap[d];
          if (a === 255) {
            heap[d] = ((q & 0xff000000) | (p & 0x00ffffff)) >>> 0;
            continue;
          }
          var b = 255 - a;
          var red = (((p & 0xff) * a + (q & 0xff) * b + 127) / 255) | 0;
          var green = (((p >>> 8 & 0xff) * a + (q >>> 8 & 0xff) * b + 127) / 255) | 0;
          var blue = (((p >>> 16 & 0xff) * a + (q >>> 16 & 0xff) * b + 127) / 255) | 0;
          heap[d] = ((q & 0xff000000) | (blue << 16) | (green << 8) | red) >>> 0;
        }
      }
    },

    // Puts the screen's changed rows on the page's canvas; nothing when it shows them already.
    show: function(screen) {
      var heap = HEAPU32, at = screen.buffer >> 2, shown = screen.shown, n = shown.length;
      var first = 0;
      while (first < n && heap[at + first] === shown[first]) first++;
      if (first === n) return;
      var last = n - 1;
      while (heap[at + last] === shown[last]) last--;
      shown.set(heap.subarray(at + first, at + last + 1), first);
      var top = (first / screen.width) | 0, bottom = (last / screen.width) | 0;
      screen.ctx.putImageData(screen.image, 0, 0, 0, top, screen.width, bottom - top + 1);
    }
  },

  // Emscripten's video mode, with the screen's pixels in memory: cleared to opaque black, shown on
  // the canvas at each SDL_Flip. SDL does not listen to the pointer over the canvas.
  SDL_SetVideoMode__deps: ['$Pixels', '$PagePointer', 'tangleway_canvas_set_video_mode'],
  SDL_SetVideoMode__sig: 'iiiii',
  SDL_SetVideoMode: function(width, height, depth, flags) {
    var surf = _tangleway_canvas_set_video_mode(width, height, depth, flags);
    PagePointer.ignore(); // no mouse or touch events in SDL's queue (library_page.js)
    var screen = surf && SDL.surfaces[surf];
    if (!screen || !screen.ctx || SDL.GL) return surf;
    var count = screen.width * screen.height;
    if (!screen.buffer) {
      screen.buffer = _malloc(count * 4);
      if (!screen.buffer) {
        Pixels.setError('Out of memory for a ' + screen.width + 'x' + screen.height + ' screen');
        return 0;
      }
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.pixels, 'screen.buffer', 'void*') }}};
    }
    HEAPU32.fill(0xff000000, screen.buffer >> 2, (screen.buffer >> 2) + count);
    screen.inMemory = true;
    // What the canvas shows, kept to compare each flip with; a resized canvas is transparent.
    screen.shown = new Uint32Array(count);
    screen.image = new ImageData(new Uint8ClampedArray(screen.shown.buffer), screen.width, screen.height);
    // While the game waits out its first frame, the canvas gets its pixel store: one pixel put
    // back as it is shown already, so that the first SDL_Flip does not pay for it.
    setTimeout(function() {
      if (SDL.surfaces[surf] === screen) screen.ctx.putImageData(screen.image, 0, 0, 0, 0, 1, 1);
    }, 0);
    return surf;
  },

  SDL_LockSurface__deps: ['tangleway_canvas_lock'],
  SDL_LockSurface__sig: 'ii',
  SDL_LockSurface: function(surf) {
    var data = SDL.surfaces[surf];
    if (!data.inMemory) return _tangleway_canvas_lock(surf);
    // The pixels are where the surface says they are already.
    data.locked++;
    return 0;
  },

  SDL_UnlockSurface__deps: ['tangleway_canvas_unlock'],
  SDL_UnlockSurface__sig: 'vi',
  SDL_UnlockSurface: function(surf) {
    var data = SDL.surfaces[surf];
    if (!data.inMemory) return _tangleway_canvas_unlock(surf);
    if (data.locked > 0) data.locked--;
  },

  // Fills the rectangle (the whole surface when null), clipped and written back as SDL does.
  SDL_FillRect__deps: ['$Pixels'],
  SDL_FillRect__sig: 'iiii',
  SDL_FillRect: function(surf, rect, color) {
    var data = SDL.surfaces[surf];
    var r = rect
      ? Pixels.clip(data, HEAP32[rect >> 2], HEAP32[(rect >> 2) + 1], HEAP32[(rect >> 2) + 2], HEAP32[(rect >> 2) + 3])
      : Pixels.clip(data, 0, 0, data.width, data.height);
    if (rect) {
      HEAP32[rect >> 2] = r.x;
      HEAP32[(rect >> 2) + 1] = r.y;
      HEAP32[(rect >> 2) + 2] = r.w;
      HEAP32[(rect >> 2) + 3] = r.h;
    }
    if (r.w === 0 || r.h === 0) return 0;
    if (data.inMemory) {
      // The screen has no alpha: what it holds is what the page shows.
      if (surf === SDL.screen) color |= 0xff000000;
      color >>>= 0;
      var heap = HEAPU32, start = (data.buffer >> 2) + r.y * data.width + r.x;
      if (r.w === data.width) {
        heap.fill(color, start, start + r.w * r.h);
      } else if (r.w > 8) {
        for (var row = 0; row < r.h; row++, start += data.width) heap.fill(color, start, start + r.w);
      } else {
        // A maze's squares are a few pixels wide: plain stores cost less than a call per row.
        for (var line = 0; line < r.h; line++, start += data.width) {
          for (var p = start, end = start + r.w; p < end; p++) heap[p] = color;
        }
      }
      return 0;
    }
    if (data.isFlagSet(0x00200000 /* SDL_HWPALETTE: the colour is an index */)) {
      color = data.colors32[color];
    }
    // A canvas surface: no canvas state saved and restored per fill, the colour string kept.
    if (data.fillColour !== color) {
      data.ctx.fillStyle = SDL.translateColorToCSSRGBA(color);
      data.fillColour = color;
    }
    data.ctx.fillRect(r.x, r.y, r.w, r.h);
    return 0;
  },

  // SDL's blit: the source rectangle (the whole source when null) clipped to the source, placed at
  // the destination rectangle's x, y and clipped to the destination's clip rectangle; the rectangle
  // blitted is written back. Canvas to canvas is emscripten's own drawing.
  SDL_UpperBlit__deps: ['$Pixels'],
  SDL_UpperBlit__sig: 'iiiii',
  SDL_UpperBlit: function(src, srcrect, dst, dstrect) {
    var from = SDL.surfaces[src], to = SDL.surfaces[dst];
    if (!from.inMemory && !to.inMemory) return SDL.blitSurface(src, srcrect, dst, dstrect, false);
    var sx = 0, sy = 0, w = from.width, h = from.height;
    var dx = dstrect ? HEAP32[dstrect >> 2] : 0, dy = dstrect ? HEAP32[(dstrect >> 2) + 1] : 0;
    if (srcrect) {
      sx = HEAP32[srcrect >> 2];
      sy = HEAP32[(srcrect >> 2) + 1];
      w = HEAP32[(srcrect >> 2) + 2];
      h = HEAP32[(srcrect >> 2) + 3];
      if (sx < 0) { w += sx; dx -= sx; sx = 0; }
      if (sy < 0) { h += sy; dy -= sy; sy = 0; }
      w = Math.min(w, from.width - sx);
      h = Math.min(h, from.height - sy);
    }
    var r = Pixels.clip(to, dx, dy, w, h);
    sx += r.x - dx;
    sy += r.y - dy;
    if (dstrect) {
      HEAP32[dstrect >> 2] = r.x;
      HEAP32[(dstrect >> 2) + 1] = r.y;
      HEAP32[(dstrect >> 2) + 2] = r.w;
      HEAP32[(dstrect >> 2) + 3] = r.h;
    }
    if (r.w === 0 || r.h === 0) return 0;
    if (from.inMemory && to.inMemory) {
      Pixels.blend(HEAPU32, (from.buffer >> 2) + sy * from.width + sx, from.width, to, r.x, r.y, r.w, r.h, from.alpha);
    } else if (to.inMemory) {
      var pixels = new Uint32Array(from.ctx.getImageData(sx, sy, r.w, r.h).data.buffer);
      Pixels.blend(pixels, 0, r.w, to, r.x, r.y, r.w, r.h, from.alpha);
    } else {
      // Into a canvas: the pixels through a canvas of their own, drawn as emscripten draws.
      var image = new ImageData(r.w, r.h);
      var rows = new Uint32Array(image.data.buffer);
      for (var row = 0; row < r.h; row++) {
        var at = (from.buffer >> 2) + (sy + row) * from.width + sx;
        rows.set(HEAPU32.subarray(at, at + r.w), row * r.w);
      }
      var carrier = document.createElement('canvas');
      carrier.width = r.w;
      carrier.height = r.h;
      carrier.getContext('2d').putImageData(image, 0, 0);
      var alpha = to.ctx.globalAlpha;
      to.ctx.globalAlpha = from.alpha / 255;
      to.ctx.drawImage(carrier, r.x, r.y);
      to.ctx.globalAlpha = alpha;
    }
    return 0;
  },
  SDL_BlitSurface: 'SDL_UpperBlit',
  SDL_LowerBlit: 'SDL_UpperBlit',

  // The screen reaches the page here (emscripten's own draws straight on the page's canvas).
  SDL_Flip__deps: ['$Pixels'],
  SDL_Flip__sig: 'ii',
  SDL_Flip: function(surf) {
    var data = SDL.surfaces[surf];
    if (data && data.inMemory && data.shown) Pixels.show(data);
    // Whoever measures the game may watch its frames (tests/web/perf.js does).
    if (Module['onFlip']) Module['onFlip']();
    return 0;
  },
  SDL_UpdateRect__deps: ['SDL_Flip'],
  SDL_UpdateRect: function(surf, x, y, w, h) {
    _SDL_Flip(surf);
  },
  SDL_UpdateRects__deps: ['SDL_Flip'],
  SDL_UpdateRects: function(surf, numrects, rects) {
    _SDL_Flip(surf);
  }
});
