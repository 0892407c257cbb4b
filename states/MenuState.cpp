/*
 * Splits the menu between recording input, moving the highlight and painting it. PollInput notes
 * which direction is held, Update turns those flags into steps of the selection at the frame's
 * pace, and Draw highlights the entry the selection points at. B acts at once in PollInput, either
 * stopping the engine or storing the level and switching to CPlayState. Init has to run before
 * Draw, which uses its font and demo maze.
 */
#include "states/MenuState.h"

#include "engine/GameEngine.h"
#include "gfx/Screen.h"
#include "platform/Buttons.h"
#include "platform/Platform.h"
#include "states/PlayState.h"

#include <cstdio>

CMenuState CMenuState::instance;

namespace {

const int FrameLength = 125; // ms

// Where each entry's texts go; the right marker follows the label's width by hand.
struct MenuEntry {
    const char* label;
    int labelX, labelY;
    int leftMarkerX, leftMarkerY;
    int rightMarkerX, rightMarkerY;
};

// A row's index is the level number passed to the engine, so the order matters and EXIT must stay
// last.
const MenuEntry Entries[CMenuState::ExitEntry + 1] = {
    {"FACILE", 130, 115, 120, 115, 175, 114},
    {"YIELDING", 130, 125, 120, 125, 185, 125},
    {"HUMDRUM", 130, 135, 120, 135, 180, 135},
    {"ORTHODOX", 130, 145, 120, 145, 185, 145},
    {"ATYPICAL", 130, 155, 120, 155, 185, 155},
    {"VEXATIOUS", 130, 165, 120, 165, 190, 165},
    {"OFFENSIVE", 130, 175, 120, 175, 190, 175},
    {"EXIT", 130, 205, 120, 205, 160, 205},
};

} // namespace

void CMenuState::Init()
{
    font = text.LoadFont(GameFontPath, GameFontSize);

    // A demo maze without items: its exit is open from the start.
    demoMaze.SetItemCount(0);
    demoMaze.cellSize = 2;
    demoMaze.Configure(DemoMazeRooms, DemoMazeRooms);

    // The instance outlives a visit: a direction held while B starts a level may be released in
    // another state, and a flag left set would keep the highlight moving.
    downHeld = false;
    selection = 0;
    upHeld = false;
}

void CMenuState::Cleanup()
{
    demoMaze.Reset();
    if (font != nullptr) {
        TTF_CloseFont(font);
        font = nullptr;
    }
    std::puts("CMenuState Cleanup");
}

void CMenuState::Pause()
{
    std::puts("CMenuState Pause");
}

void CMenuState::Resume()
{
    std::puts("CMenuState Resume");
}

void CMenuState::PollInput(CGameEngine* engine)
{
    // One event a call: a quick tap's press and release are read separately, so an Update between
    // them still moves the highlight.
    SDL_Event event;
    if (!PollControlEvent(&event))
        return;

    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
        switch (event.jbutton.button) {
        case ButtonDown:
            downHeld = true;
            break;
        case ButtonB:
            if (selection == ExitEntry) {
                engine->running = false;
            } else {
                // The selection is the level's index from 0: HUMDRUM stores 2, which CPlayState
                // shows as LEVEL: 3.
                engine->level = selection;
                engine->SwitchState(CPlayState::Instance());
            }
            break;
        case ButtonUp:
            upHeld = true;
            break;
        }
        break;
    case SDL_JOYBUTTONUP:
        switch (event.jbutton.button) {
        case ButtonUp:
            upHeld = false;
            break;
        case ButtonDown:
            downHeld = false;
            break;
        }
        break;
    case SDL_QUIT:
        engine->running = false;
        break;
    }
}

void CMenuState::Update(CGameEngine*)
{
    frameTimer.Start();

    // Both held: the two steps cancel out.
    if (downHeld) {
        // Down from EXIT goes from 7 to 8 and wraps to 0; with up also held, 0 becomes -1 and
        // wraps back to 7.
        ++selection;
        if (selection > ExitEntry)
            selection = 0;
    }
    if (upHeld) {
        --selection;
        if (selection < 0)
            selection = ExitEntry;
    }

    // This wait also sets the repeat rate: at 125 ms a step, a held direction passes at most 8
    // entries a second.
    WaitOutFrame(frameTimer, FrameLength);
}

void CMenuState::Draw(CGameEngine* engine)
{
    SDL_Surface* screen = engine->screen;
    ClearScreen(screen);

    text.DrawText(screen, "TANGLEWAY", font, ColourWhite, 125, 80);
    for (int index = 0; index <= ExitEntry; ++index) {
        const MenuEntry& entry = Entries[index];
        if (index == selection) {
            text.DrawText(screen, "[ ", font, ColourWhite, entry.leftMarkerX, entry.leftMarkerY);
            text.DrawText(screen, "] [B]", font, ColourWhite, entry.rightMarkerX, entry.rightMarkerY);
            text.DrawText(screen, entry.label, font, ColourGold, entry.labelX, entry.labelY);
        } else {
            text.DrawText(screen, entry.label, font, ColourWhite, entry.labelX, entry.labelY);
        }
    }

    demoMaze.Draw(screen, 130, 20);
    SDL_Flip(screen);
}
