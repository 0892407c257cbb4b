// The page's side of platform/web/PageBridge.h: what the game asks of the page (platform/web/page.js).

mergeInto(LibraryManager.library, {
  tangleway_take_page_button: function() {
    var take = Module['takePageButton'];
    return take ? take() : -1;
  },

  tangleway_page_game_ended: function() {
    if (Module['onGameEnded']) Module['onGameEnded']();
  }
});
