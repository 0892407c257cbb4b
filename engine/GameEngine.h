// The game's spine: opens the screen and the controls, runs the stack of game states, hands the device back at the end.
#pragma once

#include <SDL.h>

#include <vector>

class CGameState;

class CGameEngine {
public:
    // Opens SDL, joystick 0, the font library and the video mode, then sets running.
    // If SDL, the font library or the video mode cannot be opened it says so on standard error
    // and leaves running false, so the caller can end the program instead of drawing on nothing.
    void Init(const char* title, int width, int height, int bpp, bool fullscreen);
    // Cleans up every state from the top down, then hands the device to the platform menu program.
    // Returns only when that hand-over fails.
    void Cleanup();

    // Replaces the top state: cleans the old one up, then initialises the new one.
    void SwitchState(CGameState* state);
    // Pauses the top state and initialises the given one above it.
    void PushState(CGameState* state);
    // Cleans up and removes the top state, then resumes the one below, if any.
    void PopState();

    // The three frame calls, each forwarded to whatever state is on top at the moment of the call.
    void PollInput();
    void Update();
    void Draw();

    int level = 0;                    // difficulty index chosen on the menu, 0 to 6
    SDL_Surface* screen = nullptr;    // the video surface every state draws on; never freed here
    std::vector<CGameState*> states;  // the state stack, top last; the pointers do not own
    bool running = false;             // the main loop goes on while this is set
    bool fullscreen = false;          // as passed to Init; nothing reads it back
};
