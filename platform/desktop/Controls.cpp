#include "platform/Platform.h"

#include "platform/desktop/Gamepad.h"
#include "platform/desktop/Keyboard.h"
#include "platform/desktop/Present.h"
#include "platform/desktop/Window.h"

// The desktop: keys and pads stand in for the handheld's buttons, and the window shows the
// game's screen scaled up, with keys of its own for fullscreen.

namespace {

// A pad event can stand for two button events (a stick moving across releases one direction
// and presses the other): the second waits here for the next poll.
SDL_Event pending;
bool hasPending = false;

bool IsPadEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
        return SDL_JoystickOpened(event.jaxis.which) != 0;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        return SDL_JoystickOpened(event.jbutton.which) != 0;
    default:
        return false;
    }
}

} // namespace

void PreparePlatform()
{
    PrepareWindow();
    PreparePresentation();
    PrepareGamepads();
    ResetPads();
    hasPending = false;
}

void PrepareVideoMode(int width, int height)
{
    ScaleWindowToDisplay(width, height);
}

int PollControlEvent(SDL_Event* event)
{
    if (hasPending) {
        *event = pending;
        hasPending = false;
        return 1;
    }

    // Events that are the window's business, or mean nothing, are taken and the next one read.
    while (SDL_PollEvent(event)) {
        if (event->type == SDL_KEYDOWN && IsFullscreenKey(event->key)) {
            ToggleFullscreen();
            continue;
        }
        if (!IsPadEvent(*event)) {
            // Keys, and joystick events no opened pad sent (pushed by a program), as they come.
            TranslateKeyEvent(event);
            return 1;
        }
        if (!PadsHaveControllerLayout())
            continue;
        SDL_Event produced[2];
        const int count = TranslatePadEvent(*event, produced);
        if (count == 0)
            continue;
        *event = produced[0];
        if (count > 1) {
            pending = produced[1];
            hasPending = true;
        }
        return 1;
    }
    return 0;
}
