#include "platform/shared/Keyboard.h"

int ButtonForKey(SDLKey key)
{
    switch (key) {
    case SDLK_UP: return ButtonUp;
    case SDLK_LEFT: return ButtonLeft;
    case SDLK_DOWN: return ButtonDown;
    case SDLK_RIGHT: return ButtonRight;
    case SDLK_z:
    case SDLK_b:
    case SDLK_SPACE: return ButtonB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ButtonStart;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_RSHIFT: return ButtonSelect;
    default: return -1;
    }
}

bool IsFullscreenKey(const SDL_KeyboardEvent& key)
{
    if (key.type != SDL_KEYDOWN)
        return false;
    if (key.keysym.sym == SDLK_F11)
        return true;
    const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

bool TranslateKeyEvent(SDL_Event* event)
{
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP)
        return false;
    const int button = ButtonForKey(event->key.keysym.sym);
    if (button < 0)
        return false;

    *event = HandheldButtonEvent(button, event->type == SDL_KEYDOWN);
    return true;
}
