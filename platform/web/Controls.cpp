#include "platform/Buttons.h"
#include "platform/Platform.h"
#include "platform/shared/Keyboard.h"
#include "platform/web/PageBridge.h"

// In a browser the keys are the desktop's; gamepads and the touch controls are read by the page,
// which queues their presses and releases as the handheld's buttons. The screens take one event
// a pass (125 ms on the menu), so only the events they act on reach them: the page's buttons,
// mapped keys and quit. Everything else SDL queues (the mouse over the canvas, focus and
// visibility changes, keys the game does not use, SDL's own joystick events, whose numbering is
// the browser's and which see only the gamepads present at start-up) is dropped here.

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

} // namespace

int PollControlEvent(SDL_Event* event)
{
    if (TakePageButton(event))
        return 1;
    while (SDL_PollEvent(event)) {
        if (event->type == SDL_QUIT || TranslateKeyEvent(event))
            return 1;
    }
    return 0;
}
