// The desktop keyboard standing in for the handheld's buttons, and the window's fullscreen keys.
#pragma once

#include "platform/Buttons.h"

#include <SDL.h>

// The button a desktop key stands for, or -1 when the key means nothing to the game.
int ButtonForKey(SDLKey key);

// Whether a key press is F11 or Alt+Enter, the keys that switch the window to fullscreen and back.
bool IsFullscreenKey(const SDL_KeyboardEvent& key);

// Turns a key press or release of a mapped key into a joystick 0 button press or release and
// returns true; returns false and leaves every other event, real joystick events included, as it is.
bool TranslateKeyEvent(SDL_Event* event);
