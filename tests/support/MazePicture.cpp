/*
 * Turns a drawing into a maze and back, so that tests can state a grid as text. LoadPicture fills
 * the grid together with the positions and item count that must agree with it. Picture and
 * CountSquares only read the grid.
 */
#include "support/MazePicture.h"

#include <cstring>

void LoadPicture(CMaze& maze, std::initializer_list<const char*> rows)
{
    maze.Reset();
    maze.gridRows = static_cast<int>(rows.size());
    // The width comes from the first row alone, so a picture needs at least one row, and rows of
    // equal length.
    maze.gridCols = static_cast<int>(std::strlen(*rows.begin()));
    maze.itemCount = 0;
    int row = 0;
    for (const char* line : rows) {
        maze.grid.emplace_back();
        for (int col = 0; line[col] != '\0'; ++col) {
            int value = CellFloor;
            switch (line[col]) {
            case '#': value = CellWall; break;
            case '.': value = CellFloor; break;
            case 'P':
                value = CellPlayer;
                maze.playerRow = row;
                maze.playerCol = col;
                break;
            case 'I':
                value = CellItem;
                ++maze.itemCount;
                break;
            case 'X':
                value = CellExit;
                maze.exitRow = row;
                maze.exitCol = col;
                break;
            // The value is the character's distance from '0', so '7' stores 7.
            default: value = line[col] - '0'; break;
            }
            maze.grid.back().push_back(value);
        }
        ++row;
    }
}

std::string Picture(const CMaze& maze)
{
    // Indexed by cell value, so the order must match the Cell constants up to CellItem; other
    // values are drawn as '?'.
    static const char symbols[] = ".#PXI";
    std::string out = "\n";
    for (const auto& cells : maze.grid) {
        for (const int value : cells)
            out += value >= 0 && value <= CellItem ? symbols[value] : '?';
        out += '\n';
    }
    return out;
}

int CountSquares(const CMaze& maze, int value)
{
    int count = 0;
    for (const auto& cells : maze.grid)
        for (const int cell : cells)
            count += cell == value;
    return count;
}
