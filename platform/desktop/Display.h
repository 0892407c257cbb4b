// What the desktop's display offers a window: whether there is one at all, and the area left free
// by panels and docks.
#pragma once

// Whether SDL's video driver DRIVER leaves the player nothing to play on without having been
// asked for: it is one SDL falls back to when it finds no display (SDL2's offscreen, dummy and
// evdev, which show nothing; the classic library's dummy, and its caca and aalib, which draw the
// screen as letters in a text terminal) and REQUESTED, the value of SDL_VIDEODRIVER (null when
// unset; SDL2 takes a comma-separated list), does not name it.
bool FellBackToNoDisplay(const char* driver, const char* requested);

// Once SDL's video is open, before any window: true when SDL's video driver shows the game, or
// is the one SDL_VIDEODRIVER asked for. Otherwise closes SDL's video (giving a text terminal
// back), says on stderr that TANGLEWAY needs a display and which driver SDL fell back to, and
// returns false.
bool HasDisplay();

// The usable size of the first display, once SDL's video is open. Asks SDL2 when the SDL 1.2
// in use is sdl12-compat (SDL2 is then loaded), else SDL 1.2's desktop size; false when neither
// knows.
bool UsableDisplayArea(int* width, int* height);
