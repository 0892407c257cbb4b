// Painting the maze: where each square goes, its colour, and what is left unpainted.
#include "maze/Maze.h"
#include "support/Fixtures.h"
#include "support/MazePicture.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

const char* const Blue = "0,0,255"; // the background, where nothing is painted

class MazeDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface = NewRgbSurface();
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 255));
    }
    void TearDown() override { SDL_FreeSurface(surface); }

    SDL_Surface* surface = nullptr;
};

} // namespace

TEST_F(MazeDrawTest, EachSquareIsABlockOfCellSizeWithAOnePixelGapInItsColour)
{
    CMaze maze;
    LoadPicture(maze, {
        "#.P",
        "IX7",
    });
    maze.cellSize = 3;
    maze.Draw(surface, 10, 20);

    struct Square {
        int row, col;
        const char* colour;
    };
    const Square squares[] = {
        {0, 0, "255,255,255"}, // wall
        {0, 1, "0,0,0"},       // floor
        {0, 2, "255,0,0"},     // player
        {1, 0, "255,215,0"},   // item
        {1, 1, Blue},          // closed exit: not painted
        {1, 2, Blue},          // a value no square should hold: not painted
    };
    for (const Square& s : squares) {
        SCOPED_TRACE(testing::Message() << "square (" << s.row << ", " << s.col << ")");
        const int left = 10 + s.col * 4, top = 20 + s.row * 4;
        EXPECT_EQ(PixelAt(surface, left, top), s.colour);
        EXPECT_EQ(PixelAt(surface, left + 2, top + 2), s.colour);
        EXPECT_EQ(PixelAt(surface, left + 3, top), Blue);     // the gap to the right
        EXPECT_EQ(PixelAt(surface, left, top + 3), Blue);     // the gap below
    }
    EXPECT_EQ(PixelAt(surface, 9, 20), Blue);
    EXPECT_EQ(PixelAt(surface, 10, 19), Blue);

    maze.exitOpen = true;
    maze.Draw(surface, 10, 20);
    EXPECT_EQ(PixelAt(surface, 14, 24), "0,255,0");
}

TEST_F(MazeDrawTest, TheBoardCoversGridSquaresTimesCellSizePlusOneLessOne)
{
    struct Case {
        const char* name;
        int rows, cols, cellSize, x, y;
        int right, bottom; // last painted pixel
    };
    const Case cases[] = {
        {"the smallest level", 5, 5, 6, 0, 0, 75, 75},
        {"the menu's demo maze", 7, 7, 2, 130, 20, 173, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMaze maze;
        maze.cellSize = c.cellSize;
        maze.SetItemCount(0);
        {
            testclock::FixedSecond second(2024);
            maze.Configure(c.rows, c.cols);
        }
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 255));
        maze.Draw(surface, c.x, c.y);

        // The four corner squares are walls; nothing is painted beyond the last one.
        EXPECT_EQ(PixelAt(surface, c.x, c.y), "255,255,255");
        EXPECT_EQ(PixelAt(surface, c.right, c.y), "255,255,255");
        EXPECT_EQ(PixelAt(surface, c.x, c.bottom), "255,255,255");
        EXPECT_EQ(PixelAt(surface, c.right, c.bottom), "255,255,255");
        EXPECT_EQ(PixelAt(surface, c.right + 1, c.bottom), Blue);
        EXPECT_EQ(PixelAt(surface, c.right, c.bottom + 1), Blue);
        EXPECT_EQ(PixelAt(surface, c.x - (c.x > 0), c.y), c.x > 0 ? Blue : "255,255,255");
        // The player on room (1, 1), and the demo's item-less exit open and green.
        const int step = c.cellSize + 1;
        EXPECT_EQ(PixelAt(surface, c.x + step, c.y + step), "255,0,0");
        EXPECT_EQ(PixelAt(surface, c.x + maze.exitCol * step, c.y + maze.exitRow * step), "0,255,0");
    }
}

TEST_F(MazeDrawTest, ASquareClippedAtTheEdgeLeavesTheNextOnesWhole)
{
    CMaze maze;
    LoadPicture(maze, {"###", "###"});
    maze.cellSize = 6;
    maze.Draw(surface, -3, -3); // the first row and column are cut by the surface's edge
    EXPECT_EQ(PixelAt(surface, 2, 2), "255,255,255");
    EXPECT_EQ(PixelAt(surface, 3, 3), Blue);
    // The square at (1, 1) spans 4..9 whole, however its neighbours were clipped.
    EXPECT_EQ(PixelAt(surface, 4, 4), "255,255,255");
    EXPECT_EQ(PixelAt(surface, 9, 9), "255,255,255");
    EXPECT_EQ(PixelAt(surface, 16, 9), "255,255,255");
    EXPECT_EQ(PixelAt(surface, 10, 10), Blue);
}
