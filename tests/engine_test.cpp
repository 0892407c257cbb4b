// The engine's state stack, its frame calls, the main loop and the trace lines.
#include "engine/GameState.h"
#include "engine/MainLoop.h"
#include "states/MenuState.h"
#include "states/PlayState.h"
#include "support/Fixtures.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// A state that writes every call it receives into a shared log, and can act during PollInput.
class RecordingState : public CGameState {
public:
    // Only the pointer is kept, so the log must outlive the state. States that share a log show
    // the order of calls between them.
    RecordingState(const char* name, std::vector<std::string>* log) : name(name), log(log) {}

    void Init() override { Record("Init"); }
    void Cleanup() override { Record("Cleanup"); }
    void Pause() override { Record("Pause"); }
    void Resume() override { Record("Resume"); }
    void PollInput(CGameEngine* engine) override
    {
        // Recorded before the hook runs, so calls that the hook causes come after PollInput in the
        // log.
        Record("PollInput");
        // Most tests set no hook, and calling an empty std::function throws.
        if (onPollInput)
            onPollInput(engine);
    }
    void Update(CGameEngine*) override { Record("Update"); }
    void Draw(CGameEngine*) override { Record("Draw"); }

    std::function<void(CGameEngine*)> onPollInput;

private:
    void Record(const char* call) { log->push_back(name + "." + call); }

    std::string name;
    std::vector<std::string>* log;
};

class StackTest : public EngineTest {
protected:
    // Declared before the two states that point to it, so it is built first and destroyed last.
    std::vector<std::string> log;
    RecordingState a{"A", &log};
    RecordingState b{"B", &log};
};

struct StackCase {
    const char* name;
    std::function<void(CGameEngine&, CGameState*, CGameState*)> steps;
    std::vector<std::string> calls;
    std::vector<const char*> stackAfter; // bottom first
};

} // namespace

namespace {

// The two screens as they stand when main starts, before any test has visited them: read once by
// a global environment, which GoogleTest sets up before the first test whatever the order.
struct InstancesAtRest {
    bool menuFontClosed, menuMazeEmpty, menuTimerStopped, playFontClosed, playMazeEmpty;
    int menuCellSize;
};
InstancesAtRest atRest;

class InstancesAtStart : public testing::Environment {
public:
    void SetUp() override
    {
        const CMenuState* menu = CMenuState::Instance();
        const CPlayState* play = CPlayState::Instance();
        // The values are matched to the fields by position. Swapping two of the bools would still
        // compile, so keep this list in the order of the struct.
        atRest = {menu->font == nullptr, menu->demoMaze.grid.empty(), !menu->frameTimer.IsStarted(),
                  play->font == nullptr, play->maze.grid.empty(), menu->demoMaze.cellSize};
    }
};
// The initialiser runs before main, which is what registers the environment in time. GoogleTest
// takes ownership and deletes it, so it must come from new and must not be deleted here.
[[maybe_unused]] testing::Environment* const instancesAtStart =
    testing::AddGlobalTestEnvironment(new InstancesAtStart);

} // namespace

TEST(StateInstances, EachScreenIsBuiltBeforeMainWithNothingOpen)
{
    EXPECT_NE(static_cast<CGameState*>(CMenuState::Instance()), static_cast<CGameState*>(CPlayState::Instance()));
    // Built before main without SDL: nothing is open and every field starts at rest.
    EXPECT_TRUE(atRest.menuFontClosed);
    EXPECT_TRUE(atRest.menuMazeEmpty);
    EXPECT_EQ(atRest.menuCellSize, 4);
    EXPECT_TRUE(atRest.menuTimerStopped);
    EXPECT_TRUE(atRest.playFontClosed);
    EXPECT_TRUE(atRest.playMazeEmpty);
}

TEST_F(StackTest, StateCallsFollowTheStackOperations)
{
    // Each row gives the steps, the calls they must cause and the stack they leave. In the row
    // that ends with A twice, B on top is cleaned up and replaced by A, so one pointer lies at
    // both levels and A gets a second Init without a Resume.
    const std::vector<StackCase> cases = {
        {"first switch only initialises", [](CGameEngine& e, CGameState* a, CGameState*) { e.SwitchState(a); },
         {"A.Init"}, {"A"}},
        {"switch cleans up the old top before initialising the new one",
         [](CGameEngine& e, CGameState* a, CGameState* b) { e.SwitchState(a); e.SwitchState(b); },
         {"A.Init", "A.Cleanup", "B.Init"}, {"B"}},
        {"switch to the state on top restarts it",
         [](CGameEngine& e, CGameState* a, CGameState*) { e.SwitchState(a); e.SwitchState(a); },
         {"A.Init", "A.Cleanup", "A.Init"}, {"A"}},
        {"switch leaves the states below untouched",
         [](CGameEngine& e, CGameState* a, CGameState* b) { e.SwitchState(a); e.PushState(b); e.SwitchState(a); },
         {"A.Init", "A.Pause", "B.Init", "B.Cleanup", "A.Init"}, {"A", "A"}},
        {"push pauses, pop cleans up and resumes",
         [](CGameEngine& e, CGameState* a, CGameState* b) { e.SwitchState(a); e.PushState(b); e.PopState(); },
         {"A.Init", "A.Pause", "B.Init", "B.Cleanup", "A.Resume"}, {"A"}},
        {"push on an empty stack pauses nothing",
         [](CGameEngine& e, CGameState* a, CGameState*) { e.PushState(a); }, {"A.Init"}, {"A"}},
        {"pop on an empty stack does nothing", [](CGameEngine& e, CGameState*, CGameState*) { e.PopState(); },
         {}, {}},
        {"pop of the last state resumes nothing",
         [](CGameEngine& e, CGameState* a, CGameState*) { e.SwitchState(a); e.PopState(); },
         {"A.Init", "A.Cleanup"}, {}},
    };

    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Clearing the vector directly calls nothing, whereas PopState would write a Cleanup into
        // the log that was just emptied.
        engine.states.clear();
        c.steps(engine, &a, &b);
        EXPECT_EQ(log, c.calls);
        std::vector<const char*> stack;
        for (CGameState* state : engine.states)
            stack.push_back(state == &a ? "A" : "B");
        // Comparing const char* values would compare addresses, so both sides become strings
        // first.
        EXPECT_EQ(std::vector<std::string>(stack.begin(), stack.end()),
                  std::vector<std::string>(c.stackAfter.begin(), c.stackAfter.end()));
    }
}

TEST_F(StackTest, CleanupEmptiesTheStackTopDownAndReturnsWhenTheHandOverFails)
{
    engine.SwitchState(&a);
    engine.PushState(&b);
    log.clear();

    testing::internal::CaptureStdout();
    engine.Cleanup(); // there is no platform menu program on this machine, so this returns
    const std::string out = testing::internal::GetCapturedStdout();

    // B goes first because it is on top. A is cleaned up without a Resume in between, unlike after
    // PopState.
    EXPECT_EQ(log, (std::vector<std::string>{"B.Cleanup", "A.Cleanup"}));
    EXPECT_TRUE(engine.states.empty());
    EXPECT_EQ(out, "CGameEngine Cleanup\n");
}

TEST_F(StackTest, FrameCallsGoToWhateverIsOnTopAtTheMomentOfTheCall)
{
    engine.SwitchState(&a);
    // The switch happens while A's own PollInput is still running. A belongs to the fixture, so it
    // is still there when the call returns.
    a.onPollInput = [this](CGameEngine* e) { e->SwitchState(&b); };
    log.clear();

    RunPass(&engine);

    // The top is looked up again for each call, so B gets Update and Draw in a pass whose
    // PollInput went to A.
    EXPECT_EQ(log, (std::vector<std::string>{"A.PollInput", "A.Cleanup", "B.Init", "B.Update", "B.Draw"}));
}

TEST_F(StackTest, APassThatHasBegunMakesAllThreeCallsAfterRunningIsCleared)
{
    int passes = 0;
    a.onPollInput = [&passes](CGameEngine* e) {
        // This is what ends RunMainLoop; without it the test would not return. The flag is cleared
        // inside the third PollInput, yet that pass still makes its Update and Draw, giving 3
        // passes of 3 calls, or 9 entries.
        if (++passes == 3)
            e->running = false;
    };
    engine.SwitchState(&a);
    log.clear();

    RunMainLoop(&engine);

    EXPECT_EQ(passes, 3);
    // Taking the last three entries below needs a log at least that long, so a wrong size stops
    // the test here.
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"A.PollInput", "A.Update", "A.Draw"}));
}

TEST_F(StackTest, MenuWritesPauseAndResumeOnlyWhenSomethingIsPushedOverIt)
{
    testing::internal::CaptureStdout();
    engine.SwitchState(CMenuState::Instance());
    engine.PushState(&b);
    engine.PopState();
    // The second pop removes the menu itself. Nothing lies below it, so the output ends with its
    // Cleanup and no further Resume.
    engine.PopState();
    const std::string out = testing::internal::GetCapturedStdout();

    // The whole text is compared, so a line printed by the menu's Init would fail the test too. B
    // writes to the log and not to stdout.
    EXPECT_EQ(out, "CMenuState Pause\nCMenuState Resume\nCMenuState Cleanup\n");
}

TEST(EngineInit, OpensAScreenOfTheRequestedSizeWithTheCaptionAndSaysSo)
{
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
        CGameEngine engine;
        testing::internal::CaptureStdout();
        engine.Init("TANGLEWAY", 320, 240, 0, fullscreen);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CGameEngine Init\n");

        ASSERT_NE(engine.screen, nullptr);
        EXPECT_EQ(engine.screen->w, 320);
        EXPECT_EQ(engine.screen->h, 240);
        // The flag is read from the surface SDL returned, while engine.fullscreen is the engine's
        // own record. Checking both shows that they agree.
        EXPECT_EQ((engine.screen->flags & SDL_FULLSCREEN) != 0, fullscreen);
        EXPECT_EQ(engine.fullscreen, fullscreen);
        EXPECT_TRUE(engine.running);
        EXPECT_TRUE(engine.states.empty());

        char* caption = nullptr;
        char* icon = nullptr;
        // SDL keeps ownership of the strings it returns here, so they are not freed.
        SDL_WM_GetCaption(&caption, &icon);
        EXPECT_STREQ(caption, "TANGLEWAY");
        EXPECT_STREQ(icon, "TANGLEWAY");
    }
}
