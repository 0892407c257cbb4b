#include "platform/desktop/Window.h"

#include "platform/desktop/Display.h"
#include "platform/desktop/Present.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int LargestScale = 3;

} // namespace

int WindowScaleFor(int usableWidth, int usableHeight, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1;
    const int fits = std::min(usableWidth / width, usableHeight / height);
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

void ToggleFullscreen()
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (screen == nullptr || SDL_WM_ToggleFullScreen(screen) == 0)
        std::fprintf(stderr, "TANGLEWAY: SDL_WM_ToggleFullScreen failed: %s\n", SDL_GetError());
    // The window changes size and mode: what it showed is gone.
    RepaintWindow();
}
