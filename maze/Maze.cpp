#include "maze/Maze.h"

#include "gfx/Palette.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

// Reseeds the C library's generator from the clock's second before a pick. The product is taken
// modulo 2^32 on every platform, whatever the width of time_t.
void ReseedFromClock(std::size_t a, std::size_t b)
{
    const std::uint32_t second = static_cast<std::uint32_t>(std::time(nullptr));
    std::srand(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b) * second);
}

// Frees a list's storage, not just its contents, so an empty maze holds no heap memory.
template <typename T>
void Release(std::vector<T>& list)
{
    std::vector<T>().swap(list);
}

} // namespace

void CMaze::SetItemCount(int n)
{
    itemCount = n;
}

void CMaze::Configure(int rowsInCells, int colsInCells)
{
    if (!grid.empty()) {
        const int requestedItems = itemCount;
        Reset();
        itemCount = requestedItems;
    }

    // The square index decodes the row as index mod gridCols, so rows may not outnumber columns,
    // and the largest index, that of the bottom-right square, has to fit in an int. It grows with
    // the square of the columns, so it is the bound, not the number of squares.
    if (rowsInCells < 1 || colsInCells < 1 || rowsInCells > colsInCells)
        return;
    const long long rows = SquaresFor(rowsInCells);
    const long long cols = SquaresFor(colsInCells);
    const long long largestIndex = (rows - 1) + (cols - 1) * cols;
    if (largestIndex > INT_MAX)
        return;

    gridRows = static_cast<int>(rows);
    gridCols = static_cast<int>(cols);
    BuildGrid();
}

bool CMaze::InBounds(int row, int col) const
{
    // An empty maze keeps its old size but has no squares.
    return row >= 0 && row < gridRows && col >= 0 && col < gridCols &&
           static_cast<std::size_t>(row) < grid.size();
}

void CMaze::EnterCell(int row, int col)
{
    int& square = grid[row][col];
    if (square == CellItem)
        ++itemsCollected;
    if (itemsCollected == itemCount)
        exitOpen = true;
    square = CellPlayer;
    playerRow = row;
    playerCol = col;
}

void CMaze::Move(int direction)
{
    int row = playerRow;
    int col = playerCol;
    switch (direction) {
    case DirUp: --row; break;
    case DirRight: ++col; break;
    case DirDown: ++row; break;
    case DirLeft: --col; break;
    default: return;
    }
    if (!InBounds(row, col) || grid[row][col] == CellWall)
        return;

    // Walking over the exit, open or not, leaves it in place.
    const bool leavingExit = playerRow == exitRow && playerCol == exitCol;
    grid[playerRow][playerCol] = leavingExit ? CellExit : CellFloor;
    EnterCell(row, col);
}

bool CMaze::IsComplete() const
{
    return playerCol == exitCol && playerRow == exitRow && exitOpen;
}

void CMaze::Reset()
{
    if (!grid.empty())
        ClearGrid();
    Release(candidates);
    Release(stack);
    Release(deadEnds);
    Release(carved);

    itemCount = 1;
    itemsCollected = 0;
    playerCol = 0;
    playerRow = 0;
    exitCol = 0;
    exitRow = 0;
    exitOpen = false;
}

void CMaze::ClearGrid()
{
    Release(grid);
}

void CMaze::BuildGrid()
{
    grid.reserve(gridRows);
    for (int row = 0; row < gridRows; ++row)
        grid.emplace_back(gridCols, CellWall);

    // Size the lists once for the whole maze, so that what it holds depends on its size alone:
    // carving opens two squares per room after the first, and only rooms can be dead ends.
    const std::size_t rooms = static_cast<std::size_t>(gridRows / 2) * static_cast<std::size_t>(gridCols / 2);
    carved.reserve(2 * (rooms - 1));
    stack.reserve(rooms);
    deadEnds.reserve(rooms);
    candidates.reserve(4);

    Carve();
}

void CMaze::Carve()
{
    static const int rowStep[4] = {-1, 0, 1, 0}; // by direction: up, right, down, left
    static const int colStep[4] = {0, 1, 0, -1};

    cursorCol = 1;
    cursorRow = 1;
    grid[1][1] = CellFloor;
    stack.push_back(CellIndex(1, 1));

    while (!stack.empty()) {
        // Every direction whose room two squares away is still solid.
        candidates.clear();
        for (int dir = DirUp; dir <= DirLeft; ++dir) {
            const int row = cursorRow + 2 * rowStep[dir];
            const int col = cursorCol + 2 * colStep[dir];
            if (InBounds(row, col) && grid[row][col] == CellWall)
                candidates.push_back(dir);
        }

        if (!candidates.empty()) {
            // Advance: open the far room, then the passage to it, and stand on the far room.
            ReseedFromClock(candidates.size(), stack.size());
            const int dir = candidates[std::rand() % static_cast<int>(candidates.size())];
            const int farRow = cursorRow + 2 * rowStep[dir];
            const int farCol = cursorCol + 2 * colStep[dir];
            const int passRow = cursorRow + rowStep[dir];
            const int passCol = cursorCol + colStep[dir];
            grid[farRow][farCol] = CellFloor;
            carved.push_back(CellIndex(farRow, farCol));
            grid[passRow][passCol] = CellFloor;
            carved.push_back(CellIndex(passRow, passCol));
            cursorRow = farRow;
            cursorCol = farCol;
            stack.push_back(CellIndex(cursorRow, cursorCol));
        } else {
            // Backtrack: the cursor takes the top entry, which is then removed.
            const int top = stack.back();
            cursorCol = ColOf(top);
            cursorRow = RowOf(top);
            stack.pop_back();
        }
    }

    // The exit is fixed before the items are scattered, so no item can land under it.
    FindDeadEnds();
    PlaceExit();
    PlaceItems();
    EnterCell(1, 1);
}

void CMaze::FindDeadEnds()
{
    for (int row = 0; row < gridRows; ++row)
        for (int col = 0; col < gridCols; ++col)
            TestDeadEnd(row, col);
}

void CMaze::TestDeadEnd(int row, int col)
{
    int walls = 0;
    if (row > 0 && row < gridRows - 1 && col > 0 && col < gridCols - 1) {
        // Inside the outer ring the whole block exists: count it straight from the three rows.
        const int* above = grid[row - 1].data() + col - 1;
        const int* level = grid[row].data() + col - 1;
        const int* below = grid[row + 1].data() + col - 1;
        for (int i = 0; i < 3; ++i)
            walls += (above[i] == CellWall) + (level[i] == CellWall) + (below[i] == CellWall);
    } else {
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = col - 1; c <= col + 1; ++c)
                if (InBounds(r, c) && grid[r][c] == CellWall)
                    ++walls;
    }
    if (walls == 7)
        deadEnds.push_back(CellIndex(row, col));
}

void CMaze::PlaceItems()
{
    if (itemCount < 1) {
        itemCount = 0;
        return;
    }

    // Each pick takes the k-th of the entries still in carved and uses it up. Instead of closing
    // the gap in the list at every pick, a Fenwick tree over the list's positions counts the
    // entries left, finds the k-th in a few steps, and the list is closed up once at the end.
    const int size = static_cast<int>(carved.size());
    std::vector<int> tree(static_cast<std::size_t>(size) + 1, 0);
    for (int i = 1; i <= size; ++i) {
        ++tree[i];
        const int parent = i + (i & -i);
        if (parent <= size)
            tree[parent] += tree[i];
    }
    int topStep = 1;
    while (topStep * 2 <= size)
        topStep *= 2;

    // A square that is not plain floor (the exit) takes no item; its entry is used up all the same.
    int remaining = size;
    int placed = 0;
    while (placed < itemCount && remaining > 0) {
        ReseedFromClock(static_cast<std::size_t>(remaining), 1);
        int rank = std::rand() % remaining + 1;
        int position = 0; // ends just before the entry of that rank
        for (int step = topStep; step > 0; step /= 2) {
            if (position + step <= size && tree[position + step] < rank) {
                position += step;
                rank -= tree[position];
            }
        }
        const int index = carved[position];
        int& square = grid[RowOf(index)][ColOf(index)];
        if (square == CellFloor) {
            square = CellItem;
            ++placed;
        }
        carved[position] = -1; // used up
        for (int i = position + 1; i <= size; i += i & -i)
            --tree[i];
        --remaining;
    }
    carved.erase(std::remove(carved.begin(), carved.end(), -1), carved.end());
    itemCount = placed;
}

void CMaze::PlaceExit()
{
    // Score row * col + row^2 / gridCols favours the bottom right; ties go to the earlier dead end.
    long long best = 0;
    int bestRow = 0;
    int bestCol = 0;
    for (const int index : deadEnds) {
        const int row = RowOf(index);
        const long long score = static_cast<long long>(index) * row / gridCols;
        if (score > best) {
            best = score;
            bestRow = row;
            bestCol = ColOf(index);
        }
    }
    exitRow = bestRow;
    exitCol = bestCol;
    grid[bestRow][bestCol] = CellExit;
}

void CMaze::Draw(SDL_Surface* screen, int x, int y) const
{
    if (screen == nullptr)
        return;

    // The grid's own rows and columns bound the walk, so an empty maze paints nothing.
    const int step = cellSize + 1;
    for (std::size_t row = 0; row < grid.size(); ++row) {
        const std::vector<int>& cells = grid[row];
        for (std::size_t col = 0; col < cells.size(); ++col) {
            Colour colour;
            switch (cells[col]) {
            case CellFloor: colour = ColourBlack; break;
            case CellWall: colour = ColourWhite; break;
            case CellPlayer: colour = ColourRed; break;
            case CellExit:
                if (!exitOpen)
                    continue;
                colour = ColourGreen;
                break;
            case CellItem: colour = ColourGold; break;
            default: continue;
            }
            SDL_Rect rect;
            rect.x = static_cast<Sint16>(x + static_cast<int>(col) * step);
            rect.y = static_cast<Sint16>(y + static_cast<int>(row) * step);
            rect.w = static_cast<Uint16>(cellSize);
            rect.h = static_cast<Uint16>(cellSize);
            SDL_FillRect(screen, &rect, MapColour(screen->format, colour));
        }
    }
}
