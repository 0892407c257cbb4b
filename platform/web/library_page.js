// The page's side of platform/web/PageBridge.h: what the game asks of the page (platform/web/page.js).

mergeInto(LibraryManager.library, {
  tangleway_take_page_button: function() {
    var take = Module['takePageButton'];
    return take ? take() : -1;
  },

  tangleway_page_game_ended: function() {
    if (Module['onGameEnded']) Module['onGameEnded']();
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
