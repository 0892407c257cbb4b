// Linked into a copy of the game in place of SDL's SDL_SetVideoMode: it fails as SDL 1.2's does
// when the video driver has no mode of that size, with SDL's own message.
#include <SDL.h>

SDL_Surface* SDL_SetVideoMode(int width, int height, int, Uint32)
{
    SDL_SetError("No video mode large enough for %dx%d", width, height);
    return nullptr;
}
