/*
 * One constant table drives every lookup: TranslateKeyEvent takes the button from ButtonForKey and
 * rewrites the event in place as a joystick event. Several keys may share a button, but a key
 * listed twice would only ever give its first row's.
 */
#include "platform/shared/Keyboard.h"

namespace {

// The key map. The README's and the Linux tarball's Controls tables are checked against it
// (tests/keymap_docs_test.cpp); the manual page and the web page's legend are written from it.
const KeyBinding keyMap[] = {
    {SDLK_UP, ButtonUp, "Up arrow"},
    {SDLK_LEFT, ButtonLeft, "Left arrow"},
    {SDLK_DOWN, ButtonDown, "Down arrow"},
    {SDLK_RIGHT, ButtonRight, "Right arrow"},
    {SDLK_z, ButtonB, "Z"},
    {SDLK_b, ButtonB, "B"},
    {SDLK_SPACE, ButtonB, "Space"},
    {SDLK_RETURN, ButtonStart, "Return"},
    {SDLK_KP_ENTER, ButtonStart, "keypad Enter"},
    {SDLK_ESCAPE, ButtonSelect, "Escape"},
    {SDLK_BACKSPACE, ButtonSelect, "Backspace"},
    {SDLK_RSHIFT, ButtonSelect, "Right Shift"},
};

} // namespace

KeyMapTable KeyMap()
{
    return {keyMap, sizeof keyMap / sizeof keyMap[0]};
}

int ButtonForKey(SDLKey key)
{
    for (const KeyBinding& binding : keyMap) {
        if (binding.key == key)
            return binding.button;
    }
    return -1;
}

bool IsFullscreenKey(const SDL_KeyboardEvent& key)
{
    if (key.type != SDL_KEYDOWN)
        return false;
    if (key.keysym.sym == SDLK_F11)
        return true;
    // TranslateKeyEvent ignores modifiers and would make Alt+Return a ButtonStart press, so a
    // caller that switches to fullscreen has to ask here first.
    const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

bool TranslateKeyEvent(SDL_Event* event)
{
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP)
        return false;
    // The button is looked up while the key data is still there; the assignment below replaces the
    // whole event.
    const int button = ButtonForKey(event->key.keysym.sym);
    if (button < 0)
        return false;

    *event = HandheldButtonEvent(button, event->type == SDL_KEYDOWN);
    return true;
}
