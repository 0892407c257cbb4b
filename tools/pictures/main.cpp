// The PortMaster port's pictures: the game's own play screen, FACILE for a fixed second, drawn by
// CPlayState on a 32-bit surface and written twice the size by pixel replication, as a 640 x 480
// panel shows it. The screenshot has the player one item in; the cover every item collected,
// a few squares short of the open exit.
// Usage: tangleway_pictures SCREENSHOT.png COVER.png   (run where fonts/visitor2.ttf is)
#include "engine/GameEngine.h"
#include "gfx/Screen.h"
#include "maze/Maze.h"
#include "states/PlayState.h"
#include "tools/icon/PngFile.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>
#include <queue>
#include <string>
#include <vector>

namespace {

const int Scale = 2;

// The directions of a shortest walk from the player to the nearest square holding what, found
// breadth first over the open squares; empty when there is none.
std::vector<int> RouteTo(const CMaze& maze, int what)
{
    const int steps[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}}; // DirUp, DirRight, DirDown, DirLeft
    std::vector<std::vector<int>> cameBy(maze.gridRows, std::vector<int>(maze.gridCols, -1));
    std::queue<std::pair<int, int>> queue;
    queue.push({maze.playerRow, maze.playerCol});
    cameBy[maze.playerRow][maze.playerCol] = 4;
    while (!queue.empty()) {
        auto [row, col] = queue.front();
        queue.pop();
        if (maze.grid[row][col] == what) {
            // Back from the square found to the player, then reversed.
            std::vector<int> route;
            while (cameBy[row][col] != 4) {
                const int direction = cameBy[row][col];
                route.insert(route.begin(), direction);
                row -= steps[direction][0];
                col -= steps[direction][1];
            }
            return route;
        }
        for (int direction = DirUp; direction <= DirLeft; ++direction) {
            const int nextRow = row + steps[direction][0];
            const int nextCol = col + steps[direction][1];
            if (maze.InBounds(nextRow, nextCol) && maze.grid[nextRow][nextCol] != CellWall &&
                cameBy[nextRow][nextCol] < 0) {
                cameBy[nextRow][nextCol] = direction;
                queue.push({nextRow, nextCol});
            }
        }
    }
    return {};
}

// Walks the player the first count squares of a route (all of it when count is larger), as held
// directions move it.
void Walk(CMaze& maze, const std::vector<int>& route, std::size_t count)
{
    for (std::size_t i = 0; i < route.size() && i < count; ++i)
        maze.Move(route[i]);
}

// Draws the play screen as it stands and writes it scaled to path; an empty string on success.
std::string DrawScaled(CGameEngine& engine, const std::string& path)
{
    CPlayState::Instance()->Draw(&engine);
    SDL_Surface* screen = engine.screen;
    SDL_Surface* scaled = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w * Scale, screen->h * Scale, 32,
                                               screen->format->Rmask, screen->format->Gmask,
                                               screen->format->Bmask, screen->format->Amask);
    if (scaled == nullptr)
        return "SDL_CreateRGBSurface failed: " + std::string(SDL_GetError());
    for (int y = 0; y < scaled->h; ++y) {
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) +
                                                           (y / Scale) * screen->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(scaled->pixels) + y * scaled->pitch);
        for (int x = 0; x < scaled->w; ++x)
            to[x] = from[x / Scale];
    }
    const std::string error = WritePng(scaled, path);
    SDL_FreeSurface(scaled);
    return error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tangleway_pictures SCREENSHOT.png COVER.png\n");
        return 2;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "tangleway_pictures: TTF_Init failed: %s\n", TTF_GetError());
        return 1;
    }
    // An opaque 32-bit screen, as the desktop's SDL gives the game.
    CGameEngine engine;
    engine.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, 32,
                                         0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (engine.screen == nullptr) {
        std::fprintf(stderr, "tangleway_pictures: SDL_CreateRGBSurface failed: %s\n", SDL_GetError());
        return 1;
    }
    engine.level = 0; // FACILE

    // The first Draw of a visit generates the maze; the player then walks as a player would.
    CPlayState* play = CPlayState::Instance();
    play->Init();
    if (play->font == nullptr) {
        std::fprintf(stderr, "tangleway_pictures: the game font did not open (run where fonts/ is)\n");
        return 1;
    }
    play->Draw(&engine);
    CMaze& maze = play->maze;
    Walk(maze, RouteTo(maze, CellItem), SIZE_MAX);
    Walk(maze, RouteTo(maze, CellItem), 3);
    std::string error = DrawScaled(engine, argv[1]);

    // The cover: every item collected, the exit open in green three squares ahead.
    while (error.empty() && maze.itemsCollected < maze.itemCount) {
        const std::vector<int> route = RouteTo(maze, CellItem);
        if (route.empty())
            error = "an item of the maze cannot be reached";
        Walk(maze, route, SIZE_MAX);
    }
    if (error.empty()) {
        const std::vector<int> route = RouteTo(maze, CellExit);
        Walk(maze, route, route.size() > 3 ? route.size() - 3 : 0);
        error = DrawScaled(engine, argv[2]);
    }

    play->Cleanup();
    SDL_FreeSurface(engine.screen);
    TTF_Quit();
    if (!error.empty()) {
        std::fprintf(stderr, "tangleway_pictures: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
