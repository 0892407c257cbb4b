// The calls the web platform makes into the page's JavaScript (platform/web/library_page.js).
#pragma once

extern "C" {
// The next press or release from the page's own controls (gamepads, touch) as
// button | pressed << 8, or -1 when none is waiting. Called once per control poll.
int tangleway_take_page_button(void);
// Tells the page that the game has ended, so that it says so and offers another game.
void tangleway_page_game_ended(void);
}
