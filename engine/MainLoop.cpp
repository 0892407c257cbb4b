/*
 * Runs the game from opening the engine to the final cleanup, with passes over the state stack
 * between.
 */
#include "engine/MainLoop.h"

#include "engine/GameEngine.h"
#include "gfx/Screen.h"
#include "states/MenuState.h"

#include <cstdlib>

void RunMainLoop(CGameEngine* engine)
{
    while (engine->running) {
        engine->PollInput();
        engine->Update();
        engine->Draw();
    }
}

int RunTangleway()
{
    CGameEngine engine;
    engine.Init("TANGLEWAY", ScreenWidth, ScreenHeight, 0, false);
    if (!engine.running)
        return EXIT_FAILURE;

    // The loop needs a state on the stack: the engine's frame calls use states.back() unchecked.
    engine.SwitchState(CMenuState::Instance());
    RunMainLoop(&engine);

    // Only returns when the platform menu program could not take over.
    engine.Cleanup();
    return 0;
}
