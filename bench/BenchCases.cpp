/*
 * Builds the table of benchmark cases, pairing a set-up function with a measured function and one
 * int passed to both. These are plain function pointers with no context, so they work on the maze,
 * surface and engine kept here, which set-up leaves ready for the measured call. Cases share those
 * objects, so a case must be set up again once another has run: configuring a level, for instance,
 * replaces the maze the drawing cases paint.
 */
#include "bench/BenchCases.h"

#include "engine/GameEngine.h"
#include "states/MenuState.h"
#include "states/PlayState.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

namespace {

CMaze maze;
SDL_Surface* surface = nullptr;
CGameEngine engine;

void OpenSdl()
{
    static bool open = false;
    if (open)
        return;
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || TTF_Init() < 0) {
        std::fprintf(stderr, "bench: cannot open SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    open = true;
}

// A 320 x 240 software surface of the given depth: the screen, without a real flip.
SDL_Surface* Screen(int bpp)
{
    OpenSdl();
    // Indexed by depth, so bpp must lie within 0 to 32; a depth other than 16 gets a 32-bit
    // surface. Each surface is made once and kept for later set-ups.
    static SDL_Surface* screens[33] = {};
    if (screens[bpp] != nullptr)
        return screens[bpp];
    SDL_Surface*& screen = screens[bpp];
    screen = bpp == 16
        ? SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0)
        : SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (screen == nullptr) {
        std::fprintf(stderr, "bench: SDL_CreateRGBSurface: %s\n", SDL_GetError());
        std::exit(1);
    }
    return screen;
}

// arg: a level index, or -1 for the menu's demo maze.
void ConfigureMaze(int arg)
{
    if (arg < 0) {
        maze.SetItemCount(0);
        maze.Configure(7, 7);
        return;
    }
    const LevelSettings& level = CPlayState::Levels[arg];
    // The count is given again before every Configure, because placing the items overwrites it
    // with the number that found a square.
    maze.SetItemCount(level.itemCount);
    maze.Configure(level.rowsInCells, level.colsInCells);
}

void NoSetUp(int) {}

// arg: bits per pixel of the surface; the maze is the largest level's.
void SetUpDraw(int bpp)
{
    surface = Screen(bpp);
    maze.cellSize = 2;
    ConfigureMaze(CPlayState::LevelCount - 1);
}

void DrawMaze(int)
{
    maze.Draw(surface, 14, 13);
}

// arg: 0 for the menu, else the largest level's play screen.
void SetUpFrame(int arg)
{
    engine.screen = Screen(16);
    CGameState* wanted = arg == 0 ? static_cast<CGameState*>(CMenuState::Instance()) : CPlayState::Instance();
    if (!engine.states.empty() && engine.states.back() == wanted)
        return; // set up already: Google Benchmark calls a case more than once
    if (arg == 0) {
        engine.SwitchState(CMenuState::Instance());
    } else {
        // Set ahead of the switch, so that the state's Init and first Draw both find the largest
        // level.
        engine.level = CPlayState::LevelCount - 1;
        engine.SwitchState(CPlayState::Instance());
        engine.Draw(); // builds the maze
    }
    if (CMenuState::Instance()->font == nullptr && CPlayState::Instance()->font == nullptr) {
        std::fprintf(stderr, "bench: run where fonts/visitor2.ttf is (the build folder)\n");
        std::exit(1);
    }
}

void DrawFrame(int)
{
    engine.Draw();
}

} // namespace

const std::vector<BenchCase>& BenchCases()
{
    // Built once and then constant, so references to its elements stay valid; the lambdas
    // registered in bench_main.cpp hold such references.
    static const std::vector<BenchCase> cases = [] {
        const std::vector<std::string> randomness = {"time", "srand", "rand"};
        std::vector<BenchCase> list;
        list.push_back({"Configure/menu_7x7", NoSetUp, ConfigureMaze, -1, randomness});
        for (int level = 0; level < CPlayState::LevelCount; ++level)
            list.push_back({"Configure/level_" + std::to_string(level), NoSetUp, ConfigureMaze, level, randomness});
        // The names say level 6 while set-up takes LevelCount - 1, so they agree only while there
        // are seven levels.
        list.push_back({"MazeDraw/level_6/16bpp", SetUpDraw, DrawMaze, 16, {"SDL_MapRGB", "SDL_FillRect"}});
        list.push_back({"MazeDraw/level_6/32bpp", SetUpDraw, DrawMaze, 32, {"SDL_MapRGB", "SDL_FillRect"}});
        list.push_back({"Frame/play_level_6", SetUpFrame, DrawFrame, 1, {}});
        list.push_back({"Frame/menu", SetUpFrame, DrawFrame, 0, {}});
        return list;
    }();
    return cases;
}

// Kept out of line so that callgrind finds a function of this name to collect in.
__attribute__((noinline)) void BenchMeasuredRepeat(const BenchCase& benchCase, int times)
{
    for (int i = 0; i < times; ++i)
        benchCase.run(benchCase.arg);
}
