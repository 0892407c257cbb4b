// The game's controls: joystick 0 buttons on the handheld, with the desktop keyboard standing in for them.
#pragma once

#include <SDL.h>

// Button numbers of the handheld's controls on joystick 0.
enum {
    ButtonUp = 0,
    ButtonLeft = 2,
    ButtonDown = 4,
    ButtonRight = 6,
    ButtonStart = 8,
    ButtonSelect = 9,
    ButtonB = 13,
};

// Takes at most one event from SDL, like SDL_PollEvent, with key events turned into button events.
// Called by the screens in place of SDL_PollEvent.
int PollControlEvent(SDL_Event* event);

// The button a desktop key stands for, or -1 when the key means nothing to the game.
int ButtonForKey(SDLKey key);

// Turns a key press or release of a mapped key into a joystick 0 button press or release;
// leaves every other event, real joystick events included, as it is.
void TranslateKeyEvent(SDL_Event* event);
