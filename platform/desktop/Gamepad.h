// Gamepads on a desktop: pads in SDL's game-controller layout turned into the handheld's buttons.
#pragma once

#include <SDL.h>

// Called before SDL starts: asks sdl12-compat to report pads through SDL2's game-controller
// database, so that button and axis numbers are the same whatever the pad.
void PrepareGamepads();

// Whether the SDL 1.2 in use reports pads in the game-controller layout (sdl12-compat does;
// the classic library gives each pad's raw numbering, which says nothing about its layout).
bool PadsHaveControllerLayout();

// The handheld button a game-controller button stands for, or -1 when it means nothing here.
int ButtonForPadButton(int padButton);

// Turns one game-controller event of a pad into at most two joystick 0 button events of the
// handheld (a stick moving across releases one direction and presses the other), written to
// out. Returns how many; 0 for events that mean nothing to the game. Remembers where the
// stick points between calls.
int TranslatePadEvent(const SDL_Event& event, SDL_Event out[2]);

// Forgets where the stick points, as at start-up.
void ResetPads();
