#include "platform/Platform.h"
#include "platform/desktop/Keyboard.h"

// On a desktop the keyboard stands in for the handheld's buttons (platform/desktop/Keyboard.cpp,
// which the browser build shares); a real joystick 0 reports them as they are.

int PollControlEvent(SDL_Event* event)
{
    if (!SDL_PollEvent(event))
        return 0;
    TranslateKeyEvent(event);
    return 1;
}
