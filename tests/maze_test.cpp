// The maze's grid and the player's movement: walls, edges, items, the exit and completion.
#include "maze/Maze.h"
#include "states/PlayState.h"
#include "support/AllocationCounter.h"
#include "support/Fixtures.h"
#include "support/MazePicture.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

// A corridor round a block: two items, the exit in the right-hand passage.
void LoadCorridor(CMaze& maze)
{
    // The player starts at (1, 1), the items lie at (1, 3) and (3, 1), and the exit is at (2, 5).
    // Going right round the block, the player crosses the exit before reaching the second item, so
    // a test can stand on it while it is still closed.
    LoadPicture(maze, {
        "#######",
        "#P.I..#",
        "#.###X#",
        "#I....#",
        "#######",
    });
}

// One move from the corridor's start at (1, 1). A move that must be stopped expects (1, 1) again.
struct MoveCase {
    const char* name;
    int direction;
    int row, col; // where the player ends
};

} // namespace

TEST(MazeMove, StepsOneSquareUnlessAWallAnEdgeOrABadDirectionStopsIt)
{
    const MoveCase cases[] = {
        {"up into the outer ring", DirUp, 1, 1},
        {"left into the outer ring", DirLeft, 1, 1},
        {"right onto floor", DirRight, 1, 2},
        {"down onto floor", DirDown, 2, 1},
        {"direction 4", 4, 1, 1},
        {"direction -1", -1, 1, 1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a maze of its own, so no case starts where the one before it ended.
        CMaze maze;
        LoadCorridor(maze);
        maze.Move(c.direction);
        EXPECT_EQ(maze.playerRow, c.row);
        EXPECT_EQ(maze.playerCol, c.col);
        // The position fields and the grid hold the player separately, so both are checked.
        // Exactly one player mark proves that a move neither copies nor loses it.
        EXPECT_EQ(CountSquares(maze, CellPlayer), 1);
        EXPECT_EQ(maze.grid[c.row][c.col], CellPlayer);
        // The square left behind must turn to floor. After a stopped move the player is still
        // there, so the expected value depends on the case.
        EXPECT_EQ(maze.grid[1][1], c.row == 1 && c.col == 1 ? CellPlayer : CellFloor);
    }
}

TEST(MazeMove, TheEdgeOfTheGridStopsThePlayerWhereThereIsNoWall)
{
    CMaze maze;
    // Without an outer ring, only the bounds check keeps (0, 0) from stepping to row -1 or column
    // -1.
    LoadPicture(maze, {"P..", "...", "##X"});
    for (const int direction : {DirUp, DirLeft}) {
        maze.Move(direction);
        EXPECT_EQ(maze.playerRow, 0);
        EXPECT_EQ(maze.playerCol, 0);
    }
    // The third step is the one under test: two reach column 2, the last in the row, and the next
    // must be refused.
    for (int step = 0; step < 3; ++step)
        maze.Move(DirRight);
    maze.Move(DirDown);
    EXPECT_EQ(maze.playerRow, 1);
    EXPECT_EQ(maze.playerCol, 2);
    EXPECT_EQ(Picture(maze), "\n...\n..P\n##X\n");
}

TEST(MazeMove, CollectingEveryItemOpensTheExitAndStandingOnItCompletesTheMaze)
{
    CMaze maze;
    LoadCorridor(maze);
    ASSERT_EQ(maze.itemCount, 2);

    // Right twice: the first item is collected and the square it stood on becomes floor once left.
    maze.Move(DirRight);
    maze.Move(DirRight);
    EXPECT_EQ(maze.itemsCollected, 1);
    EXPECT_FALSE(maze.exitOpen);
    maze.Move(DirRight);
    EXPECT_EQ(maze.grid[1][3], CellFloor);

    // Onto the closed exit: not complete, and walking on leaves the exit in place.
    maze.Move(DirRight);
    maze.Move(DirDown);
    EXPECT_EQ(maze.playerRow, 2);
    EXPECT_FALSE(maze.IsComplete());
    maze.Move(DirDown);
    EXPECT_EQ(maze.grid[2][5], CellExit);

    // Along the bottom to the last item: the exit opens on that step.
    for (int i = 0; i < 4; ++i)
        maze.Move(DirLeft);
    EXPECT_EQ(maze.itemsCollected, 2);
    EXPECT_TRUE(maze.exitOpen);
    EXPECT_FALSE(maze.IsComplete());

    // Back to the exit: complete. A step off is no longer complete, but the exit stays open.
    for (int i = 0; i < 4; ++i)
        maze.Move(DirRight);
    maze.Move(DirUp);
    EXPECT_TRUE(maze.IsComplete());
    maze.Move(DirDown);
    EXPECT_FALSE(maze.IsComplete());
    EXPECT_TRUE(maze.exitOpen);
    EXPECT_EQ(maze.grid[2][5], CellExit);
    maze.Move(DirUp);
    EXPECT_TRUE(maze.IsComplete());
    EXPECT_EQ(maze.itemsCollected, 2);
}

TEST(MazeMove, CompletionComparesTheStoredExitNotTheGrid)
{
    CMaze maze;
    LoadPicture(maze, {"P.X"});
    // The picture has no items to collect, so the exit is opened by hand.
    maze.exitOpen = true;
    maze.exitCol = 1; // the stored exit, whatever the grid shows
    // This lands on column 1, plain floor in the picture but the stored exit. The next step lands
    // on the drawn exit in column 2, which must not count.
    maze.Move(DirRight);
    EXPECT_TRUE(maze.IsComplete());
    maze.Move(DirRight);
    EXPECT_FALSE(maze.IsComplete());
}

TEST(MazeReset, EmptiesTheMazeButKeepsItsSizeAndCellSize)
{
    testclock::FixedSecond second(1000);
    CMaze maze;
    maze.cellSize = 6;
    // A count other than the 1 expected after Reset, so the check on itemCount can fail.
    maze.SetItemCount(3);
    maze.Configure(5, 5);
    maze.Move(DirRight);
    maze.Reset();

    EXPECT_TRUE(maze.grid.empty());
    EXPECT_TRUE(maze.carved.empty());
    EXPECT_TRUE(maze.deadEnds.empty());
    EXPECT_TRUE(maze.stack.empty());
    EXPECT_TRUE(maze.candidates.empty());
    EXPECT_EQ(maze.itemCount, 1);
    EXPECT_EQ(maze.itemsCollected, 0);
    EXPECT_FALSE(maze.exitOpen);
    EXPECT_EQ(maze.playerRow, 0);
    EXPECT_EQ(maze.playerCol, 0);
    EXPECT_EQ(maze.exitRow, 0);
    EXPECT_EQ(maze.exitCol, 0);
    // Configure(5, 5) gave 2 * 5 + 1 = 11 squares each way, and Reset leaves that size standing
    // although the grid is empty.
    EXPECT_EQ(maze.gridRows, 11);
    EXPECT_EQ(maze.gridCols, 11);
    EXPECT_EQ(maze.cellSize, 6);
}

TEST(MazeReset, AnEmptyMazeReadsNothingOutsideItsGrid)
{
    testclock::FixedSecond second(1000);
    CMaze maze;
    maze.SetItemCount(3);
    maze.Configure(5, 5);
    maze.Reset(); // gridRows and gridCols still say 11

    // (1, 1) is inside the remembered 11 x 11 but outside the empty grid. A check against gridRows
    // and gridCols alone would let the callers index an empty vector.
    EXPECT_FALSE(maze.InBounds(1, 1));
    for (const int direction : {DirUp, DirRight, DirDown, DirLeft})
        maze.Move(direction);
    EXPECT_EQ(maze.playerRow, 0);
    EXPECT_EQ(maze.playerCol, 0);
    EXPECT_FALSE(maze.IsComplete());

    SDL_Surface* surface = NewRgbSurface(100, 100);
    // Blue shows up anything Draw paints, black squares included.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 255));
    maze.Draw(surface, 0, 0);
    EXPECT_EQ(PixelAt(surface, 0, 0), "0,0,255");
    EXPECT_EQ(PixelAt(surface, 50, 50), "0,0,255");
    SDL_FreeSurface(surface);
}

TEST(MazeMove, EveryFrameOperationAllocatesNothingOnceConfigured)
{
    SDL_Surface* surface = NewRgbSurface();
    const LevelSettings& largest = CPlayState::Levels[CPlayState::LevelCount - 1];
    CMaze maze;
    maze.cellSize = largest.cellSize;
    maze.SetItemCount(largest.itemCount);
    maze.Configure(largest.rowsInCells, largest.colsInCells);

    // Counted after the surface and the maze are set up, so only the loop's own allocations could
    // raise it.
    const long before = allocations::Count();
    for (int step = 0; step < 400; ++step) {
        // Seven steps in each direction before the next, 28 for a full round, so the 400 steps mix
        // moves with stops at walls.
        maze.Move(step / 7 % 4);
        // Called directly as well, so it runs on each step even when the move was refused. The
        // InBounds arguments below run past the level's 71 rows and 97 columns, which covers both
        // answers.
        maze.EnterCell(maze.playerRow, maze.playerCol);
        (void)maze.IsComplete();
        (void)maze.InBounds(step % 80, step % 100);
        maze.Draw(surface, 14, 13);
    }
    EXPECT_EQ(allocations::Count(), before);
    SDL_FreeSurface(surface);
}
