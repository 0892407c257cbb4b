// The part of SDL_ttf 2.0's interface the game calls: the game's font, embedded in the core,
// drawn with stb_truetype on the same pixel grid as the desktop's.
#pragma once

#include <SDL.h>

typedef struct _TTF_Font TTF_Font;

extern "C" {

int TTF_Init(void);
void TTF_Quit(void);
// Opens the font at a size in pixels per em; the core knows only the game's own font file.
TTF_Font* TTF_OpenFont(const char* file, int ptsize);
void TTF_CloseFont(TTF_Font* font);
// Texts as new ARGB8888 surfaces: blended keeps the rasteriser's coverage as alpha, solid is
// fully the colour where a pixel is at least half covered and transparent elsewhere.
SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, SDL_Color fg);
SDL_Surface* TTF_RenderText_Solid(TTF_Font* font, const char* text, SDL_Color fg);

} // extern "C"

#define TTF_GetError SDL_GetError
#define TTF_SetError SDL_SetError
