// Opens the game's TrueType font and draws strings on the screen surface.
#pragma once

#include "gfx/Palette.h"

#include <SDL.h>
#include <SDL_ttf.h>

class CTextRenderer {
public:
    // Opens a font at a point size. On failure prints "Unable to load font: <path> <error> "
    // on standard output and returns null. The caller closes the font with TTF_CloseFont.
    static TTF_Font* LoadFont(const char* path, int size);
    // Renders text without anti-aliasing; the caller frees the surface. Null on failure or with no font.
    SDL_Surface* RenderSolid(const char* text, TTF_Font* font, Uint8 r, Uint8 g, Uint8 b) const;
    // Draws anti-aliased text blended over the screen at (x, y). Draws nothing without a font.
    void DrawText(SDL_Surface* screen, const char* text, TTF_Font* font, Uint8 r, Uint8 g, Uint8 b,
                  int x, int y) const;
    // DrawText in one of the game's colours.
    void DrawText(SDL_Surface* screen, const char* text, TTF_Font* font, Colour colour, int x, int y) const
    {
        DrawText(screen, text, font, colour.r, colour.g, colour.b, x, y);
    }
    // Draws a number in decimal, as DrawText does.
    void DrawNumber(SDL_Surface* screen, int number, TTF_Font* font, Uint8 r, Uint8 g, Uint8 b,
                    int x, int y) const;
};

// The game's font, relative to the working directory, and the size every screen opens it at.
inline constexpr const char* GameFontPath = "./fonts/visitor2.ttf";
inline constexpr int GameFontSize = 12;
