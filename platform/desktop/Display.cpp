#include "platform/desktop/Display.h"

#include "platform/desktop/Sdl2.h"

#include <SDL.h>

namespace {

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
