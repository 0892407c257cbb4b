// The menu screen: title, demo maze, the seven levels and EXIT; B chooses the highlighted entry.
#pragma once

#include "engine/GameState.h"
#include "gfx/ImageRenderer.h"
#include "gfx/TextRenderer.h"
#include "gfx/Timer.h"
#include "maze/Maze.h"

#include <SDL_ttf.h>

class CMenuState : public CGameState {
public:
    // Opens the font, generates a new demo maze and puts the highlight on the first level.
    void Init() override;
    // Empties the demo maze, closes the font and writes "CMenuState Cleanup".
    void Cleanup() override;
    // Write "CMenuState Pause" and "CMenuState Resume".
    void Pause() override;
    void Resume() override;
    // Takes at most one event: up/down held, B chooses, quit ends the game.
    void PollInput(CGameEngine* engine) override;
    // Moves the highlight while up or down is held, then paces the frame to 125 ms.
    void Update(CGameEngine* engine) override;
    // Repaints title, entries and demo maze, then flips.
    void Draw(CGameEngine* engine) override;

    // The single menu, alive for the whole run.
    static CMenuState* Instance() { return &instance; }

    // Index of EXIT, the last entry; 0 to 6 are the levels.
    static constexpr int ExitEntry = 7;
    // The demo maze's rooms, down and across.
    static constexpr int DemoMazeRooms = 7;

    int selection = 0;        // highlighted entry, 0 to 7
    TTF_Font* font = nullptr; // open from Init to Cleanup
    CTextRenderer text;
    CImageRenderer images;
    CTimer frameTimer;
    CMaze demoMaze;
    bool upHeld = false;
    bool downHeld = false;

private:
    CMenuState() = default;
    static CMenuState instance;
};
