// One maze: its grid of squares, the player's moves, the random generator, and painting the board.
#pragma once

#include <vector>

struct SDL_Surface;

// What a grid square holds.
enum {
    CellFloor = 0,
    CellWall = 1,
    CellPlayer = 2,
    CellExit = 3,
    CellItem = 4,
};

// Directions, shared by the player's moves and the carving cursor.
enum {
    DirUp = 0,
    DirRight = 1,
    DirDown = 2,
    DirLeft = 3,
};

// A maze of R x C rooms is a grid of (2R + 1) x (2C + 1) squares: rooms at odd (row, col),
// passages between them, corners and the outer ring always walls. The lists name a square by
// its index, row + col * gridCols, which is why a maze never has more rows than columns.
class CMaze {
public:
    // Sets how many items the next Configure scatters. Called before Configure.
    void SetItemCount(int n);
    // Sizes the grid and generates the whole maze; the player ends on room (1, 1).
    // A maze that still holds a grid is reset first. Sizes below 1 room, more rows than
    // columns, or too large for a square index configure nothing and leave the maze empty.
    void Configure(int rowsInCells, int colsInCells);
    // Moves the player one square in a direction, unless a wall, the edge or a bad direction stops it.
    void Move(int direction);
    // True while the player stands on the exit and the exit is open.
    bool IsComplete() const;
    // Empties the maze for the next Configure; cellSize and the grid size stay as they were.
    void Reset();
    // Paints every square as a cellSize block with a one-pixel gap, its top-left square at (x, y).
    void Draw(SDL_Surface* screen, int x, int y) const;

    // True when (row, col) is a square of the grid that exists.
    bool InBounds(int row, int col) const;
    // Puts the player on a square inside the grid, collecting an item there and opening the exit
    // once every item is collected.
    void EnterCell(int row, int col);
    // Removes every row of the grid.
    void ClearGrid();

    // Generation steps, run by Configure in this order.
    // Fills the grid with walls, then carves it.
    void BuildGrid();
    // Carves depth-first from room (1, 1), then finds dead ends, places exit and items and the player.
    void Carve();
    // Lists every square that passes TestDeadEnd, row by row.
    void FindDeadEnds();
    // Adds (row, col) to deadEnds when exactly 7 of the squares of its 3 x 3 block are walls.
    void TestDeadEnd(int row, int col);
    // Turns itemCount squares of carved into items, picking at random; leaves itemCount at the number placed.
    void PlaceItems();
    // Makes the best-scoring dead end, towards the bottom right, the exit.
    void PlaceExit();

    // The squares along one side of the grid for that many rooms along it: 2 * rooms + 1.
    static constexpr long long SquaresFor(int rooms) { return 2LL * rooms + 1; }

    // The list index of square (row, col), and back again: the row and the column it names.
    int CellIndex(int row, int col) const { return row + col * gridCols; }
    int RowOf(int index) const { return index % gridCols; }
    int ColOf(int index) const { return index / gridCols; }

    int cellSize = 4;       // side in pixels of one drawn square
    int cursorCol = 0;      // the carving cursor
    int cursorRow = 0;
    int gridCols = 0;       // squares per row
    int gridRows = 0;       // rows of squares
    int itemCount = 0;      // items in the maze
    int itemsCollected = 0; // items the player has picked up
    bool exitOpen = false;  // set once every item is collected; only Reset clears it
    std::vector<int> candidates; // directions open to the carving cursor
    std::vector<int> stack;      // square indexes: the carving stack
    std::vector<int> deadEnds;   // square indexes of the dead ends, in scan order
    std::vector<int> carved;     // square indexes opened by carving, less those items took
    std::vector<std::vector<int>> grid; // grid[row][col]
    int playerCol = 0;
    int playerRow = 0;
    int exitCol = 0;
    int exitRow = 0;
};
