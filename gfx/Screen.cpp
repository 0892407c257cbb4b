/*
 * Blanks a fixed 320 x 240 area; SDL clips whatever overhangs the surface.
 */
#include "gfx/Screen.h"

#include "gfx/Palette.h"

void ClearScreen(SDL_Surface* screen)
{
    SDL_Rect whole;
    whole.x = 0;
    whole.y = 0;
    whole.w = ScreenWidth;
    whole.h = ScreenHeight;
    SDL_FillRect(screen, &whole, MapColour(screen->format, ColourBlack));
}
