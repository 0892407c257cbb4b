#include "platform/desktop/Display.h"

#include "platform/desktop/Sdl2.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The drivers SDL falls back to when it finds no display. Their names are SDL's own, the same in
// SDL_VideoDriverName on sdl12-compat (SDL2's) and on the classic library.
const char* const NoDisplayDrivers[] = {"offscreen", "dummy", "evdev", "caca", "aalib"};

// Whether the comma-separated LIST names DRIVER, as SDL2 reads SDL_VIDEODRIVER (any case).
bool ListNames(const char* list, const char* driver)
{
    const std::size_t length = std::strlen(driver);
    for (const char* entry = list;; ++entry) {
        const std::size_t entryLength = std::strcspn(entry, ",");
        if (entryLength == length && strncasecmp(entry, driver, length) == 0)
            return true;
        entry += entryLength;
        if (*entry == '\0')
            return false;
    }
}

using UsableBoundsCall = int (*)(int displayIndex, Sdl2Rect* rect);

bool AskSdl2(int* width, int* height)
{
    const auto usableBounds = reinterpret_cast<UsableBoundsCall>(Sdl2Function("SDL_GetDisplayUsableBounds"));
    Sdl2Rect rect{};
    if (usableBounds == nullptr || usableBounds(0, &rect) != 0 || rect.w <= 0 || rect.h <= 0)
        return false;
    *width = rect.w;
    *height = rect.h;
    return true;
}

} // namespace

bool FellBackToNoDisplay(const char* driver, const char* requested)
{
    bool showsNothing = false;
    for (const char* name : NoDisplayDrivers)
        showsNothing = showsNothing || strcasecmp(driver, name) == 0;
    return showsNothing && (requested == nullptr || !ListNames(requested, driver));
}

bool HasDisplay()
{
    char driver[64] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr ||
        !FellBackToNoDisplay(driver, std::getenv("SDL_VIDEODRIVER")))
        return true;
    // First SDL's video: a terminal's driver gives the screen back, and the message stays on it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const char* displays = RunsOnSdl12Compat() ? "X11 or Wayland, or a console with DRM"
                                               : "X11, or a console with a framebuffer";
    std::fprintf(stderr,
                 "TANGLEWAY: no display found: SDL fell back to its \"%s\" video driver. TANGLEWAY needs a "
                 "display: %s (SDL_VIDEODRIVER=%s runs it on that driver anyway).\n",
                 driver, displays, driver);
    return false;
}

bool UsableDisplayArea(int* width, int* height)
{
    if (AskSdl2(width, height))
        return true;

    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr || info->current_w <= 0 || info->current_h <= 0)
        return false;
    *width = info->current_w;
    *height = info->current_h;
    return true;
}
