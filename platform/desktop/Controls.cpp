#include "platform/desktop/Controls.h"

#include "platform/Platform.h"
#include "platform/desktop/Gamepad.h"
#include "platform/shared/Keyboard.h"
#include "platform/desktop/Window.h"

// The desktop: keys and pads stand in for the handheld's buttons, and only those reach the
// screens. A screen takes one event a pass (125 ms on the menu), so anything else handed to it
// (a brush of the mouse is a hundred motion events) would hold up the keys behind it, and SDL's
// queue of 128 events would drop presses and releases outright once it filled.

namespace {

// A pad event can stand for two button events (a stick moving across releases one direction
// and presses the other): the second waits here for the next poll.
SDL_Event pending;
bool hasPending = false;

// Events the game never acts on, which SDL is told not to queue at all. Window events that the
// picture depends on are still heard where frames are presented (Present.cpp listens to SDL2).
const Uint8 unwantedEvents[] = {
    SDL_ACTIVEEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
    SDL_VIDEORESIZE, SDL_VIDEOEXPOSE, SDL_SYSWMEVENT,
};

bool IsJoystickEvent(const SDL_Event& event)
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

// Whether an opened pad sent a joystick event (rather than a program pushing it).
bool IsPadEvent(const SDL_Event& event)
{
    const bool button = event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP;
    return SDL_JoystickOpened(button ? event.jbutton.which : event.jaxis.which) != 0;
}

// Turns one joystick event into the control it stands for, if any: a pad's through its
// game-controller layout, and a button pushed by a program as the handheld's own button.
bool TranslateJoystickEvent(SDL_Event* event)
{
    if (!IsPadEvent(*event))
        return event->type == SDL_JOYBUTTONDOWN || event->type == SDL_JOYBUTTONUP;
    if (!PadsHaveControllerLayout())
        return false;
    SDL_Event produced[2];
    const int count = TranslatePadEvent(*event, produced);
    if (count == 0)
        return false;
    *event = produced[0];
    if (count > 1) {
        pending = produced[1];
        hasPending = true;
    }
    return true;
}

} // namespace

void PrepareControls()
{
    PrepareGamepads();
    ResetPads();
    hasPending = false;
}

void QueueOnlyControls()
{
    for (const Uint8 type : unwantedEvents)
        SDL_EventState(type, SDL_IGNORE);
}

int PollControlEvent(SDL_Event* event)
{
    if (hasPending) {
        *event = pending;
        hasPending = false;
        return 1;
    }

    // Everything that is not a control is taken and dropped here, however much of it is queued.
    while (SDL_PollEvent(event)) {
        if (event->type == SDL_QUIT)
            return 1;
        if (event->type == SDL_KEYDOWN && IsFullscreenKey(event->key)) {
            ToggleFullscreen();
            continue;
        }
        if (TranslateKeyEvent(event))
            return 1;
        if (IsJoystickEvent(*event) && TranslateJoystickEvent(event))
            return 1;
    }
    return 0;
}
