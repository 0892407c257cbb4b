// The generator: carving order and seeds, the perfect-maze shape, dead ends, items and the exit.
#include "maze/Maze.h"
#include "states/PlayState.h"
#include "support/MazeModel.h"
#include "support/MazePicture.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <queue>
#include <vector>

namespace {

// Builds mazes with CMaze under a pinned clock and checks the result: the grid's shape, the
// carving record, the dead ends, the exit and the items. The generator's seed comes from the
// current second, so a FixedSecond in scope while Configure runs makes a maze repeatable.
// GameSizes supplies the sizes in use, Generate builds one maze, and ExpectPerfectMaze inspects a
// finished grid. Other tests compare with a model of the rules or with small mazes worked out by
// hand. Rooms sit on odd rows and columns with walls or passages between them, which is why the
// grid measures twice the rooms plus one.
struct Size {
    int rows, cols, items;
};

// The menu's demo maze and the seven levels.
std::vector<Size> GameSizes()
{
    // The demo maze asks for no items, so the list also covers a maze whose exit is open from the
    // start.
    std::vector<Size> sizes = {{7, 7, 0}};
    // Read from the game's own table, so a level that is resized or given more items is tested
    // without a change here.
    for (const LevelSettings& level : CPlayState::Levels)
        sizes.push_back({level.rowsInCells, level.colsInCells, level.itemCount});
    return sizes;
}

using testclock::FixedSecond;

// The count goes in first because Configure does the whole build, items included.
void Generate(CMaze& maze, int rows, int cols, int items)
{
    maze.SetItemCount(items);
    maze.Configure(rows, cols);
}

// Checks the shape every generated maze must have, with items and exit placed and the player on (1, 1).
void ExpectPerfectMaze(const CMaze& maze, int rows, int cols, int items)
{
    // The dimensions are asserted before anything is indexed: 5 x 5 rooms must give 11 x 11
    // squares. A failed ASSERT leaves only this helper, so a caller that loops has to ask
    // HasFatalFailure itself.
    ASSERT_EQ(maze.gridRows, 2 * rows + 1);
    ASSERT_EQ(maze.gridCols, 2 * cols + 1);
    ASSERT_EQ(int(maze.grid.size()), maze.gridRows);

    int open = 0, links = 0;
    for (int r = 0; r < maze.gridRows; ++r) {
        ASSERT_EQ(int(maze.grid[r].size()), maze.gridCols);
        for (int c = 0; c < maze.gridCols; ++c) {
            const int value = maze.grid[r][c];
            const bool ring = r == 0 || c == 0 || r == maze.gridRows - 1 || c == maze.gridCols - 1;
            // The outer ring and the pillars on even row and even column are never carved. A 1 x 1
            // maze does not fit this check, since its exit goes into the ring at (0, 0).
            if (ring || (r % 2 == 0 && c % 2 == 0)) {
                ASSERT_EQ(value, CellWall) << "at (" << r << ", " << c << ")";
            }
            if (r % 2 == 1 && c % 2 == 1) {
                ASSERT_NE(value, CellWall) << "room (" << r << ", " << c << ")";
            }
            if (value == CellWall)
                continue;
            ++open;
            // Looking only down and right counts each pair of open neighbours once; a straight
            // corridor of 9 open squares gives 8 links.
            links += r + 1 < maze.gridRows && maze.grid[r + 1][c] != CellWall;
            links += c + 1 < maze.gridCols && maze.grid[r][c + 1] != CellWall;
        }
    }

    // A tree: connected, and one link fewer than open squares.
    std::vector<std::vector<bool>> seen(maze.gridRows, std::vector<bool>(maze.gridCols));
    std::queue<std::pair<int, int>> todo;
    todo.push({1, 1});
    // Squares are marked when queued, not when taken out, so none is queued twice and reached
    // counts distinct squares.
    seen[1][1] = true;
    int reached = 0;
    while (!todo.empty()) {
        const auto [r, c] = todo.front();
        todo.pop();
        ++reached;
        const int dr[] = {-1, 0, 1, 0}, dc[] = {0, 1, 0, -1};
        for (int d = 0; d < 4; ++d) {
            const int nr = r + dr[d], nc = c + dc[d];
            if (maze.InBounds(nr, nc) && !seen[nr][nc] && maze.grid[nr][nc] != CellWall) {
                seen[nr][nc] = true;
                todo.push({nr, nc});
            }
        }
    }
    // The first check rules out a sealed-off pocket. Once everything is connected, the second
    // rules out a loop, because a loop needs at least one link more. Neither is enough alone.
    EXPECT_EQ(reached, open);
    EXPECT_EQ(links, open - 1);

    // Player on the start room, every item on the grid, the exit a dead end beyond the start.
    EXPECT_EQ(CountSquares(maze, CellPlayer), 1);
    EXPECT_EQ(maze.grid[1][1], CellPlayer);
    // Holds only for counts the maze has room for; a larger request is cut down, as the MazeItems
    // cases show.
    EXPECT_EQ(maze.itemCount, items);
    EXPECT_EQ(CountSquares(maze, CellItem), maze.itemCount);
    EXPECT_EQ(CountSquares(maze, CellExit), 1);
    EXPECT_EQ(maze.grid[maze.exitRow][maze.exitCol], CellExit);
    EXPECT_NE(std::make_pair(maze.exitRow, maze.exitCol), std::make_pair(1, 1));
    bool exitIsDeadEnd = false;
    for (const int index : maze.deadEnds)
        exitIsDeadEnd |= index == maze.CellIndex(maze.exitRow, maze.exitCol);
    EXPECT_TRUE(exitIsDeadEnd);
}

} // namespace

TEST(MazeGenerator, EveryGameSizeIsAPerfectMazeThatCanBeCompleted)
{
    for (const Size& size : GameSizes()) {
        for (std::time_t second = 1700000000; second < 1700000000 + 40; ++second) {
            SCOPED_TRACE(testing::Message() << size.rows << " x " << size.cols << " at second " << second);
            // Has to be in place before Generate, which takes its seed from the clock.
            FixedSecond fixed(second);
            CMaze maze;
            Generate(maze, size.rows, size.cols, size.items);
            ExpectPerfectMaze(maze, size.rows, size.cols, size.items);
            EXPECT_EQ(maze.exitOpen, size.items == 0);
            // Ends the test at the first misshapen maze, instead of repeating the same failure for
            // the remaining seconds and sizes.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(MazeGenerator, FollowsTheRulesSquareForSquareAndKeepsTheExitOffTheItems)
{
    // Against the model: every maze where the exit falls on floor comes out exactly as the rules
    // make it; where the rules would put the exit on an item, walls and exit stay and the item
    // goes elsewhere.
    int exitOnItem = 0;
    for (const Size& size : GameSizes()) {
        for (std::uint32_t second = 1234567; second < 1234567 + 60; ++second) {
            SCOPED_TRACE(testing::Message() << size.rows << " x " << size.cols << " at second " << second);
            FixedSecond fixed(second);
            CMaze maze;
            Generate(maze, size.rows, size.cols, size.items);
            // The model gets the same second and the real srand and rand, so both sides draw from
            // one library's sequence and no fixed random values are written down here.
            ModelMaze model = GenerateModel(size.rows, size.cols, size.items, second, std::srand, std::rand);

            EXPECT_EQ(maze.exitRow, model.exitRow);
            EXPECT_EQ(maze.exitCol, model.exitCol);
            EXPECT_EQ(CountSquares(maze, CellItem), size.items);
            // Two results are kept because a displaced item changes the full comparison but must
            // not change a wall.
            bool same = true, sameWalls = true;
            for (int r = 0; r < maze.gridRows; ++r)
                for (int c = 0; c < maze.gridCols; ++c) {
                    same &= maze.grid[r][c] == model.At(r, c);
                    sameWalls &= (maze.grid[r][c] == CellWall) == (model.At(r, c) == CellWall);
                }
            EXPECT_TRUE(sameWalls);
            if (model.exitOnItem)
                ++exitOnItem;
            else
                EXPECT_TRUE(same) << Picture(maze);
        }
    }
    // The collision is rare but real; the seconds above include some.
    EXPECT_GT(exitOnItem, 0);
}

TEST(MazeGenerator, TwoMazesOfOneSizeInTheSameSecondAreIdentical)
{
    FixedSecond fixed(1765432100);
    CMaze first, second;
    Generate(first, 20, 26, 40);
    Generate(second, 20, 26, 40);
    EXPECT_EQ(first.grid, second.grid);
    EXPECT_EQ(first.deadEnds, second.deadEnds);
    // Placing items takes entries out of carved, so this also compares what the item picks left
    // behind.
    EXPECT_EQ(first.carved, second.carved);
    EXPECT_EQ(first.exitRow, second.exitRow);
    EXPECT_EQ(first.exitCol, second.exitCol);
}

// From (1, 1) only the rooms to the right and below exist, so the first pick has two choices: an
// even rand() goes to (1, 3), an odd one to (3, 1). Second 100 gives seed 200. No items are asked
// for, because placing them takes entries out of carved, and carved[0] might then no longer be the
// first room.
TEST(MazeGenerator, TheFirstPickChoosesRightOrDownWithSeedTwiceTheSecond)
{
    for (std::uint32_t second = 100; second < 110; ++second) {
        FixedSecond fixed(second);
        CMaze maze;
        Generate(maze, 3, 3, 0);
        // Generate has drawn numbers from the shared rand(), so the sequence is restarted here to
        // get its first value again.
        std::srand(2 * second);
        const bool right = std::rand() % 2 == 0;
        const int expected = right ? maze.CellIndex(1, 3) : maze.CellIndex(3, 1);
        EXPECT_EQ(maze.carved[0], expected) << "second " << second;
    }
}

TEST(MazeGenerator, AOneRowMazeIsAStraightCorridorCarvedInOrder)
{
    FixedSecond fixed(42);
    CMaze maze;
    Generate(maze, 1, 5, 0);

    std::vector<int> expected;
    // Each step records the room it enters before the wall it broke through: columns 3, 2, 5, 4,
    // 7, 6, 9, 8 of row 1.
    for (int room = 3; room <= 9; room += 2) {
        expected.push_back(maze.CellIndex(1, room));
        expected.push_back(maze.CellIndex(1, room - 1));
    }
    EXPECT_EQ(maze.carved, expected);
    EXPECT_EQ(Picture(maze), "\n###########\n#P.......X#\n###########\n");
    // The start has one open side too, so it is listed; the exit still goes to (1, 9), which
    // scores 9 against 1.
    EXPECT_EQ(maze.deadEnds, (std::vector<int>{maze.CellIndex(1, 1), maze.CellIndex(1, 9)}));
    EXPECT_EQ(maze.exitRow, 1);
    EXPECT_EQ(maze.exitCol, 9);
    // Carving backs out the way it came, so it ends with nothing left to try and the cursor on the
    // start room.
    EXPECT_TRUE(maze.stack.empty());
    EXPECT_TRUE(maze.candidates.empty());
    EXPECT_EQ(maze.cursorRow, 1);
    EXPECT_EQ(maze.cursorCol, 1);
}

// The single room has no open side, so it is no dead end and the exit stays on its default (0, 0),
// a ring square. The second is not fixed, since there is no neighbour to pick and a seed changes
// nothing.
TEST(MazeGenerator, AOneByOneMazeOpensOnlyItsRoomAndPutsTheExitInTheCorner)
{
    CMaze maze;
    Generate(maze, 1, 1, 0);
    EXPECT_EQ(Picture(maze), "\nX##\n#P#\n###\n");
    EXPECT_TRUE(maze.carved.empty());
    EXPECT_TRUE(maze.deadEnds.empty());
    EXPECT_EQ(maze.exitRow, 0);
    EXPECT_EQ(maze.exitCol, 0);
}

// The same second carves both mazes alike, so the items alone account for the difference in
// length. A 7 x 7 maze has 48 rooms besides the start, each adding itself and the wall before it:
// 96 entries.
TEST(MazeGenerator, CarvedListsTwoSquaresPerRoomLessThoseTheItemsTook)
{
    for (const Size& size : GameSizes()) {
        SCOPED_TRACE(testing::Message() << size.rows << " x " << size.cols);
        FixedSecond fixed(99);
        CMaze bare, furnished;
        Generate(bare, size.rows, size.cols, 0);
        Generate(furnished, size.rows, size.cols, size.items);
        const int entries = 2 * (size.rows * size.cols - 1);
        EXPECT_EQ(int(bare.carved.size()), entries);
        for (const int index : bare.carved)
            EXPECT_NE(index, bare.CellIndex(1, 1));
        // One entry used per item, and one more if a pick met the exit.
        EXPECT_LE(int(furnished.carved.size()), entries - size.items);
        EXPECT_GE(int(furnished.carved.size()), entries - size.items - 1);
    }
}

TEST(MazeGenerator, DeadEndsAreRoomsWithOneOpenSideListedRowByRow)
{
    FixedSecond fixed(31337);
    CMaze maze;
    Generate(maze, 20, 23, 0);
    ASSERT_GE(maze.deadEnds.size(), 2u);
    int previousRow = -1, previousCol = -1;
    for (const int index : maze.deadEnds) {
        const int row = maze.RowOf(index);
        const int col = maze.ColOf(index);
        // The comparison is strict, so a room listed twice fails as well as one out of order.
        // PlaceExit relies on this order to settle ties.
        EXPECT_TRUE(row > previousRow || (row == previousRow && col > previousCol));
        previousRow = row;
        previousCol = col;
        EXPECT_TRUE(row % 2 == 1 && col % 2 == 1) << "(" << row << ", " << col << ") is no room";
        const int openSides = (maze.grid[row - 1][col] != CellWall) + (maze.grid[row + 1][col] != CellWall) +
                              (maze.grid[row][col - 1] != CellWall) + (maze.grid[row][col + 1] != CellWall);
        EXPECT_EQ(openSides, 1) << "(" << row << ", " << col << ")";
    }
}

// The score is row times column on the grid: (1, 9) and (3, 3) give 9, (3, 5) gives 15. The best
// so far begins at 0 with the exit on (0, 0), and only a higher score replaces it. As generation
// lists dead ends row by row, the first of two equals is the one in the upper row.
TEST(MazeExit, TheBestScoreWinsStrictlyAndTiesGoToTheUpperRow)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> deadEnds;
        int row, col;
    };
    const Case cases[] = {
        {"(1, 9) and (3, 3) both score 9: the first listed wins", {{1, 9}, {3, 3}}, 1, 9},
        {"listed the other way round", {{3, 3}, {1, 9}}, 3, 3},
        {"a higher score further down the list wins", {{1, 9}, {3, 5}}, 3, 5},
        {"the start room alone scores 1", {{1, 1}}, 1, 1},
        {"no dead end: the corner", {}, 0, 0},
        {"scores of 0 never win", {{0, 5}, {2, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMaze maze;
        // This build has already set an exit, so the cases that expect (0, 0) also show that
        // PlaceExit starts over and does not keep the earlier one.
        Generate(maze, 5, 5, 0); // gridCols 11
        // With floor everywhere, only the deadEnds list can decide the exit, not the walls round a
        // square.
        for (auto& cells : maze.grid)
            for (int& cell : cells)
                cell = CellFloor;
        maze.deadEnds.clear();
        for (const auto& [row, col] : c.deadEnds)
            maze.deadEnds.push_back(maze.CellIndex(row, col));
        maze.PlaceExit();
        EXPECT_EQ(maze.exitRow, c.row);
        EXPECT_EQ(maze.exitCol, c.col);
        EXPECT_EQ(maze.grid[c.row][c.col], CellExit);
    }
}

// 2 x 2 rooms carve 2 x 3 = 6 squares and the exit takes one, so at most 5 items fit. itemCount
// must come down to what was placed, and the exit starts open only when that is 0.
TEST(MazeItems, ItemCountsAtAndBeyondTheCarvedSquares)
{
    struct Case {
        const char* name;
        int rows, cols, asked, placed;
    };
    const Case cases[] = {
        {"none asked", 5, 5, 0, 0},
        {"a negative count is none", 5, 5, -4, 0},
        {"the smallest level's 3", 5, 5, 3, 3},
        {"every carved square but the exit", 2, 2, 6, 5},
        {"more than there are squares", 2, 2, 50, 5},
        {"a single room has none to give", 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedSecond fixed(777);
        CMaze maze;
        Generate(maze, c.rows, c.cols, c.asked);
        EXPECT_EQ(maze.itemCount, c.placed);
        EXPECT_EQ(CountSquares(maze, CellItem), c.placed);
        EXPECT_EQ(maze.exitOpen, c.placed == 0);
    }
}

// Sizes below 1 and mazes with more rows than columns, such as 6 x 5, are refused as well. 23170 x
// 23170 shows that the rows count too: 46340 x 46341 + 46340 is 2,147,488,280, over the int limit
// of 2,147,483,647.
TEST(MazeConfigure, RefusesSizesTheSquareIndexCannotHoldAndResetsAFullMazeFirst)
{
    FixedSecond fixed(5);
    CMaze maze;
    // The largest square index, (gridCols - 1) x gridCols + gridRows - 1, must fit in an int:
    // from 23,171 columns of rooms on it does not, however few the rows.
    for (const auto& [rows, cols] :
         {std::pair{6, 5}, {0, 5}, {5, 0}, {-1, -1}, {40000, 40000}, {1, 23171}, {1, 40000}, {23170, 23170}}) {
        SCOPED_TRACE(testing::Message() << rows << " x " << cols);
        maze.Configure(rows, cols);
        EXPECT_TRUE(maze.grid.empty());
        EXPECT_FALSE(maze.InBounds(1, 1));
    }

    // The longest thin maze whose indexes still fit is built whole, its far corner included.
    maze.SetItemCount(2);
    maze.Configure(1, 23170);
    ASSERT_EQ(maze.grid.size(), 3u);
    EXPECT_EQ(maze.gridCols, 46341);
    // This index is 46340 x 46341 + 2 = 2,147,441,942, just under the limit; turning it back into
    // row and column shows that nothing overflowed on the way.
    EXPECT_EQ(maze.RowOf(maze.CellIndex(2, 46340)), 2);
    EXPECT_EQ(maze.ColOf(maze.CellIndex(2, 46340)), 46340);
    EXPECT_EQ(maze.exitRow, 1);
    EXPECT_EQ(maze.exitCol, 46339); // the far end of the corridor, the only dead end but the start
    EXPECT_EQ(CountSquares(maze, CellItem), 2);

    // Configuring again without a Reset: a fresh maze of the new size with the items asked for.
    maze.SetItemCount(3);
    maze.Configure(5, 5);
    // A move is made first, so the next Configure meets a maze already in play and has to put the
    // player back on (1, 1) itself.
    maze.Move(DirRight);
    maze.SetItemCount(8);
    maze.Configure(15, 15);
    ExpectPerfectMaze(maze, 15, 15, 8);
    EXPECT_EQ(maze.itemsCollected, 0);

    // A refused size leaves the maze empty rather than half built.
    maze.Configure(9, 4);
    EXPECT_TRUE(maze.grid.empty());
}
