/*
 * Wraps SDL's image loading, blitting and colour keying with null checks.
 */
#include "gfx/ImageRenderer.h"

#include <SDL_image.h>

SDL_Surface* CImageRenderer::LoadImage(const char* path)
{
    SDL_Surface* loaded = IMG_Load(path);
    if (loaded == nullptr)
        return nullptr;
    SDL_Surface* converted = SDL_DisplayFormatAlpha(loaded);
    // The loaded surface is freed even when conversion fails, and the caller then gets null.
    SDL_FreeSurface(loaded);
    return converted;
}

bool CImageRenderer::Blit(SDL_Surface* dst, SDL_Surface* src, int x, int y)
{
    if (dst == nullptr || src == nullptr)
        return false;
    SDL_Rect where;
    where.x = static_cast<Sint16>(x);
    where.y = static_cast<Sint16>(y);
    where.w = 0;
    where.h = 0;
    // SDL reads only the position from this rectangle and writes the clipped area back, hence the
    // local copy.
    SDL_BlitSurface(src, nullptr, dst, &where);
    return true;
}

bool CImageRenderer::SetColorKey(SDL_Surface* surface, Uint8 r, Uint8 g, Uint8 b)
{
    if (surface == nullptr)
        return false;
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(surface->format, r, g, b));
    return true;
}
