// A gamepad without hardware for tests: an SDL2 virtual joystick in the test's own process,
// attached before the game's SDL 1.2 (sdl12-compat) starts, with a raw numbering of its own.
#pragma once

#include <cstdint>
#include <string>

class VirtualPad {
public:
    // Raw numbers of the pad's controls, unlike both SDL's game-controller layout and the
    // handheld's: read as either, each would do something else.
    enum { RawSouth = 11, RawEast = 12, RawStart = 4, RawBack = 6, RawButtons = 16 };
    enum { HatCentred = 0, HatUp = 1, HatRight = 2, HatDown = 4, HatLeft = 8 };
    enum { AxisX = 0, AxisY = 1, Axes = 4 };

    // Starts SDL2's joystick and game-controller parts, attaches a pad, describes its layout to
    // SDL's game-controller database and opens it. False, with the reason, on failure.
    bool Attach(std::string* error);
    // Attaches one more pad with the same layout, as if plugged in now. False on failure.
    bool AttachAnother(std::string* error);

    // Sets a control; the game sees it at its next event poll.
    void SetButton(int raw, bool pressed);
    void SetHat(int hat);
    void SetAxis(int axis, std::int16_t value);

private:
    bool AttachOne(std::string* error);

    void* sdl2 = nullptr;     // dlopen handle of the SDL2 that sdl12-compat loads as well
    void* joystick = nullptr; // the first pad, opened through SDL2
};
