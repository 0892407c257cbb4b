// The play screen driven through the real engine, pass by pass, with queued button events.
#include "platform/Buttons.h"
#include "states/MenuState.h"
#include "states/PlayState.h"
#include "engine/MainLoop.h"
#include "support/Fixtures.h"
#include "support/MazePicture.h"
#include "support/TestClock.h"

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const Uint8 Press = SDL_JOYBUTTONDOWN;
const Uint8 Release = SDL_JOYBUTTONUP;

// Unlike the menu's fixture, this one enters no screen: each test picks its level through Enter or
// switches states itself.
class PlayTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        testclock::ResetDelays();
    }

    // Enters a level as the menu does, and runs the pass that builds and shows its maze.
    void Enter(int level)
    {
        // The level must be in place before Update, which builds the maze from it. Events are not
        // handled here, so anything a test has queued stays for its first RunPass.
        engine.level = level;
        engine.SwitchState(play);
        engine.Update();
        engine.Draw();
    }

    // Replaces the generated maze by a drawn one, for exact moves.
    void UseOpenField()
    {
        // The player starts at (1, 1) in a field of 3 rows by 5 columns. It has no items and no
        // inner walls, so only the outer ring stops a move.
        LoadPicture(play->maze, {
            "#######",
            "#P....#",
            "#.....#",
            "#.....#",
            "#######",
        });
    }

    CPlayState* play = CPlayState::Instance();
};

// The heads-up line of a maze with nothing collected yet.
std::string HeadsUp(int items, const char* level)
{
    // HeadsUp(8, "2") gives "ITEMS: 0/8 LEVEL: 2". The level is passed as text so that a caller
    // can expect a number too large for an int.
    return "ITEMS: 0/" + std::to_string(items) + " LEVEL: " + level;
}

// held is 0 for none, 1 for up, 2 for right, 3 for down and 4 for left. The position is the
// player's after the same pass.
struct Expect {
    int held;
    int row, col;
};

// afterPass has one entry per pass and so sets how many passes run, with or without events left in
// the queue.
struct HoldCase {
    const char* name;
    std::vector<std::pair<Uint8, Uint8>> queued;
    std::vector<Expect> afterPass;
};

} // namespace

TEST_F(PlayTest, EachLevelBuildsItsMazeAndCentresTheBoard)
{
    struct Case {
        int level, cellSize, items, gridCols, gridRows, width, height, x, y;
    };
    // A square takes cellSize + 1 pixels, and the board is centred on 320 x 240 with halves
    // rounded down. Level 6: 97 * 3 = 291 wide and 71 * 3 = 213 high, so x = 29 / 2 = 14 and y =
    // 27 / 2 = 13.
    const Case cases[] = {
        {0, 6, 3, 11, 11, 77, 77, 121, 81},    {1, 4, 8, 31, 31, 155, 155, 82, 42},
        {2, 4, 20, 41, 41, 205, 205, 57, 17},  {3, 4, 30, 47, 41, 235, 205, 42, 17},
        {4, 4, 40, 53, 41, 265, 205, 27, 17},  {5, 2, 80, 61, 61, 183, 183, 68, 28},
        {6, 2, 120, 97, 71, 291, 213, 14, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Enter(c.level);
        EXPECT_TRUE(play->generated);
        EXPECT_EQ(play->maze.cellSize, c.cellSize);
        EXPECT_EQ(play->maze.itemCount, c.items);
        EXPECT_EQ(play->maze.itemsCollected, 0);
        EXPECT_EQ(play->maze.gridCols, c.gridCols);
        EXPECT_EQ(play->maze.gridRows, c.gridRows);
        EXPECT_EQ(play->boardWidth, c.width);
        EXPECT_EQ(play->boardHeight, c.height);
        EXPECT_EQ(play->GetBoardX(), c.x);
        EXPECT_EQ(play->GetBoardY(), c.y);
        // The top-left wall square sits on the board's corner, the player one square in.
        EXPECT_EQ(PixelAt(engine.screen, c.x, c.y), "255,255,255");
        // One square in is cellSize + 1 pixels, the extra one being the gap between squares. On
        // level 0 that is (128, 88).
        EXPECT_EQ(PixelAt(engine.screen, c.x + c.cellSize + 1, c.y + c.cellSize + 1), "255,0,0");
        // Just left of the board the screen must be black, so a board drawn too far left is
        // caught.
        EXPECT_EQ(PixelAt(engine.screen, c.x - 1, c.y + 20), "0,0,0");
    }
}

TEST_F(PlayTest, TheHeadsUpAndPromptLinesShowCountsLevelAndCompletion)
{
    const Uint8 w = 255;
    Enter(0);
    // Level 0's board covers rows 81 to 157, as 81 + 77 = 158, so the text is checked above and
    // below it. The level is shown one higher than its index.
    ExpectOnlyTexts(0, 81, {{"TANGLEWAY: ", w, w, w, 5, 2}, {"ITEMS: 0/3 LEVEL: 1", w, w, w, 205, 3}});
    ExpectOnlyTexts(158, 240, {{"PRESS [SELECT] TO QUIT", w, w, w, 5, 225}});

    // The largest level's board starts at row 13 and covers whatever text lies under it.
    Enter(6);
    ExpectOnlyTexts(0, 13, {{"TANGLEWAY: ", w, w, w, 5, 2}, {"ITEMS: 0/120 LEVEL: 7", w, w, w, 205, 3}});
    // The board's 213 rows end with row 225, which is only the gap after the last squares, so the
    // prompt's rows can be checked from there.
    ExpectOnlyTexts(225, 240, {{"PRESS [SELECT] TO QUIT", w, w, w, 5, 225}});

    // Standing on the open exit.
    Enter(0);
    CMaze& maze = play->maze;
    // Completion is set up through the fields, since the way through a generated maze is not
    // known. The player's old square is cleared and the stored position put on the stored exit,
    // which is what IsComplete compares.
    maze.itemsCollected = 3;
    maze.exitOpen = true;
    maze.grid[maze.playerRow][maze.playerCol] = CellFloor;
    maze.playerRow = maze.exitRow;
    maze.playerCol = maze.exitCol;
    engine.Draw();
    ExpectOnlyTexts(0, 81, {{"TANGLEWAY: ", w, w, w, 5, 2}, {"ITEMS: 3/3 LEVEL: 1", w, w, w, 205, 3}});
    ExpectOnlyTexts(158, 240, {{"MAZE COMPLETE -- [START]", w, w, w, 70, 225}});
}

TEST_F(PlayTest, TheHeldDirectionMovesThePlayerOneSquarePerPass)
{
    // One event is handled per pass, then the held direction moves the player. In "releasing any
    // direction", Up replaces Right but meets the wall, and letting go of Right then clears the
    // hold although Up was the one held.
    const HoldCase cases[] = {
        {"a tap moves one square", {{Press, ButtonRight}, {Release, ButtonRight}}, {{2, 1, 2}, {0, 1, 2}, {0, 1, 2}}},
        {"held, the player runs on until a wall", {{Press, ButtonRight}},
         {{2, 1, 2}, {2, 1, 3}, {2, 1, 4}, {2, 1, 5}, {2, 1, 5}}},
        {"a new press replaces the held direction", {{Press, ButtonRight}, {Press, ButtonDown}, {Press, ButtonLeft}},
         {{2, 1, 2}, {3, 2, 2}, {4, 2, 1}, {4, 2, 1}}},
        {"releasing any direction stops the player",
         {{Press, ButtonRight}, {Press, ButtonUp}, {Release, ButtonRight}}, {{2, 1, 2}, {1, 1, 2}, {0, 1, 2}}},
        {"other buttons do not stop it", {{Press, ButtonDown}, {Press, ButtonB}, {Release, ButtonB}, {Press, 20}},
         {{3, 2, 1}, {3, 3, 1}, {3, 3, 1}, {3, 3, 1}}},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering again clears the direction a case left held, and the open field puts the player
        // back on (1, 1).
        Enter(0);
        UseOpenField();
        for (const auto& [type, button] : c.queued)
            PushButton(type, button);
        for (std::size_t pass = 0; pass < c.afterPass.size(); ++pass) {
            SCOPED_TRACE(testing::Message() << "after pass " << pass + 1);
            RunPass(&engine);
            EXPECT_EQ(play->heldDirection, c.afterPass[pass].held);
            EXPECT_EQ(play->maze.playerRow, c.afterPass[pass].row);
            EXPECT_EQ(play->maze.playerCol, c.afterPass[pass].col);
        }
        EXPECT_EQ(engine.states.back(), play);
        // Keeps events that a case did not use out of the next one.
        DrainEvents();
    }
}

TEST_F(PlayTest, EachPassWaitsOutItsFrameOf55Milliseconds)
{
    Enter(1);
    // Enter has already run an Update of its own, which must not count among the four passes.
    testclock::ResetDelays();
    for (int pass = 0; pass < 4; ++pass)
        RunPass(&engine);
    EXPECT_EQ(testclock::DelayCalls(), 4);
    EXPECT_EQ(testclock::LastDelay(), 55u);
}

TEST_F(PlayTest, StartLeavesOnlyACompleteMazeAndSelectOnlyAnUnfinishedOne)
{
    struct Case {
        const char* name;
        bool complete;
        Uint8 button;
        bool leaves;
    };
    // Both buttons are tried in both states, because each must be ignored where the other one
    // works.
    const Case cases[] = {
        {"START on an unfinished maze", false, ButtonStart, false},
        {"SELECT on an unfinished maze", false, ButtonSelect, true},
        {"SELECT on a complete maze", true, ButtonSelect, false},
        {"START on a complete maze", true, ButtonStart, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(0);
        LoadPicture(play->maze, {"#####", "#P.X#", "#####"});
        if (c.complete) {
            // This small maze has no items that could open the exit. Two moves then take the
            // player from column 1 to the exit in column 3.
            play->maze.exitOpen = true;
            play->maze.Move(DirRight);
            play->maze.Move(DirRight);
            ASSERT_TRUE(play->maze.IsComplete());
        }
        PushButton(Press, c.button);
        RunPass(&engine);
        // Compares two booleans, so the case fails both when the screen stays but should leave and
        // when it leaves but should stay.
        EXPECT_EQ(engine.states.back() == CMenuState::Instance(), c.leaves);
        if (c.leaves) {
            // Back on the menu within the same pass, the play screen's maze emptied.
            EXPECT_TRUE(play->maze.grid.empty());
            EXPECT_EQ(play->font, nullptr);
            EXPECT_EQ(CMenuState::Instance()->selection, 0);
            EXPECT_EQ(PixelAt(engine.screen, 130, 20), "255,255,255");
        }
        EXPECT_TRUE(engine.running);
    }
}

TEST_F(PlayTest, AQuitEventStillLetsThePassUpdateAndDraw)
{
    Enter(0);
    PushButton(Press, ButtonRight);
    PushQuit();
    // Takes only the press and leaves the quit event queued, so the main loop starts with Right
    // already held.
    RunPass(&engine);
    ASSERT_EQ(play->heldDirection, 2);
    SDL_FillRect(engine.screen, nullptr, SDL_MapRGB(engine.screen->format, 0, 0, 255));
    testclock::ResetDelays();

    // Returns only once the quit event has stopped the engine. The single delay counted below
    // shows that it took one pass, and the blue painted over shows that this pass still drew.
    RunMainLoop(&engine);

    EXPECT_FALSE(engine.running);
    EXPECT_EQ(testclock::DelayCalls(), 1);
    EXPECT_EQ(PixelAt(engine.screen, 121, 81), "255,255,255");
    EXPECT_EQ(PixelAt(engine.screen, 0, 0), "0,0,0");
    EXPECT_EQ(engine.states.back(), play);
}

TEST_F(PlayTest, AVisitAfterLeavingBuildsAFreshMazeWithTheCountBackAtZero)
{
    Enter(0);
    play->maze.itemsCollected = 2;
    // Square (3, 3) lies inside level 0's 11 x 11 grid, so the check below reads a valid place in
    // the new maze.
    play->maze.grid[3][3] = 7; // a mark the next maze must not have
    PushButton(Press, ButtonSelect);
    RunPass(&engine);
    ASSERT_EQ(engine.states.back(), CMenuState::Instance());

    Enter(0);
    EXPECT_TRUE(play->generated);
    EXPECT_EQ(play->maze.itemsCollected, 0);
    EXPECT_EQ(play->maze.itemCount, 3);
    EXPECT_EQ(play->heldDirection, 0);
    EXPECT_NE(play->maze.grid[3][3], 7);
    EXPECT_EQ(CountSquares(play->maze, CellItem), 3);
}

TEST_F(PlayTest, ALevelOutsideTheTableBuildsNothingAndReadsNothingOutsideTheGrid)
{
    struct Case {
        int level;
        const char* shown; // the heads-up line's level, one more than the index
    };
    // Levels 0 to 6 exist, so these are the first index past each end and the extremes. INT_MAX +
    // 1 does not fit an int, so the number shown has to be worked out in a wider type.
    for (const Case& c : {Case{7, "8"}, {-1, "0"}, {1000, "1001"}, {INT_MAX, "2147483648"}, {INT_MIN, "-2147483647"}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Enter(c.level);
        // The flag is set although no maze was built, and the passes below must cope with an empty
        // grid.
        EXPECT_TRUE(play->generated);
        EXPECT_TRUE(play->maze.grid.empty());
        // The item count is read from the maze, so the test ties it to no number. The temporary
        // string behind c_str() lives until the whole call is over.
        ExpectOnlyTexts(0, 20, {{"TANGLEWAY: ", 255, 255, 255, 5, 2},
                                {HeadsUp(play->maze.itemCount, c.shown).c_str(), 255, 255, 255, 205, 3}});
        PushButton(Press, ButtonDown);
        for (int pass = 0; pass < 3; ++pass)
            RunPass(&engine);
        // Down was held for three passes, so a move that ignored the empty grid would have changed
        // the row.
        EXPECT_EQ(play->maze.playerRow, 0);
        EXPECT_FALSE(play->maze.IsComplete());
        // SELECT still leaves.
        PushButton(Press, ButtonSelect);
        RunPass(&engine);
        EXPECT_EQ(engine.states.back(), CMenuState::Instance());
    }
}

TEST_F(PlayTest, WithoutItsFontTheGameSaysSoOnceAndPlaysOnWithoutTexts)
{
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char folder[] = "/tmp/tangleway-nofont-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The font's path is relative, so from an empty folder it cannot be found.
    ASSERT_EQ(chdir(folder), 0);
    // Ends the capture already running, so that the next one begins with the menu's own output.
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    engine.SwitchState(CMenuState::Instance());
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests for a prefix. The rest of the message is left open, as only the
    // path is fixed here.
    EXPECT_EQ(out.rfind("Unable to load font: ./fonts/visitor2.ttf ", 0), 0u) << out;

    // Menu: the demo maze is shown, the texts are not, and B still chooses.
    testing::internal::CaptureStdout();
    RunPass(&engine);
    EXPECT_EQ(PixelAt(engine.screen, 130, 20), "255,255,255");
    ExpectOnlyTexts(70, 240, {});
    PushButton(Press, ButtonB);
    RunPass(&engine);
    out = testing::internal::GetCapturedStdout();
    // Each screen loads the font for itself, so the play screen prints its own message right after
    // the menu's cleanup line.
    EXPECT_NE(out.find("CMenuState Cleanup\nUnable to load font: ./fonts/visitor2.ttf "), std::string::npos) << out;

    // Play screen: the board without texts, and the player still moves.
    testing::internal::CaptureStdout();
    ASSERT_EQ(engine.states.back(), play);
    ExpectOnlyTexts(0, 81, {});
    // A generated maze may have a wall to the right of the start. The open field makes the step to
    // column 2 certain.
    UseOpenField();
    PushButton(Press, ButtonRight);
    RunPass(&engine);
    EXPECT_EQ(play->maze.playerCol, 2);

    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow, and before the folder is removed.
    ASSERT_EQ(chdir(previous), 0);
    rmdir(folder);
}
