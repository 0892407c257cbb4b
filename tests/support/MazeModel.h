// An independent model of the maze generator, written straight from the rules of the game, with
// the items scattered before the exit is chosen. It tells which square each rule puts where, and
// whether the exit lands on an item (where the game keeps the exit and puts the item elsewhere).
#pragma once

#include "maze/Maze.h"

#include <cstdint>
#include <vector>

struct ModelMaze {
    int gridRows, gridCols;
    std::vector<int> cells; // row-major, the values of CMaze's squares
    int exitRow = 0, exitCol = 0;
    bool exitOnItem = false;

    int& At(int row, int col) { return cells[row * gridCols + col]; }
    int At(int row, int col) const { return cells[row * gridCols + col]; }
    bool Inside(int row, int col) const { return row >= 0 && row < gridRows && col >= 0 && col < gridCols; }
};

// The maze of rows x cols rooms with items items that the clock's second gives, the player on
// room (1, 1), drawing its random numbers from seed and random: the C library's srand and rand
// where the game uses the host's, or glibc's sequence where it carries that (the libretro core).
ModelMaze GenerateModel(int rows, int cols, int items, std::uint32_t second, void (*seed)(unsigned int),
                        int (*random)());
