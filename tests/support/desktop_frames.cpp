// The desktop's frames for one clock second, drawn by the real screens on a 32-bit surface with
// SDL's dummy driver: the menu's first frame and FACILE's first frame, saved as binary PPM files,
// and the first frame of each further level index named, as level<N>.ppm.
// The browser build's end-to-end test sets the page's frames for the same second beside them, and
// the libretro core's frames are checked against them.
// Usage: desktop_frames SECOND FOLDER [LEVEL...]   (run where fonts/visitor2.ttf is)
#include "engine/GameEngine.h"
#include "states/MenuState.h"
#include "states/PlayState.h"
#include "support/TestClock.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes a 32-bit surface as a binary PPM (P6); false when the file cannot be written.
bool SavePpm(SDL_Surface* surface, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", surface->w, surface->h);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 pixel = static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
            Uint8 rgb[3];
            SDL_GetRGB(pixel, surface->format, &rgb[0], &rgb[1], &rgb[2]);
            std::fwrite(rgb, 1, 3, file);
        }
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECOND FOLDER [LEVEL...]\n", argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const testclock::FixedSecond second(static_cast<std::time_t>(std::strtoll(argv[1], nullptr, 10)));
    const std::string folder = argv[2];

    CGameEngine engine;
    engine.Init("TANGLEWAY", 320, 240, 0, false);
    if (!engine.running) {
        std::fprintf(stderr, "desktop_frames: the engine could not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* video = engine.screen;
    engine.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (engine.screen == nullptr) {
        std::fprintf(stderr, "desktop_frames: SDL_CreateRGBSurface failed: %s\n", SDL_GetError());
        return 1;
    }

    // The menu as it first shows, then FACILE as it first shows, each in the fixed second.
    bool saved = true;
    engine.SwitchState(CMenuState::Instance());
    engine.Draw();
    saved = saved && SavePpm(engine.screen, folder + "/menu.ppm");
    engine.level = 0;
    engine.SwitchState(CPlayState::Instance());
    engine.Draw();
    saved = saved && SavePpm(engine.screen, folder + "/facile.ppm");
    for (int arg = 3; arg < argc; ++arg) {
        engine.level = std::atoi(argv[arg]);
        engine.SwitchState(CPlayState::Instance());
        engine.Draw();
        saved = saved && SavePpm(engine.screen, folder + "/level" + std::to_string(engine.level) + ".ppm");
    }

    while (!engine.states.empty())
        engine.PopState();
    SDL_FreeSurface(engine.screen);
    engine.screen = video;
    SDL_Quit();
    if (!saved) {
        std::fprintf(stderr, "desktop_frames: could not write the frames in %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
