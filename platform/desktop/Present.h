// What reaches the desktop window: on sdl12-compat a flipped frame is presented only when its
// pixels differ from the frame the window shows, or when the window may have lost that frame.
#pragma once

#include <SDL.h>

// Called as the game starts: forgets the frame the window shows, so that the first flip is
// presented, and has the window's events listened to again once the window is there.
void PreparePresentation();

// Has the next flip presented whatever it holds: the window's content may have been lost
// (called when fullscreen is switched on or off).
void RepaintWindow();

// SDL_Flip as the game's code calls it: the executables are linked with -Wl,--wrap=SDL_Flip,
// which sends every call of the game's code here. Hands the frame on to SDL's SDL_Flip when it
// must be presented (always on the classic SDL 1.2, and for any surface but the window's screen),
// else returns 0 as a successful flip does.
extern "C" int __wrap_SDL_Flip(SDL_Surface* screen);
