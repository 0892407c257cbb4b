// The page's side of platform/web/PageBridge.h: what the game asks of the page (platform/web/page.js).

mergeInto(LibraryManager.library, {
  tangleway_take_page_button: function() {
    var take = Module['takePageButton'];
    return take ? take() : -1;
  },

  tangleway_page_game_ended: function() {
    if (Module['onGameEnded']) Module['onGameEnded']();
  },

  // Emscripten's SDL_Init (3.1.6), which the one below wraps.
  tangleway_sdl_init: LibraryManager.library.SDL_Init,
  tangleway_sdl_init__deps: LibraryManager.library.SDL_Init__deps,

  // Emscripten's SDL_Init, less its listener for the window's unload. That listener queues SDL_QUIT
  // and runs emscripten's main loop once more as the page goes; this game's loop is its own
  // (ASYNCIFY), never emscripten's, so the listener did nothing, but browsers deprecate unload
  // listeners and keep a page that has one out of their back/forward cache. SDL_Init adds it with
  // its other listeners, so window.addEventListener passes over 'unload' while it runs.
  SDL_Init__deps: ['tangleway_sdl_init'],
  SDL_Init__sig: 'ii',
  SDL_Init: function(flags) {
    var add = window.addEventListener;
    window.addEventListener = function(type, listener, options) {
      if (type !== 'unload') add.call(window, type, listener, options);
    };
    try {
      return _tangleway_sdl_init(flags);
    } finally {
      delete window.addEventListener;
    }
  },

  // Emscripten's SDL_SetVideoMode (3.1.6) has SDL queue every mouse and touch event over the
  // canvas: it listens there, in the capture phase, with SDL.receiveEvent. The game reads no
  // pointer, and its screens take one event a pass, so the video mode (library_surface.js) takes
  // those listeners off again and SDL queues none of it. The page's own touch controls are
  // elements of their own and keep working; the keys, focus and visibility SDL listens to on the
  // document and the window stay with it.
  $PagePointer__deps: ['$SDL'],
  $PagePointer: {
    Events: ['touchstart', 'touchend', 'touchmove', 'mousedown', 'mouseup', 'mousemove', 'DOMMouseScroll',
      'mousewheel', 'wheel', 'mouseout'],
    // Takes SDL's listeners off the canvas.
    ignore: function() {
      var canvas = Module['canvas'];
      PagePointer.Events.forEach(function(type) {
        canvas.removeEventListener(type, SDL.receiveEvent, true);
      });
    }
  }
});
