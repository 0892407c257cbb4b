// The Linux tarball's start script asks this program which SDL2 the game will meet: it loads
// libSDL2-2.0.so.0 as the game's sdl12-compat does (the system's loader searching
// LD_LIBRARY_PATH, its cache and its own folders) and asks SDL_GetVersion.
// Prints "MAJOR.MINOR.PATCH PATH" (PATH: the library as the loader opened it) and exits 0;
// exits 2 when the loader gives no SDL2, 3 when what it gives has no SDL_GetVersion; the reason
// goes to standard error.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>

namespace {

// SDL_version, as SDL2's SDL_version.h lays it out.
struct SdlVersion {
    unsigned char major;
    unsigned char minor;
    unsigned char patch;
};

} // namespace

int main()
{
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (sdl == nullptr) {
        std::fprintf(stderr, "sdl2-version: no SDL2: %s\n", dlerror());
        return 2;
    }
    auto getVersion = reinterpret_cast<void (*)(SdlVersion*)>(dlsym(sdl, "SDL_GetVersion"));
    link_map* library = nullptr;
    if (getVersion == nullptr || dlinfo(sdl, RTLD_DI_LINKMAP, &library) != 0 || library == nullptr) {
        std::fprintf(stderr, "sdl2-version: libSDL2-2.0.so.0 has no SDL_GetVersion: %s\n", dlerror());
        return 3;
    }
    SdlVersion version{};
    getVersion(&version);
    std::printf("%u.%u.%u %s\n", version.major, version.minor, version.patch, library->l_name);
    return 0;
}
