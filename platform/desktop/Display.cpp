#include "platform/desktop/Display.h"

#include <SDL.h>

#include <dlfcn.h>

namespace {

// SDL2's SDL_Rect, as SDL_GetDisplayUsableBounds fills it.
struct Sdl2Rect {
    int x, y, w, h;
};
using UsableBoundsCall = int (*)(int displayIndex, Sdl2Rect* rect);

bool AskSdl2(int* width, int* height)
{
    // Only an SDL2 that is already there: the classic SDL 1.2 must not bring one in.
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl2 == nullptr)
        return false;
    bool known = false;
    const auto usableBounds = reinterpret_cast<UsableBoundsCall>(dlsym(sdl2, "SDL_GetDisplayUsableBounds"));
    Sdl2Rect rect{};
    if (usableBounds != nullptr && usableBounds(0, &rect) == 0 && rect.w > 0 && rect.h > 0) {
        *width = rect.w;
        *height = rect.h;
        known = true;
    }
    dlclose(sdl2);
    return known;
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
