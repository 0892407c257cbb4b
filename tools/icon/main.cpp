// The desktop icon: the game's own maze drawing, a square picture of the given size in pixels.
// Usage: tangleway_icon SIZE OUT.png   (built and run by the build when packaging)
#include "maze/Maze.h"
#include "tools/icon/PngFile.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tangleway_icon SIZE OUT.png\n");
        return 2;
    }
    // Each square takes cellSize pixels and a one-pixel gap; the largest that fits is used.
    const int size = std::atoi(argv[1]);
    int rooms = MostRooms;
    while (rooms > 1 && CellSizeFor(size, rooms) < ThinnestSquare)
        --rooms;
    const int cellSize = CellSizeFor(size, rooms);
    if (cellSize < ThinnestSquare || size > 1024) {
        std::fprintf(stderr, "tangleway_icon: size %s is outside 8..1024\n", argv[1]);
        return 2;
    }

    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, size, size, 32,
                                                0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (surface == nullptr) {
        std::fprintf(stderr, "tangleway_icon: SDL_CreateRGBSurface failed: %s\n", SDL_GetError());
        return 1;
    }

    // A transparent margin, the board's black background, then the maze as the game paints it.
    const int drawn = (2 * rooms + 1) * (cellSize + 1) - 1;
    const int offset = (size - drawn) / 2;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    SDL_Rect board = {static_cast<Sint16>(offset), static_cast<Sint16>(offset),
                      static_cast<Uint16>(drawn), static_cast<Uint16>(drawn)};
    SDL_FillRect(surface, &board, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
    CMaze maze;
    maze.SetItemCount(0);
    maze.cellSize = cellSize;
    maze.Configure(rooms, rooms);
    maze.Draw(surface, offset, offset);

    const std::string error = WritePng(surface, argv[2]);
    SDL_FreeSurface(surface);
    if (!error.empty()) {
        std::fprintf(stderr, "tangleway_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
