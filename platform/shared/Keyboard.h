// The desktop keyboard standing in for the handheld's buttons, and the window's fullscreen keys.
#pragma once

#include "platform/Buttons.h"

#include <SDL.h>

#include <cstddef>

// One key that stands for one of the handheld's buttons, with the name players read for it in
// the documents and the page's legend (tools/keys writes those from this table).
struct KeyBinding {
    SDLKey key;
    int button;
    const char* name;
};

// Every key the game maps, in the order the documents list them.
struct KeyMapTable {
    const KeyBinding* first;
    std::size_t count;
    const KeyBinding* begin() const { return first; }
    const KeyBinding* end() const { return first + count; }
};
KeyMapTable KeyMap();

// The button a desktop key stands for, or -1 when the key means nothing to the game.
int ButtonForKey(SDLKey key);

// Whether a key press is F11 or Alt+Enter, the keys that switch the window to fullscreen and back.
bool IsFullscreenKey(const SDL_KeyboardEvent& key);

// Turns a key press or release of a mapped key into a joystick 0 button press or release and
// returns true; returns false and leaves every other event, real joystick events included, as it is.
bool TranslateKeyEvent(SDL_Event* event);
