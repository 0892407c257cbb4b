// SDL_ttf for the browser build, in place of emscripten's: the game's TrueType font drawn with the
// page's copy of it (loaded before the game starts), each glyph on the desktop's pixel grid.
//
// The desktop's SDL_ttf (FreeType) makes a text surface ascent - descent + 1 pixels high, puts the
// baseline on row `ascent`, and advances each glyph by its advance rounded to whole pixels.
// Emscripten's own version draws the whole string at the canvas' fractional advances with its
// baseline on the bottom row, which puts the glyphs several pixels lower and the texts too short.
// Blended texts keep the rasteriser's coverage as alpha; solid texts have none (each pixel fully
// the colour or fully transparent), as the desktop's colour-keyed 8-bit surfaces have. A text is
// rasterised once, on a canvas, and then kept as pixels: its surfaces hold them in memory
// (library_surface.js), to be blended onto the screen there.

mergeInto(LibraryManager.library, {
  $TTF__deps: ['$SDL', '$Pixels'],
  $TTF: {
    // A TrueType file's design metrics: units per em, ascender and descender (head and hhea tables).
    readMetrics: function(bytes) {
      var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      var tables = {};
      var count = view.getUint16(4);
      for (var i = 0; i < count; i++) {
        var entry = 12 + 16 * i;
        var tag = String.fromCharCode(bytes[entry], bytes[entry + 1], bytes[entry + 2], bytes[entry + 3]);
        tables[tag] = view.getUint32(entry + 8);
      }
      if (tables['head'] === undefined || tables['hhea'] === undefined) return null;
      return {
        unitsPerEm: view.getUint16(tables['head'] + 18),
        ascender: view.getInt16(tables['hhea'] + 4),
        descender: view.getInt16(tables['hhea'] + 6)
      };
    },

    setError: function(message) {
      Pixels.setError(message);
    },

    // A 2D context to measure and draw texts on, at least width x height, cleared; its pixels
    // are read back, so the browser keeps it in memory.
    scratch: null,
    context: function(width, height) {
      if (!TTF.scratch) {
        var canvas = document.createElement('canvas');
        TTF.scratch = canvas.getContext('2d', { willReadFrequently: true });
      }
      var ctx = TTF.scratch;
      if (ctx.canvas.width < width || ctx.canvas.height < height) {
        ctx.canvas.width = Math.max(ctx.canvas.width, width);
        ctx.canvas.height = Math.max(ctx.canvas.height, height);
      }
      ctx.clearRect(0, 0, width, height);
      return ctx;
    },

    // Where each glyph of a text goes, as the desktop lays it out; null for a text with no width.
    layout: function(fontData, text) {
      var x = 0, minx = 0, maxx = 0, xs = [];
      for (var i = 0; i < text.length; i++) {
        var glyph = fontData.glyphs[text[i]];
        if (!glyph) {
          var ctx = TTF.context(0, 0);
          ctx.font = fontData.css;
          var m = ctx.measureText(text[i]);
          // FreeType rounds a hinted advance to the nearest pixel, halves upwards.
          glyph = fontData.glyphs[text[i]] = {
            advance: Math.floor(m.width + 0.5),
            minx: Math.floor(-m.actualBoundingBoxLeft),
            maxx: Math.ceil(m.actualBoundingBoxRight)
          };
        }
        minx = Math.min(minx, x + glyph.minx);
        maxx = Math.max(maxx, x + Math.max(glyph.advance, glyph.maxx));
        xs.push(x);
        x += glyph.advance;
      }
      if (maxx - minx <= 0) return null;
      return { xs: xs, left: -minx, width: maxx - minx };
    },

    // A text's pixels in the colour r, g, b (RGBA8888, as SDL surfaces hold them here): blended,
    // each pixel the colour with the rasteriser's coverage as alpha; solid, the colour where a
    // pixel is at least half covered and transparent elsewhere. Null for a text with no width.
    draw: function(fontData, text, r, g, b, solid) {
      var placed = TTF.layout(fontData, text);
      if (!placed) return null;
      var width = placed.width, height = fontData.height;
      var ctx = TTF.context(width, height);
      ctx.font = fontData.css;
      ctx.textBaseline = 'alphabetic';
      // Drawn in its own colour: the rasteriser's coverage depends on it.
      ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      for (var i = 0; i < text.length; i++) {
        ctx.fillText(text[i], placed.left + placed.xs[i], fontData.ascent);
      }
      var coverage = ctx.getImageData(0, 0, width, height).data;
      var colour = r | (g << 8) | (b << 16);
      var pixels = new Uint32Array(width * height);
      for (var p = 0; p < pixels.length; p++) {
        var a = coverage[p * 4 + 3];
        if (solid) a = a >= 128 ? 255 : 0;
        if (a) pixels[p] = (colour | (a << 24)) >>> 0;
      }
      return { width: width, height: height, pixels: pixels };
    },

    // Measures and rasterises every printable ASCII glyph of a font once (the same measurements
    // layout would make when a text first needs them), so that the first frame's texts find the
    // browser's font machinery started. Runs while the game waits out its first frame.
    warmed: {},
    warm: function(fontData) {
      if (TTF.warmed[fontData.css]) return;
      TTF.warmed[fontData.css] = true;
      var glyphs = '';
      for (var code = 32; code < 127; code++) glyphs += String.fromCharCode(code);
      var placed = TTF.layout(fontData, glyphs);
      if (!placed) return;
      var ctx = TTF.context(placed.width, fontData.height);
      ctx.font = fontData.css;
      ctx.textBaseline = 'alphabetic';
      ctx.fillStyle = '#fff';
      for (var i = 0; i < glyphs.length; i++) {
        ctx.fillText(glyphs[i], placed.left + placed.xs[i], fontData.ascent);
      }
      ctx.getImageData(0, 0, placed.width, fontData.height);
    },

    // Texts already drawn, by font, colour, kind and text: the screens draw the same few texts
    // every frame.
    drawn: null,

    // A new SDL surface holding the text in the colour at `color` (an SDL_Color), or 0.
    render: function(font, textPtr, color, solid) {
      var fontData = SDL.fonts[font];
      if (!fontData) {
        TTF.setError('Passed a NULL font');
        return 0;
      }
      var text = UTF8ToString(textPtr);
      var r = HEAPU8[color], g = HEAPU8[color + 1], b = HEAPU8[color + 2];
      var key = font + '|' + r + ',' + g + ',' + b + '|' + solid + '|' + text;
      if (!TTF.drawn) TTF.drawn = new Map();
      var drawn = TTF.drawn.get(key);
      if (!drawn) {
        drawn = TTF.draw(fontData, text, r, g, b, solid);
        if (!drawn) {
          TTF.setError('Text has zero width');
          return 0;
        }
        if (TTF.drawn.size >= 256) TTF.drawn.clear();
        TTF.drawn.set(key, drawn);
      }
      var surf = Pixels.make(drawn.width, drawn.height, 'text:' + text);
      if (!surf) {
        TTF.setError('Out of memory for the text "' + text + '"');
        return 0;
      }
      HEAPU32.set(drawn.pixels, SDL.surfaces[surf].buffer >> 2);
      return surf;
    }
  },

  // Opens a font the page has loaded (Module.gameFonts, by path); 0 with an error otherwise.
  TTF_OpenFont__sig: 'iii',
  TTF_OpenFont__deps: ['$TTF', '$SDL', '$PATH'],
  TTF_OpenFont: function(filename, size) {
    var path = PATH.normalize(UTF8ToString(filename));
    var loaded = (Module['gameFonts'] || {})[path];
    if (!loaded) {
      TTF.setError("Couldn't open " + path + ': the page has not loaded it');
      return 0;
    }
    var metrics = TTF.readMetrics(loaded.bytes);
    if (!metrics || !metrics.unitsPerEm) {
      TTF.setError(path + ' is not a TrueType font');
      return 0;
    }
    // As SDL_ttf computes them at 72 dpi: size pixels per em, ascent and descent rounded up.
    var ascent = Math.ceil(metrics.ascender * size / metrics.unitsPerEm);
    var descent = Math.ceil(metrics.descender * size / metrics.unitsPerEm);
    var fontData = {
      name: path,
      size: size,
      css: size + 'px "' + loaded.family + '"',
      ascent: ascent,
      descent: descent,
      height: ascent - descent + 1,
      glyphs: {}
    };
    var id = SDL.fonts.length;
    SDL.fonts.push(fontData);
    setTimeout(function() { TTF.warm(fontData); }, 0);
    return id;
  },

  TTF_RenderText_Blended__sig: 'iiii',
  TTF_RenderText_Blended__deps: ['$TTF'],
  TTF_RenderText_Blended: function(font, text, color) {
    return TTF.render(font, text, color, false);
  },
  TTF_RenderText_Shaded: 'TTF_RenderText_Blended',
  TTF_RenderUTF8_Blended: 'TTF_RenderText_Blended',

  TTF_RenderText_Solid__sig: 'iiii',
  TTF_RenderText_Solid__deps: ['$TTF'],
  TTF_RenderText_Solid: function(font, text, color) {
    return TTF.render(font, text, color, true);
  },
  TTF_RenderUTF8_Solid: 'TTF_RenderText_Solid',

  TTF_SizeText__sig: 'iiiii',
  TTF_SizeText__deps: ['$TTF'],
  TTF_SizeText: function(font, text, w, h) {
    var fontData = SDL.fonts[font];
    var placed = TTF.layout(fontData, UTF8ToString(text));
    if (w) {{{ makeSetValue('w', '0', 'placed ? placed.width : 0', 'i32') }}};
    if (h) {{{ makeSetValue('h', '0', 'fontData.height', 'i32') }}};
    return 0;
  },
  TTF_SizeUTF8: 'TTF_SizeText',

  TTF_FontHeight__sig: 'ii',
  TTF_FontHeight: function(font) {
    return SDL.fonts[font].height;
  },
  TTF_FontAscent__sig: 'ii',
  TTF_FontAscent: function(font) {
    return SDL.fonts[font].ascent;
  },
  TTF_FontDescent__sig: 'ii',
  TTF_FontDescent: function(font) {
    return SDL.fonts[font].descent;
  },
  TTF_FontLineSkip: 'TTF_FontHeight'
});
