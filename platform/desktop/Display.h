// What the desktop's display offers a window: the area left free by panels and docks.
#pragma once

// The usable size of the first display, once SDL's video is open. Asks SDL2 when the SDL 1.2
// in use is sdl12-compat (SDL2 is then loaded), else SDL 1.2's desktop size; false when neither
// knows.
bool UsableDisplayArea(int* width, int* height);
