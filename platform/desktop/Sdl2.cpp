#include "platform/desktop/Sdl2.h"

#include <SDL.h>

#include <dlfcn.h>

bool RunsOnSdl12Compat()
{
    // sdl12-compat numbers itself 1.2.50 and up; the last classic release is 1.2.15.
    const SDL_version* version = SDL_Linked_Version();
    return version->major == 1 && version->minor == 2 && version->patch >= 50;
}

void* Sdl2Function(const char* name)
{
    // Only an SDL2 that is already there, held open once found: a callback handed to it must
    // stay reachable for the rest of the run.
    static void* sdl2 = nullptr;
    if (sdl2 == nullptr)
        sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return sdl2 == nullptr ? nullptr : dlsym(sdl2, name);
}

void* Sdl12CompatWindow()
{
    // sdl12-compat's own extension; the classic library has no such function.
    using GetWindowCall = void* (*)();
    const auto getWindow = reinterpret_cast<GetWindowCall>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    return getWindow == nullptr || !RunsOnSdl12Compat() ? nullptr : getWindow();
}
