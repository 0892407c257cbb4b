// sdl12-compat's window as SDL2 holds it, read and stirred by a test on the dummy video driver:
// what the last present left in it, and the events a desktop sends a window.
#pragma once

#include <cstdint>
#include <string>

class Sdl2Window {
public:
    // Finds the window sdl12-compat opened for the video mode. False, with the reason, if none.
    bool Find(std::string* error);

    // The size of the window's pixels, as presents fill them.
    int Width();
    int Height();
    // The colour of a window pixel, as 0xRRGGBB.
    std::uint32_t Rgb(int x, int y);

    // Paints every pixel of the window a colour that no frame of the game has, straight into
    // SDL2's window surface: a present paints over it, anything less leaves it.
    void Mark();
    // How many pixels of the window still show the mark.
    long MarkedPixels();

    // SDL2's events about a window or its renderer that a test may send.
    enum Event {
        Shown,              // SDL_WINDOWEVENT_SHOWN
        Exposed,            // SDL_WINDOWEVENT_EXPOSED
        Maximized,          // SDL_WINDOWEVENT_MAXIMIZED
        Restored,           // SDL_WINDOWEVENT_RESTORED
        FocusGained,        // SDL_WINDOWEVENT_FOCUS_GAINED
        DisplayChanged,     // SDL_WINDOWEVENT_DISPLAY_CHANGED
        RenderTargetsReset, // SDL_RENDER_TARGETS_RESET
        RenderDeviceReset,  // SDL_RENDER_DEVICE_RESET
    };
    // Sends one through SDL2's queue, as the desktop would.
    void Send(Event event);
    // Gives the window a new size, as a window manager would.
    void Resize(int width, int height);

private:
    void* sdl2 = nullptr;   // dlopen handle of the SDL2 that sdl12-compat has loaded
    void* window = nullptr; // SDL2's SDL_Window
};
