#include "platform/desktop/Window.h"

// On a desktop the game starts in a window; F11 or Alt+Enter makes it fullscreen.
bool StartsFullscreen()
{
    return false;
}
