/*
 * Turns pad events, numbered in sdl12-compat's game-controller layout, into the handheld's button
 * events. Buttons are looked up afresh each time, while the left stick's direction is remembered
 * per axis, so that only a change of direction yields events.
 */
#include "platform/desktop/Gamepad.h"

#include "platform/Buttons.h"
#include "platform/desktop/Sdl2.h"

#include <cstdlib>

namespace {

// SDL2's game-controller buttons and axes, by the numbers sdl12-compat reports them with.
enum {
    PadSouth = 0,
    PadEast = 1,
    PadBack = 4,
    PadStart = 6,
    PadDpadUp = 11,
    PadDpadDown = 12,
    PadDpadLeft = 13,
    PadDpadRight = 14,
};
enum {
    PadLeftX = 0,
    PadLeftY = 1,
};

// Where the left stick points on each axis, -1, 0 or 1.
int stickX = 0;
int stickY = 0;

// A stick axis that changes side: release the direction it left, press the one it reached.
int MoveStickAxis(int* axis, int now, int negativeButton, int positiveButton, SDL_Event out[2])
{
    int count = 0;
    if (now == *axis)
        return 0;
    // The release goes out before the press, so opposite directions are not held together. With
    // the axis at -1, a value of 20000 gives now = 1: out[0] releases negativeButton, out[1]
    // presses positiveButton, and 2 is returned.
    if (*axis != 0)
        out[count++] = HandheldButtonEvent(*axis < 0 ? negativeButton : positiveButton, false);
    if (now != 0)
        out[count++] = HandheldButtonEvent(now < 0 ? negativeButton : positiveButton, true);
    *axis = now;
    return count;
}

} // namespace

void PrepareGamepads()
{
    // The last argument overwrites a value already in the environment, since the numbers above
    // hold only in this layout.
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 1);
}

bool PadsHaveControllerLayout()
{
    return RunsOnSdl12Compat();
}

int ButtonForPadButton(int padButton)
{
    switch (padButton) {
    case PadDpadUp: return ButtonUp;
    case PadDpadLeft: return ButtonLeft;
    case PadDpadDown: return ButtonDown;
    case PadDpadRight: return ButtonRight;
    case PadSouth:
    case PadEast: return ButtonB;
    case PadStart: return ButtonStart;
    case PadBack: return ButtonSelect;
    default: return -1;
    }
}

int TranslatePadEvent(const SDL_Event& event, SDL_Event out[2])
{
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        const int button = ButtonForPadButton(event.jbutton.button);
        // Zero is a real button (ButtonUp), so only a negative result means unmapped.
        if (button < 0)
            return 0;
        out[0] = HandheldButtonEvent(button, event.type == SDL_JOYBUTTONDOWN);
        return 1;
    }
    case SDL_JOYAXISMOTION:
        if (event.jaxis.axis == PadLeftX)
            return MoveStickAxis(&stickX, StickDirection(event.jaxis.value), ButtonLeft, ButtonRight, out);
        if (event.jaxis.axis == PadLeftY)
            return MoveStickAxis(&stickY, StickDirection(event.jaxis.value), ButtonUp, ButtonDown, out);
        return 0;
    default:
        return 0;
    }
}

void ResetPads()
{
    // No releases are sent for a direction still held.
    stickX = 0;
    stickY = 0;
}
