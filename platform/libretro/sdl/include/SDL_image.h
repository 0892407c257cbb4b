// The part of SDL_image 1.2's interface the game calls: images decoded by stb_image.
#pragma once

#include <SDL.h>

extern "C" {

// Loads a PNG, JPEG, BMP, GIF or TGA file as a new ARGB8888 surface; null with an error otherwise.
SDL_Surface* IMG_Load(const char* file);

} // extern "C"

#define IMG_GetError SDL_GetError
