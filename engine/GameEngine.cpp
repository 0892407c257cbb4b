#include "engine/GameEngine.h"

#include "engine/GameState.h"
#include "platform/Platform.h"

#include <SDL_ttf.h>

#include <cstdio>

namespace {

// Start-up failures are the one thing the engine reports: one line naming what failed.
void ReportInitFailure(const char* what, const char* error)
{
    std::fprintf(stderr, "TANGLEWAY: %s failed: %s\n", what, error);
}

} // namespace

void CGameEngine::Init(const char* title, int width, int height, int bpp, bool fullscreen)
{
    PreparePlatform();

    // Video and joystick together; a machine without joysticks only loses the joystick part.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0 && !SDL_WasInit(SDL_INIT_VIDEO)) {
        ReportInitFailure("SDL_Init (video)", SDL_GetError());
        return;
    }
    SDL_ShowCursor(0);

    // The handheld's pad and buttons; absent on a desktop, where the keyboard stands in.
    SDL_JoystickOpen(0);

    if (TTF_Init() < 0) {
        ReportInitFailure("TTF_Init", TTF_GetError());
        return;
    }

    SDL_WM_SetCaption(title, title);
    PrepareVideoMode(width, height);
    screen = SDL_SetVideoMode(width, height, bpp, fullscreen ? SDL_FULLSCREEN : 0);
    if (screen == nullptr) {
        ReportInitFailure("SDL_SetVideoMode", SDL_GetError());
        return;
    }
    FinishVideoMode();
    SDL_ShowCursor(0);

    this->fullscreen = fullscreen;
    running = true;
    std::puts("CGameEngine Init");
}

void CGameEngine::Cleanup()
{
    while (!states.empty()) {
        states.back()->Cleanup();
        states.pop_back();
    }
    std::puts("CGameEngine Cleanup");
    HandOverToPlatformMenu();
}

void CGameEngine::SwitchState(CGameState* state)
{
    if (!states.empty()) {
        states.back()->Cleanup();
        states.pop_back();
    }
    states.push_back(state);
    states.back()->Init();
}

void CGameEngine::PushState(CGameState* state)
{
    if (!states.empty())
        states.back()->Pause();
    states.push_back(state);
    states.back()->Init();
}

void CGameEngine::PopState()
{
    if (states.empty())
        return;
    states.back()->Cleanup();
    states.pop_back();
    if (!states.empty())
        states.back()->Resume();
}

void CGameEngine::PollInput()
{
    states.back()->PollInput(this);
}

void CGameEngine::Update()
{
    states.back()->Update(this);
}

void CGameEngine::Draw()
{
    states.back()->Draw(this);
}
