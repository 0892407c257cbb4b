// The menu screen driven through the real engine, pass by pass, with queued button events.
#include "platform/Buttons.h"
#include "states/MenuState.h"
#include "states/PlayState.h"
#include "support/Fixtures.h"
#include "support/TestClock.h"

#include <string>
#include <vector>

namespace {

// Runs the menu inside the real engine and checks the highlight, the level chosen, the engine's
// state and the pixels drawn. A pass takes one event from the queue and then moves the highlight
// by whichever of up and down is held, so a press and its release need two passes. SetUp enters
// the menu through SwitchState, which puts it on entry 0 with nothing held, and then clears the
// delay count so that only a test's own passes are counted. An ASSERT that fails in the base SetUp
// returns from that function alone, hence the HasFatalFailure check before the engine is used.
class MenuTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        engine.SwitchState(menu);
        testclock::ResetDelays();
    }

    CMenuState* menu = CMenuState::Instance();
};

// The button is the plain number SDL reports, so a case can also send one without a name here,
// such as 31.
struct ButtonEvent {
    Uint8 type;
    Uint8 button;
};

const Uint8 Press = SDL_JOYBUTTONDOWN;
const Uint8 Release = SDL_JOYBUTTONUP;

// The length of selections sets how many passes run, so a case can go on after its events are used
// up and show what a held button does.
struct NavigationCase {
    const char* name;
    std::vector<ButtonEvent> queued;    // events queued before the first pass
    std::vector<int> selections;  // the highlight after each pass
};

} // namespace

TEST_F(MenuTest, TheHighlightMovesOneEntryPerPassWhileUpOrDownIsHeld)
{
    // Entries run from 0 to 7 and wrap at both ends. In the case with both held, pass 1 takes the
    // press of down and moves to 1, pass 2 adds up and the two cancel, pass 3 releases down so up
    // alone moves to 0, and pass 4 wraps to 7.
    const NavigationCase cases[] = {
        {"a tap of down moves one entry", {{Press, ButtonDown}, {Release, ButtonDown}}, {1, 1, 1}},
        {"a tap of up on the first entry wraps to EXIT", {{Press, ButtonUp}, {Release, ButtonUp}}, {7, 7}},
        {"held down runs through EXIT back to the first entry",
         {{Press, ButtonDown}}, {1, 2, 3, 4, 5, 6, 7, 0, 1}},
        {"both held cancel out", {{Press, ButtonDown}, {Press, ButtonUp}, {Release, ButtonDown}}, {1, 1, 0, 7}},
        {"events between press and release let the highlight go on",
         {{Press, ButtonDown}, {Press, ButtonLeft}, {Release, ButtonRight}, {Release, ButtonDown}}, {1, 2, 3, 3}},
        {"left, right, START and SELECT do nothing",
         {{Press, ButtonLeft}, {Press, ButtonRight}, {Press, ButtonStart}, {Press, ButtonSelect}, {Press, 31}},
         {0, 0, 0, 0, 0}},
        {"releasing a button that was never held changes nothing", {{Release, ButtonDown}, {Release, ButtonUp}}, {0, 0}},
    };
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering the menu again clears the selection and the held flags, which the case before
        // may have left set.
        engine.SwitchState(menu);
        for (const ButtonEvent& p : c.queued)
            PushButton(p.type, p.button);
        std::vector<int> seen;
        for (std::size_t pass = 0; pass < c.selections.size(); ++pass) {
            RunPass(&engine);
            seen.push_back(menu->selection);
        }
        EXPECT_EQ(seen, c.selections);
        EXPECT_EQ(engine.states.back(), menu);
        EXPECT_TRUE(engine.running);
        // Keeps events that a case's passes did not take from reaching the next case.
        DrainEvents();
    }
}

TEST_F(MenuTest, EachPassWaitsOutItsFrameOf125Milliseconds)
{
    for (int pass = 0; pass < 3; ++pass)
        RunPass(&engine);
    EXPECT_EQ(testclock::DelayCalls(), 3);
    // At 125 ms a pass, a held button moves the highlight eight entries a second.
    EXPECT_EQ(testclock::LastDelay(), 125u);
}

TEST_F(MenuTest, BOnExitEndsTheGameWithoutTouchingTheLevelAndThePassStillDraws)
{
    // Differs from both the first entry and EXIT's 7, so storing the selection as the level would
    // show.
    engine.level = 4;
    PushButton(Press, ButtonUp);
    PushButton(Release, ButtonUp);
    RunPass(&engine);
    RunPass(&engine);
    ASSERT_EQ(menu->selection, CMenuState::ExitEntry);

    PushButton(Press, ButtonB);
    // Blue all over the screen first: the black corner checked below can then only come from a new
    // Draw.
    SDL_FillRect(engine.screen, nullptr, SDL_MapRGB(engine.screen->format, 0, 0, 255));
    testclock::ResetDelays();
    RunPass(&engine);

    EXPECT_FALSE(engine.running);
    EXPECT_EQ(engine.level, 4);
    EXPECT_EQ(engine.states.back(), menu);
    EXPECT_EQ(testclock::DelayCalls(), 1);                     // Update ran
    EXPECT_EQ(PixelAt(engine.screen, 0, 0), "0,0,0");           // and so did Draw
}

TEST_F(MenuTest, AQuitEventEndsTheGame)
{
    PushQuit();
    RunPass(&engine);
    EXPECT_FALSE(engine.running);
    EXPECT_EQ(engine.states.back(), menu);
}

TEST_F(MenuTest, ChoosingALevelSwitchesToThePlayScreenWithinTheSamePass)
{
    PushButton(Press, ButtonDown);
    PushButton(Release, ButtonDown);
    PushButton(Press, ButtonDown);
    PushButton(Release, ButtonDown);
    // Two taps are four events at one per pass; the highlight goes 1, 1, 2, 2.
    for (int pass = 0; pass < 4; ++pass)
        RunPass(&engine);
    ASSERT_EQ(menu->selection, 2);
    // A capture is already running at this point and Google Test allows only one at a time, so it
    // is ended before a new one begins. That also drops earlier output from the text compared
    // below.
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    PushButton(Press, ButtonB);
    RunPass(&engine);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CMenuState Cleanup\n");

    CPlayState* play = CPlayState::Instance();
    EXPECT_EQ(engine.level, 2);
    // One state on the stack means the play screen replaced the menu and was not pushed on top of
    // it.
    ASSERT_EQ(engine.states.size(), 1u);
    EXPECT_EQ(engine.states.back(), play);
    // The play screen's Update and Draw ran in that pass: its maze is built and shown.
    EXPECT_TRUE(play->generated);
    // 20 columns of rooms give 2 x 20 + 1 = 41 squares.
    EXPECT_EQ(play->maze.gridCols, 41);
    EXPECT_EQ(PixelAt(engine.screen, 57, 17), "255,255,255");
    // The menu left nothing behind.
    EXPECT_TRUE(menu->demoMaze.grid.empty());
    EXPECT_EQ(menu->font, nullptr);
    // Leaves a capture running again, as it was when the test began.
    testing::internal::CaptureStdout();
}

TEST_F(MenuTest, DrawsTitleEntriesAndTheHighlightedEntryInGold)
{
    const Uint8 w = 255;
    for (const int selected : {0, 7}) {
        SCOPED_TRACE(testing::Message() << "entry " << selected << " highlighted");
        menu->selection = selected;
        // Draw is called without a whole pass, so no event or update can move the selection just
        // set.
        engine.Draw();
        const bool first = selected == 0, exit = selected == 7;
        // The check starts at row 70 because the demo maze is painted above it. The brackets
        // follow the highlight: the opening one takes the row of the chosen name, 115 for FACILE
        // or 205 for EXIT.
        ExpectOnlyTexts(70, 240, {
            {"TANGLEWAY", w, w, w, 125, 80},
            {"[ ", w, w, w, 120, first ? 115 : 205},
            {"] [B]", w, w, w, first ? 175 : 160, first ? 114 : 205},
            {"FACILE", w, first ? Uint8(215) : w, first ? Uint8(0) : w, 130, 115},
            {"YIELDING", w, w, w, 130, 125},
            {"HUMDRUM", w, w, w, 130, 135},
            {"ORTHODOX", w, w, w, 130, 145},
            {"ATYPICAL", w, w, w, 130, 155},
            {"VEXATIOUS", w, w, w, 130, 165},
            {"OFFENSIVE", w, w, w, 130, 175},
            {"EXIT", w, exit ? Uint8(215) : w, exit ? Uint8(0) : w, 130, 205},
        });
    }
}

TEST_F(MenuTest, TheDemoMazeIsPaintedInsideItsSquareAboveTheTitle)
{
    // The demo maze has 15 squares a side, set 3 pixels apart and painted 2 wide. The last one
    // starts at 130 + 3 x 14 = 172 and ends at 173, and downwards the same sum from 20 gives 63.
    RunPass(&engine);
    int painted = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 320; ++x) {
            if (PixelAt(engine.screen, x, y) == "0,0,0")
                continue;
            ++painted;
            EXPECT_TRUE(x >= 130 && x <= 173 && y >= 20 && y <= 63) << "painted at (" << x << ", " << y << ")";
        }
    // Without this count, a screen left black would pass the loop above.
    EXPECT_GT(painted, 0);
    EXPECT_EQ(PixelAt(engine.screen, 130, 20), "255,255,255");
    EXPECT_EQ(PixelAt(engine.screen, 173, 63), "255,255,255");
    EXPECT_EQ(PixelAt(engine.screen, 133, 23), "255,0,0"); // the player on room (1, 1)
    // No items, so the exit is open and shown.
    const CMaze& demo = menu->demoMaze;
    EXPECT_EQ(demo.itemCount, 0);
    EXPECT_TRUE(demo.exitOpen);
    EXPECT_EQ(PixelAt(engine.screen, 130 + 3 * demo.exitCol, 20 + 3 * demo.exitRow), "0,255,0");
}

TEST_F(MenuTest, EveryVisitStartsOnTheFirstEntryWithANewDemoMaze)
{
    // Each visit in a second of its own: its demo maze is the one that second gives, and not the
    // one before (these seconds give three different mazes).
    std::vector<std::vector<int>> before;
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(testing::Message() << "visit " << visit);
        const testclock::FixedSecond second(1700000000 + 7 * visit);
        // Built apart from the menu but under the same fixed second, so it is the maze the menu
        // must arrive at by itself.
        CMaze expected;
        expected.SetItemCount(0);
        expected.Configure(7, 7);
        // Checks the test's own premise: were two visits to give equal mazes, a menu that kept its
        // old one would go unnoticed. On the first visit before is empty and differs from any
        // built grid.
        ASSERT_NE(expected.grid, before) << "two visits' seconds give the same maze";
        before = expected.grid;

        // Stale values are planted so that the checks below pass only if entering the menu resets
        // them.
        menu->selection = 5;
        menu->upHeld = true;
        menu->downHeld = true;
        engine.SwitchState(menu);
        EXPECT_EQ(menu->selection, 0);
        EXPECT_FALSE(menu->upHeld);
        EXPECT_FALSE(menu->downHeld);
        EXPECT_NE(menu->font, nullptr);
        EXPECT_EQ(menu->demoMaze.gridRows, 15);
        EXPECT_EQ(menu->demoMaze.gridCols, 15);
        EXPECT_EQ(menu->demoMaze.cellSize, 2);
        EXPECT_EQ(menu->demoMaze.grid[1][1], CellPlayer);
        EXPECT_EQ(menu->demoMaze.carved.size(), 96u); // 7 x 7 rooms carved, no items taken
        EXPECT_EQ(menu->demoMaze.grid, expected.grid) << "the demo maze is not its second's";
    }
}
