// The handheld's controls as the game reads them: button numbers of joystick 0.
#pragma once

#include <SDL.h>

enum {
    ButtonUp = 0,
    ButtonLeft = 2,
    ButtonDown = 4,
    ButtonRight = 6,
    ButtonStart = 8,
    ButtonSelect = 9,
    ButtonB = 13,
};

// A press or release of one of those buttons, as joystick 0 reports it. Used by the platforms
// whose keys, pads or touch controls stand in for the handheld's.
inline SDL_Event HandheldButtonEvent(int button, bool pressed)
{
    SDL_Event event{};
    event.jbutton.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// Where a stick points on one axis, from SDL's and libretro's axis value (-32768 to 32767, up and
// left negative): -1 or 1 once pushed half its throw, 0 nearer the centre, so that a worn stick
// resting slightly off centre points nowhere. The desktop's pads and the libretro core's RetroPad
// both read their left stick so.
constexpr int StickHalfThrow = 16384;
constexpr int StickDirection(int value)
{
    return value <= -StickHalfThrow ? -1 : value >= StickHalfThrow ? 1 : 0;
}
