// Loads images in the screen's format and blits them; a small helper kept for the screens' use.
#pragma once

#include <SDL.h>

class CImageRenderer {
public:
    // Loads an image file as a new 32-bit surface with alpha, laid out for the screen; null on failure.
    // Needs a video mode. The caller frees the surface.
    static SDL_Surface* LoadImage(const char* path);
    // Blits the whole of src onto dst at (x, y); false when either surface is null.
    static bool Blit(SDL_Surface* dst, SDL_Surface* src, int x, int y);
    // Makes (r, g, b) the surface's transparent colour; false when the surface is null.
    static bool SetColorKey(SDL_Surface* surface, Uint8 r, Uint8 g, Uint8 b);
};
