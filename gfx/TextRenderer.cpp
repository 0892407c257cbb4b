#include "gfx/TextRenderer.h"

#include "gfx/ImageRenderer.h"

#include <cstdio>

namespace {

SDL_Color MakeColour(Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Color colour;
    colour.r = r;
    colour.g = g;
    colour.b = b;
    colour.unused = 0;
    return colour;
}

// Blits a rendered text at (x, y) and frees it; nothing when rendering gave no surface.
void BlitAndFree(SDL_Surface* screen, SDL_Surface* rendered, int x, int y)
{
    if (rendered == nullptr)
        return;
    CImageRenderer::Blit(screen, rendered, x, y);
    SDL_FreeSurface(rendered);
}

} // namespace

TTF_Font* CTextRenderer::LoadFont(const char* path, int size)
{
    TTF_Font* font = TTF_OpenFont(path, size);
    if (font == nullptr)
        std::printf("Unable to load font: %s %s \n", path, TTF_GetError());
    return font;
}

SDL_Surface* CTextRenderer::RenderSolid(const char* text, TTF_Font* font, Uint8 r, Uint8 g, Uint8 b) const
{
    if (font == nullptr || text == nullptr)
        return nullptr;
    return TTF_RenderText_Solid(font, text, MakeColour(r, g, b));
}

void CTextRenderer::DrawText(SDL_Surface* screen, const char* text, TTF_Font* font, Uint8 r, Uint8 g,
                             Uint8 b, int x, int y) const
{
    // Without a font (it could not be opened) the game runs on with its texts missing.
    if (font == nullptr || text == nullptr || screen == nullptr)
        return;
    BlitAndFree(screen, TTF_RenderText_Blended(font, text, MakeColour(r, g, b)), x, y);
}

void CTextRenderer::DrawNumber(SDL_Surface* screen, int number, TTF_Font* font, Uint8 r, Uint8 g,
                               Uint8 b, int x, int y) const
{
    char digits[16]; // "-2147483648" and its terminator fit
    std::snprintf(digits, sizeof digits, "%d", number);
    DrawText(screen, digits, font, r, g, b, x, y);
}
