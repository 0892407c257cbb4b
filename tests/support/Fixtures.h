// Shared test helpers: an engine opened on the dummy video driver, queued input, and pixel reads.
#pragma once

#include "engine/GameEngine.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <initializer_list>

#include <string>

// Pushes one event onto SDL's queue, as the controls would deliver it.
void PushButton(Uint8 type, Uint8 button);
void PushKey(Uint8 type, SDLKey key);
void PushQuit();
// Empties SDL's event queue.
void DrainEvents();

// One pass of the main loop.
void RunPass(CGameEngine* engine);

// A 32-bit software surface of the screen's size, where exact colours can be read back.
SDL_Surface* NewRgbSurface(int width = 320, int height = 240);
// The (r, g, b) of a pixel of a 32-bit surface, as "r,g,b".
std::string PixelAt(SDL_Surface* surface, int x, int y);

// An engine opened on the dummy video driver with an empty state stack and a fresh event queue.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CGameEngine engine;
};

// An engine whose screen is a 32-bit surface, so that the screens' colours can be read exactly,
// with the game font open for drawing reference texts. Standard output (the screens' trace) is
// captured for the whole test; a test may read it with GetCapturedStdout and capture again.
class ScreenTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A text as the screens draw it, on a black reference surface of the screen's size.
    struct Text {
        const char* text;
        Uint8 r, g, b;
        int x, y;
    };
    // Expects rows top to bottom - 1 of the screen to show exactly these texts on black.
    void ExpectOnlyTexts(int top, int bottom, std::initializer_list<Text> texts);

    SDL_Surface* videoSurface = nullptr;
    TTF_Font* font = nullptr;
    bool capturing = false;
};
