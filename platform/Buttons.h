// The handheld's controls as the game reads them: button numbers of joystick 0.
#pragma once

enum {
    ButtonUp = 0,
    ButtonLeft = 2,
    ButtonDown = 4,
    ButtonRight = 6,
    ButtonStart = 8,
    ButtonSelect = 9,
    ButtonB = 13,
};
