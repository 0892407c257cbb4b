#include "states/PlayState.h"

#include "engine/GameEngine.h"
#include "gfx/Screen.h"
#include "platform/Buttons.h"
#include "platform/Platform.h"
#include "states/MenuState.h"

#include <cstdio>

CPlayState CPlayState::instance;

namespace {

const int FrameLength = 55; // ms

// The largest board that still leaves room for the heads-up line and the prompt.
const int MaxBoardWidth = 300;
const int MaxBoardHeight = 220;

} // namespace

void CPlayState::Init()
{
    font = text.LoadFont(GameFontPath, GameFontSize);
    heldDirection = NoDirectionHeld;
    generated = false;
}

void CPlayState::Cleanup()
{
    maze.Reset();
    if (font != nullptr) {
        TTF_CloseFont(font);
        font = nullptr;
    }
}

void CPlayState::PollInput(CGameEngine* engine)
{
    SDL_Event event;
    if (!PollControlEvent(&event))
        return;

    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
        switch (event.jbutton.button) {
        case ButtonUp: heldDirection = DirUp + 1; break;
        case ButtonLeft: heldDirection = DirLeft + 1; break;
        case ButtonDown: heldDirection = DirDown + 1; break;
        case ButtonRight: heldDirection = DirRight + 1; break;
        case ButtonStart:
            if (maze.IsComplete())
                engine->SwitchState(CMenuState::Instance());
            break;
        case ButtonSelect:
            if (!maze.IsComplete())
                engine->SwitchState(CMenuState::Instance());
            break;
        }
        break;
    case SDL_JOYBUTTONUP:
        // Releasing any direction stops the player, whichever one is held.
        switch (event.jbutton.button) {
        case ButtonUp:
        case ButtonLeft:
        case ButtonDown:
        case ButtonRight:
            heldDirection = NoDirectionHeld;
            break;
        }
        break;
    case SDL_QUIT:
        engine->running = false;
        break;
    }
}

void CPlayState::Update(CGameEngine*)
{
    frameTimer.Start();
    if (heldDirection != NoDirectionHeld)
        maze.Move(heldDirection - 1);
    WaitOutFrame(frameTimer, FrameLength);
}

void CPlayState::Draw(CGameEngine* engine)
{
    if (!generated) {
        generated = true;
        // An index outside the table leaves the maze empty: nothing to play, nothing to paint.
        const unsigned int level = static_cast<unsigned int>(engine->level);
        if (level < LevelCount) {
            const LevelSettings& settings = Levels[level];
            maze.cellSize = settings.cellSize;
            maze.SetItemCount(settings.itemCount);
            maze.Configure(settings.rowsInCells, settings.colsInCells);
        }
        ComputeBoardSize();
    }

    SDL_Surface* screen = engine->screen;
    ClearScreen(screen);

    text.DrawText(screen, "TANGLEWAY: ", font, ColourWhite, 5, 2);
    char headsUp[64];
    // The level is shown counting from 1, computed wide enough for any index.
    std::snprintf(headsUp, sizeof headsUp, "ITEMS: %d/%d LEVEL: %lld", maze.itemsCollected, maze.itemCount,
                  static_cast<long long>(engine->level) + 1);
    text.DrawText(screen, headsUp, font, ColourWhite, 205, 3);
    if (maze.IsComplete())
        text.DrawText(screen, "MAZE COMPLETE -- [START]", font, ColourWhite, 70, 225);
    else
        text.DrawText(screen, "PRESS [SELECT] TO QUIT", font, ColourWhite, 5, 225);

    // Painted after the texts: where they overlap, the maze covers the text.
    maze.Draw(screen, GetBoardX(), GetBoardY());
    SDL_Flip(screen);
}

void CPlayState::ComputeBoardSize()
{
    // Each square is followed by a one-pixel gap, the last one included.
    boardWidth = maze.gridCols * (maze.cellSize + 1);
    if (boardWidth > MaxBoardWidth)
        boardWidth = MaxBoardWidth;
    boardHeight = maze.gridRows * (maze.cellSize + 1);
    if (boardHeight > MaxBoardHeight)
        boardHeight = MaxBoardHeight;
}

int CPlayState::GetBoardX() const
{
    const int x = (ScreenWidth - boardWidth) / 2;
    return x < 0 ? 0 : x;
}

int CPlayState::GetBoardY() const
{
    const int y = (ScreenHeight - boardHeight) / 2;
    return y < 0 ? 0 : y;
}
