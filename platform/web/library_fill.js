// SDL_FillRect for the browser build, in place of emscripten's: the same fill, without saving and
// restoring the canvas state and building a colour string for every call. A maze is painted one
// square at a time (OFFENSIVE: nearly 7,000 fills a frame), so this is most of a frame's work.

mergeInto(LibraryManager.library, {
  SDL_FillRect__deps: ['$SDL'],
  SDL_FillRect__sig: 'iiii',
  SDL_FillRect: function(surf, rect, color) {
    var surfData = SDL.surfaces[surf];
    if (surfData.isFlagSet(0x00200000 /* SDL_HWPALETTE: the colour is an index */)) {
      color = surfData.colors32[color];
    }
    var r = rect ? SDL.loadRect(rect) : { x: 0, y: 0, w: surfData.width, h: surfData.height };
    if (surfData.clipRect) {
      r = SDL.intersectionOfRects(surfData.clipRect, r);
      if (rect) SDL.updateRect(rect, r);
    }
    // The fill colour is kept on the surface's record: a canvas taken again from SDL's pool gets a
    // new record, and the text layer restores whatever colour it changes.
    if (surfData.fillColour !== color) {
      surfData.ctx.fillStyle = SDL.translateColorToCSSRGBA(color);
      surfData.fillColour = color;
    }
    surfData.ctx.fillRect(r.x, r.y, r.w, r.h);
    return 0;
  }
});
