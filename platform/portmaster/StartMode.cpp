#include "platform/desktop/Window.h"

// A handheld's panel shows the one window at its own size whatever is asked (SDL2's KMSDRM back
// end), and PortMaster on a PC shows ports fullscreen: the port starts fullscreen on every back
// end, so an X11 or Wayland screen takes the same path as a panel.
bool StartsFullscreen()
{
    return true;
}
