#include "platform/Platform.h"

#include "platform/desktop/Gamepad.h"
#include "platform/desktop/Keyboard.h"
#include "platform/desktop/Window.h"

// The desktop: keys and pads stand in for the handheld's buttons, and the window shows the
// game's screen scaled up, with keys of its own for fullscreen.

namespace {

// Button events a pad produced beyond the one already handed out, oldest first.
SDL_Event pending[2];
int pendingCount = 0;
int pendingNext = 0;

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
    PrepareGamepads();
    ResetPads();
    pendingCount = pendingNext = 0;
}

void PrepareVideoMode(int width, int height)
{
    ScaleWindowToDisplay(width, height);
}

int PollControlEvent(SDL_Event* event)
{
    if (pendingNext < pendingCount) {
        *event = pending[pendingNext++];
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
        pendingCount = count - 1;
        pendingNext = 0;
        if (pendingCount > 0)
            pending[0] = produced[1];
        return 1;
    }
    return 0;
}
