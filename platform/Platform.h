// What each platform (desktop, GP2X, PortMaster, browser, libretro core) provides to the game; CMake picks one
// platform/<name>/ folder, and the game's code calls only these.
#pragma once

#include <SDL.h>

// Called first in the engine's Init, before SDL starts: settings SDL reads as it opens.
void PreparePlatform();

// Called by the engine's Init once SDL's video is open, just before it sets the width x height
// video mode: on a desktop, how large the window shows the screen. Where SDL found no display and
// fell back, unasked, to a driver that shows nothing, a desktop says so and ends the program with
// status 1 before any window opens.
void PrepareVideoMode(int width, int height);

// Called by the engine's Init once the video mode is set: on a desktop, how the window shows the
// screen, and which events SDL keeps queued for the game.
void FinishVideoMode();

// Takes at most one event from SDL, like SDL_PollEvent, as the handheld's controls would report
// it (joystick 0 buttons). Called by the screens in place of SDL_PollEvent.
int PollControlEvent(SDL_Event* event);

// Ends the run: on the handheld, changes to "/usr/gp2x" and replaces the process with
// "/usr/gp2x/gp2xmenu". Returns when there is nothing to hand over to (always so on a desktop).
void HandOverToPlatformMenu();
