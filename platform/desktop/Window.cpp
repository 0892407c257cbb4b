#include "platform/desktop/Window.h"

#include "platform/desktop/Display.h"
#include "platform/desktop/Present.h"
#include "platform/desktop/Sdl2.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int LargestScale = 3;

// Room kept for the frame a window manager puts round the window: a title bar and a bottom edge
// (GNOME's are 37 pixels and none, KDE's 30 and 1, Windows' 31 and 8) and the side borders.
const int FrameWidth = 16;
const int FrameHeight = 40;

// Has SDL2's renderer beneath sdl12-compat scale the screen by whole factors only. sdl12-compat
// gives its renderer the screen's size as the logical size and lets SDL2 fit that to whatever
// the window is: by the window's ratio (4.5 in a 1920 x 1080 fullscreen, 2.25 on a 720 x 720
// panel) unless whole factors are asked for. Nothing to do on the classic SDL 1.2, which never
// scales.
void ScaleByWholeFactors()
{
    void* window = Sdl12CompatWindow();
    if (window == nullptr)
        return;
    using GetRendererCall = void* (*)(void* window);
    using SetIntegerScaleCall = int (*)(void* renderer, int enable);
    using GetErrorCall = const char* (*)();
    const auto getRenderer = reinterpret_cast<GetRendererCall>(Sdl2Function("SDL_GetRenderer"));
    const auto setIntegerScale = reinterpret_cast<SetIntegerScaleCall>(Sdl2Function("SDL_RenderSetIntegerScale"));
    const auto getError = reinterpret_cast<GetErrorCall>(Sdl2Function("SDL_GetError"));
    if (getRenderer == nullptr || setIntegerScale == nullptr) {
        std::fprintf(stderr, "TANGLEWAY: this SDL2 has no SDL_RenderSetIntegerScale (2.0.5 and later have): "
                             "the screen is scaled by the window's ratio\n");
        return;
    }
    void* renderer = getRenderer(window);
    if (renderer == nullptr || setIntegerScale(renderer, 1) != 0)
        std::fprintf(stderr, "TANGLEWAY: SDL_RenderSetIntegerScale failed: %s\n",
                     getError != nullptr ? getError() : "SDL2 gives no reason");
}

// Gives sdl12-compat's window the whole display, before it is made fullscreen. A panel's KMSDRM
// does this by itself and a window manager when asked for fullscreen; an X server without one
// (a handheld's X11 firmware) leaves the window where and as large as it was, while SDL2 renders
// for the display's size, which would show the picture cut and shifted.
void CoverDisplay()
{
    void* window = Sdl12CompatWindow();
    if (window == nullptr)
        return;
    using DisplayIndexCall = int (*)(void* window);
    using DisplayBoundsCall = int (*)(int displayIndex, Sdl2Rect* rect);
    using SetWindowXYCall = void (*)(void* window, int x, int y);
    const auto displayIndex = reinterpret_cast<DisplayIndexCall>(Sdl2Function("SDL_GetWindowDisplayIndex"));
    const auto displayBounds = reinterpret_cast<DisplayBoundsCall>(Sdl2Function("SDL_GetDisplayBounds"));
    const auto setPosition = reinterpret_cast<SetWindowXYCall>(Sdl2Function("SDL_SetWindowPosition"));
    const auto setSize = reinterpret_cast<SetWindowXYCall>(Sdl2Function("SDL_SetWindowSize"));
    Sdl2Rect bounds{};
    if (displayIndex == nullptr || displayBounds == nullptr || setPosition == nullptr || setSize == nullptr)
        return;
    const int display = displayIndex(window);
    if (display < 0 || displayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return;
    setPosition(window, bounds.x, bounds.y);
    setSize(window, bounds.w, bounds.h);
}

} // namespace

int WindowScaleFor(int usableWidth, int usableHeight, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1;
    const int fits = std::min((usableWidth - FrameWidth) / width, (usableHeight - FrameHeight) / height);
    return std::clamp(fits, 1, LargestScale);
}

void PrepareWindow()
{
    // sdl12-compat reads its hints from the environment as it opens; the classic library
    // ignores them and shows the screen as it is. A choice already made there is kept.
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
}

void ScaleWindowToDisplay(int width, int height)
{
    const char* chosen = std::getenv("SDL12COMPAT_WINDOW_SCALING");
    if (chosen != nullptr && *chosen != '\0')
        return;

    int usableWidth = 0;
    int usableHeight = 0;
    UsableDisplayArea(&usableWidth, &usableHeight);
    const int scale = WindowScaleFor(usableWidth, usableHeight, width, height);
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale).c_str(), 1);
}

void ShowWindow()
{
    ScaleByWholeFactors();
    const SDL_Surface* screen = SDL_GetVideoSurface();
    if (StartsFullscreen() && screen != nullptr && (screen->flags & SDL_FULLSCREEN) == 0) {
        CoverDisplay();
        ToggleFullscreen();
    }
}

void ToggleFullscreen()
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (screen == nullptr || SDL_WM_ToggleFullScreen(screen) == 0)
        std::fprintf(stderr, "TANGLEWAY: SDL_WM_ToggleFullScreen failed: %s\n", SDL_GetError());
    // The window changes size and mode: what it showed is gone.
    RepaintWindow();
}
