// The game's icon: the game's own maze drawing, a square picture of the given size in pixels.
// Usage: tangleway_icon [--opaque | --maskable] SIZE OUT.png
//   (no option)  a transparent margin around the maze's black board, as desktop icon themes want;
//   --opaque     the whole square black, as home screens and browser tabs show an icon;
//   --maskable   black too, the maze kept inside the central circle (80 % of the size across) that
//                every shape a phone cuts a maskable icon to leaves whole.
// (built and run by the build when packaging, and by scripts/web for the web app)
#include "maze/Maze.h"
#include "tools/icon/PngFile.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The menu's demo maze has 7 x 7 rooms and no items, so its exit shows open. A small icon takes
// fewer rooms rather than squares thinner than the game's own 2 pixels.
const int MostRooms = 7;
const int ThinnestSquare = 2;

// Pixels per square (without the one-pixel gap) when a maze of rooms x rooms fills size pixels.
int CellSizeFor(int size, int rooms)
{
    return (size + 1) / (2 * rooms + 1) - 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: tangleway_icon [--opaque | --maskable] SIZE OUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    enum class Kind { Margin, Opaque, Maskable } kind = Kind::Margin;
    int arg = 1;
    if (argc == 4 && std::strcmp(argv[1], "--opaque") == 0)
        kind = Kind::Opaque;
    else if (argc == 4 && std::strcmp(argv[1], "--maskable") == 0)
        kind = Kind::Maskable;
    else if (argc != 3)
        return Usage();
    if (argc == 4)
        ++arg;
    const int size = std::atoi(argv[arg]);
    const char* out = argv[arg + 1];
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "tangleway_icon: size %s is outside 8..1024\n", argv[arg]);
        return 2;
    }

    // The square the maze may fill: all of it, or for a maskable icon the largest square inside
    // the circle of 40 % of the size around the centre.
    const int area = kind == Kind::Maskable ? static_cast<int>(std::floor(0.8 * size / std::sqrt(2.0))) : size;
    // Each square takes cellSize pixels and a one-pixel gap; the largest that fits is used.
    int rooms = MostRooms;
    while (rooms > 1 && CellSizeFor(area, rooms) < ThinnestSquare)
        --rooms;
    const int cellSize = CellSizeFor(area, rooms);
    if (cellSize < ThinnestSquare) {
        std::fprintf(stderr, "tangleway_icon: size %d leaves no room for a maze\n", size);
        return 2;
    }

    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, size, size, 32,
                                                0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (surface == nullptr) {
        std::fprintf(stderr, "tangleway_icon: SDL_CreateRGBSurface failed: %s\n", SDL_GetError());
        return 1;
    }

    // A transparent margin (or black to the edges), the board's black background, then the maze
    // as the game paints it.
    const int drawn = (2 * rooms + 1) * (cellSize + 1) - 1;
    const int offset = (size - drawn) / 2;
    const Uint8 marginAlpha = kind == Kind::Margin ? 0 : 255;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, marginAlpha));
    SDL_Rect board = {static_cast<Sint16>(offset), static_cast<Sint16>(offset),
                      static_cast<Uint16>(drawn), static_cast<Uint16>(drawn)};
    SDL_FillRect(surface, &board, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
    CMaze maze;
    maze.SetItemCount(0);
    maze.cellSize = cellSize;
    maze.Configure(rooms, rooms);
    maze.Draw(surface, offset, offset);

    const std::string error = WritePng(surface, out);
    SDL_FreeSurface(surface);
    if (!error.empty()) {
        std::fprintf(stderr, "tangleway_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
