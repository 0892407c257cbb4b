// A thousand visits menu -> level -> menu through all seven levels: the heap in use after the
// last visit is what it was after the first, and every frame once a maze is built allocates
// nothing from the game's own code. The game's own heap is everything it takes through operator
// new, counted to the byte in every build; under AddressSanitizer the whole process's heap is
// compared as well, to the byte, and LeakSanitizer checks for leaks at exit.
#include "platform/Buttons.h"
#include "states/MenuState.h"
#include "states/PlayState.h"
#include "support/AllocationCounter.h"
#include "support/Fixtures.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

class SoakTest : public EngineTest {
protected:
    // From the menu, with FACILE highlighted: down to the level, B, a few moves, SELECT.
    void Visit(int level)
    {
        for (int step = 0; step < level; ++step) {
            PushButton(SDL_JOYBUTTONDOWN, ButtonDown);
            PushButton(SDL_JOYBUTTONUP, ButtonDown);
        }
        PushButton(SDL_JOYBUTTONDOWN, ButtonB);
        PushButton(SDL_JOYBUTTONDOWN, ButtonRight);
        PushButton(SDL_JOYBUTTONDOWN, ButtonDown);
        PushButton(SDL_JOYBUTTONUP, ButtonDown);
        PushButton(SDL_JOYBUTTONDOWN, ButtonSelect);
        for (int pass = 0; pass < 2 * level + 5; ++pass)
            RunPass(&engine);
        ASSERT_EQ(engine.states.back(), CMenuState::Instance()) << "the visit to level " << level << " did not end";
    }
};

} // namespace

TEST_F(SoakTest, AThousandVisitsLeaveTheHeapAsTheFirstLeftIt)
{
    testing::internal::CaptureStdout();
    engine.SwitchState(CMenuState::Instance());
    Visit(0);
    const std::size_t ownAfterFirst = allocations::LiveBytes();
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t processAfterFirst = __sanitizer_get_current_allocated_bytes();
#endif
    for (int visit = 1; visit < 1000 && !HasFatalFailure(); ++visit)
        Visit(visit % CPlayState::LevelCount);
    const std::size_t ownAfterLast = allocations::LiveBytes();
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t processAfterLast = __sanitizer_get_current_allocated_bytes();
#endif
    const std::string trace = testing::internal::GetCapturedStdout();

    EXPECT_EQ(ownAfterLast, ownAfterFirst);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(processAfterLast, processAfterFirst);
#endif

    // Every visit passed through the menu's cleanup once.
    std::size_t cleanups = 0;
    for (std::size_t at = trace.find("CMenuState Cleanup"); at != std::string::npos;
         at = trace.find("CMenuState Cleanup", at + 1))
        ++cleanups;
    EXPECT_EQ(cleanups, 1000u);
}

TEST_F(SoakTest, NoFrameOfEitherScreenAllocatesOnceItsMazeIsBuilt)
{
    testing::internal::CaptureStdout();
    engine.SwitchState(CMenuState::Instance());
    RunPass(&engine);

    // The menu, idle and with the highlight moving.
    long before = allocations::Count();
    PushButton(SDL_JOYBUTTONDOWN, ButtonDown);
    for (int pass = 0; pass < 20; ++pass)
        RunPass(&engine);
    PushButton(SDL_JOYBUTTONUP, ButtonDown);
    RunPass(&engine);
    EXPECT_EQ(allocations::Count(), before) << "menu frames allocated";

    // The largest level, once its first frame has built the maze, walking about.
    engine.level = CPlayState::LevelCount - 1;
    engine.SwitchState(CPlayState::Instance());
    RunPass(&engine);
    before = allocations::Count();
    for (const Uint8 button : {ButtonRight, ButtonDown, ButtonLeft, ButtonUp}) {
        PushButton(SDL_JOYBUTTONDOWN, button);
        for (int pass = 0; pass < 15; ++pass)
            RunPass(&engine);
    }
    EXPECT_EQ(allocations::Count(), before) << "play frames allocated";
    testing::internal::GetCapturedStdout();
}
