// Random input through the real engine and both screens, checking the game's invariants after
// every pass. FUZZ_SEED replays a run; FUZZ_PASSES sets its length (100,000 by default).
#include "engine/MainLoop.h"
#include "states/MenuState.h"
#include "states/PlayState.h"
#include "support/Fixtures.h"
#include "support/TestClock.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

namespace {

long EnvNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// One random event: the kinds the screens read and kinds they ignore, buttons near and far.
SDL_Event RandomEvent(std::mt19937& random)
{
    SDL_Event event{};
    const int kind = random() % 100;
    if (kind < 70) {
        event.type = random() % 2 ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = static_cast<Uint8>(random() % 4 == 0 ? random() % 4 : 0);
        const int pick = random() % 10;
        event.jbutton.button = static_cast<Uint8>(pick < 8 ? random() % 32 : random() % 256);
        event.jbutton.state = event.type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    } else if (kind < 88) {
        static const SDLKey keys[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_z, SDLK_b, SDLK_SPACE,
                                      SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_RSHIFT,
                                      SDLK_a, SDLK_q, SDLK_LSHIFT, SDLK_F10};
        event.type = random() % 2 ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = keys[random() % (sizeof keys / sizeof keys[0])];
    } else if (kind < 99) {
        static const Uint8 ignored[] = {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_JOYAXISMOTION, SDL_JOYHATMOTION,
                                        SDL_ACTIVEEVENT, SDL_VIDEOEXPOSE, SDL_VIDEORESIZE, SDL_USEREVENT};
        event.type = ignored[random() % (sizeof ignored / sizeof ignored[0])];
        event.jaxis.value = static_cast<Sint16>(random());
    } else {
        event.type = SDL_QUIT;
    }
    return event;
}

// Everything that must hold between two passes, as a description of what does not.
std::string BrokenInvariant(const CGameEngine& engine)
{
    std::ostringstream why;
    if (engine.states.size() != 1) {
        why << "the stack holds " << engine.states.size() << " states";
        return why.str();
    }
    const CMenuState* menu = CMenuState::Instance();
    const CPlayState* play = CPlayState::Instance();
    if (engine.states.back() == menu) {
        if (menu->selection < 0 || menu->selection > 7)
            why << "menu selection " << menu->selection;
        return why.str();
    }
    if (engine.states.back() != play)
        return "an unknown state is on top";

    const CMaze& maze = play->maze;
    if (maze.grid.empty())
        return why.str();
    if (!maze.InBounds(maze.playerRow, maze.playerCol)) {
        why << "player outside the grid at (" << maze.playerRow << ", " << maze.playerCol << ")";
        return why.str();
    }
    int players = 0, items = 0;
    for (const auto& cells : maze.grid)
        for (const int cell : cells) {
            players += cell == CellPlayer;
            items += cell == CellItem;
        }
    if (players != 1)
        why << players << " squares hold the player; ";
    if (maze.grid[maze.playerRow][maze.playerCol] != CellPlayer)
        why << "the player's square holds " << maze.grid[maze.playerRow][maze.playerCol] << "; ";
    if (maze.itemsCollected > maze.itemCount)
        why << maze.itemsCollected << " of " << maze.itemCount << " items collected; ";
    if (maze.itemCount - items != maze.itemsCollected)
        why << items << " items left on the grid but " << maze.itemsCollected << " of " << maze.itemCount
            << " collected; ";
    return why.str();
}

// Keeps the trace of thousands of visits out of the test log, whichever way the test ends.
class QuietStdout {
public:
    QuietStdout() { testing::internal::CaptureStdout(); }
    ~QuietStdout() { testing::internal::GetCapturedStdout(); }
};

} // namespace

TEST_F(EngineTest, RandomInputKeepsEveryInvariantPassAfterPass)
{
    const unsigned long seed = static_cast<unsigned long>(EnvNumber("FUZZ_SEED", 20261215));
    const long passes = EnvNumber("FUZZ_PASSES", 100000);
    SCOPED_TRACE(testing::Message() << "replay with FUZZ_SEED=" << seed);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    testclock::FixedSecond second(static_cast<std::time_t>(1700000000 + seed % 100000));

    long quits = 0, visits = 0;
    {
    QuietStdout quiet;
    engine.SwitchState(CMenuState::Instance());
    const CGameState* previousTop = engine.states.back();
    for (long pass = 0; pass < passes; ++pass) {
        // Now and then the clock moves on to another second, so new mazes differ.
        if (random() % 500 == 0)
            second.Set(static_cast<std::time_t>(1700000000 + random() % 100000));

        // Mostly quiet passes, sometimes a burst: the queue fills now and then, as it can in play,
        // and SDL then drops what does not fit.
        const int burst = random() % 3 == 0 ? 1 + random() % 3 : 0;
        for (int i = 0; i < burst; ++i) {
            SDL_Event event = RandomEvent(random);
            SDL_PushEvent(&event);
        }

        RunPass(&engine);
        if (!engine.running) {
            // A quit: the loop would end here; start it again where it stood.
            ++quits;
            engine.running = true;
        }
        if (engine.states.back() != previousTop) {
            ++visits;
            previousTop = engine.states.back();
        }

        const std::string broken = BrokenInvariant(engine);
        ASSERT_TRUE(broken.empty()) << "after pass " << pass << ": " << broken;
    }
    }

    // The run went through both screens many times and saw quits.
    EXPECT_GT(quits, 0);
    EXPECT_GT(visits, passes / 1000);
    std::printf("fuzz: %ld passes, %ld screen changes, %ld quits, seed %lu\n", passes, visits, quits, seed);
}
