// Whole-screen helpers shared by the screens.
#pragma once

#include <SDL.h>

// The screen every state draws on.
inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 240;

// Fills the whole 320 x 240 screen with black; the first step of every frame.
void ClearScreen(SDL_Surface* screen);
