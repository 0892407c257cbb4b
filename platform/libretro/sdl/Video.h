// The core's screen: the surface the game draws on, and the picture last handed to the frontend.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace video {

constexpr int Width = 320;
constexpr int Height = 240;
constexpr int Pitch = Width * 4; // bytes per row, XRGB8888

// The last picture the game flipped, as the frontend is shown it: Width x Height XRGB8888.
std::uint32_t* Picture();
// True once since the game flipped a picture that differs from the one before it.
bool TakeNewPicture();
// Makes the next frame show the picture even when nothing changed (after a loaded state).
void ShowPictureAgain();

// Forgets the screen and the picture: the next SDL_SetVideoMode starts on black.
void Reset();

} // namespace video
