#include "platform/Buttons.h"
#include "platform/Platform.h"
#include "platform/desktop/Keyboard.h"
#include "platform/web/PageBridge.h"

// In a browser the keys are the desktop's; gamepads and the touch controls are read by the page,
// which queues their presses and releases as the handheld's buttons.

namespace {

// Fills in a joystick 0 button event from the page's queue; false when the queue is empty.
bool TakePageButton(SDL_Event* event)
{
    const int taken = tangleway_take_page_button();
    if (taken < 0)
        return false;
    *event = HandheldButtonEvent(taken & 0xFF, (taken >> 8) != 0);
    return true;
}

// SDL's own gamepad events: its numbering is the browser's, not the handheld's, and it only sees
// the gamepads present at start-up, so the page's reading replaces them.
bool IsSdlJoystickEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        return true;
    default:
        return false;
    }
}

} // namespace

int PollControlEvent(SDL_Event* event)
{
    if (TakePageButton(event))
        return 1;
    while (SDL_PollEvent(event)) {
        if (IsSdlJoystickEvent(*event))
            continue;
        TranslateKeyEvent(event);
        return 1;
    }
    return 0;
}
