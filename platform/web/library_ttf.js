// SDL_ttf for the browser build, in place of emscripten's: the game's TrueType font drawn with the
// page's copy of it (loaded before the game starts), each glyph on the desktop's pixel grid.
//
// The desktop's SDL_ttf (FreeType) makes a text surface ascent - descent + 1 pixels high, puts the
// baseline on row `ascent`, and advances each glyph by its advance rounded to whole pixels.
// Emscripten's own version draws the whole string at the canvas' fractional advances with its
// baseline on the bottom row, which puts the glyphs several pixels lower and the texts too short.
// Blended texts keep the rasteriser's coverage as alpha; solid texts have none (each pixel fully
// the colour or fully transparent), as the desktop's colour-keyed 8-bit surfaces have.

mergeInto(LibraryManager.library, {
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
      if (SDL.errorMessage) _free(SDL.errorMessage);
      SDL.errorMessage = allocateUTF8(message);
    },

    // Where each glyph of a text goes, as the desktop lays it out; null for a text with no width.
    layout: function(fontData, text) {
      var ctx = SDL_ttfContext();
      ctx.font = fontData.css;
      var x = 0, minx = 0, maxx = 0, xs = [];
      for (var i = 0; i < text.length; i++) {
        var glyph = fontData.glyphs[text[i]];
        if (!glyph) {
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

    // Texts already drawn, by font, colour, kind and text: the screens draw the same few texts
    // every frame, and copying pixels costs less than laying glyphs out again.
    drawn: null,

    // A new SDL surface holding the text in the colour at `color` (an SDL_Color), or 0.
    render: function(font, textPtr, color, solid) {
      var fontData = SDL.fonts[font];
      if (!fontData) {
        TTF.setError('Passed a NULL font');
        return 0;
      }
      var text = UTF8ToString(textPtr);
      var placed = TTF.layout(fontData, text);
      if (!placed) {
        TTF.setError('Text has zero width');
        return 0;
      }
      var r = HEAPU8[color], g = HEAPU8[color + 1], b = HEAPU8[color + 2];
      var surf = SDL.makeSurface(placed.width, fontData.height, 0, false, 'text:' + text);
      var ctx = SDL.surfaces[surf].ctx;
      var key = fontData.css + '|' + r + ',' + g + ',' + b + '|' + solid + '|' + text;
      if (!TTF.drawn) TTF.drawn = new Map();
      var copy = TTF.drawn.get(key);
      if (copy) {
        ctx.drawImage(copy, 0, 0);
        return surf;
      }
      ctx.save();
      ctx.font = fontData.css;
      ctx.textBaseline = 'alphabetic';
      ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      for (var i = 0; i < text.length; i++) {
        ctx.fillText(text[i], placed.left + placed.xs[i], fontData.ascent);
      }
      ctx.restore();
      if (solid) {
        // No anti-aliasing: a pixel at least half covered is the colour, any other is transparent.
        var image = ctx.getImageData(0, 0, placed.width, fontData.height);
        var data = image.data;
        for (var p = 0; p < data.length; p += 4) {
          var on = data[p + 3] >= 128;
          data[p] = r;
          data[p + 1] = g;
          data[p + 2] = b;
          data[p + 3] = on ? 255 : 0;
        }
        ctx.putImageData(image, 0, 0);
      }
      if (TTF.drawn.size >= 256) TTF.drawn.clear();
      copy = document.createElement('canvas');
      copy.width = placed.width;
      copy.height = fontData.height;
      copy.getContext('2d').drawImage(ctx.canvas, 0, 0);
      TTF.drawn.set(key, copy);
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
    var id = SDL.fonts.length;
    SDL.fonts.push({
      name: path,
      size: size,
      css: size + 'px "' + loaded.family + '"',
      ascent: ascent,
      descent: descent,
      height: ascent - descent + 1,
      glyphs: {}
    });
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
