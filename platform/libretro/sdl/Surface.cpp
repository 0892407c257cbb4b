// Surfaces in memory, SDL 1.2's way: 32-bit pixels only, fills and blits clipped to the target,
// per-pixel alpha and colour keys as the game's texts and images use them.
#include "platform/libretro/sdl/Video.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

char lastError[256];

// The two layouts a surface here can have: the screen's XRGB8888 and ARGB8888 with alpha.
SDL_PixelFormat MakeFormat(Uint32 amask)
{
    SDL_PixelFormat format{};
    format.BitsPerPixel = 32;
    format.BytesPerPixel = 4;
    format.Rshift = 16;
    format.Gshift = 8;
    format.Bshift = 0;
    format.Ashift = amask ? 24 : 0;
    format.Aloss = amask ? 0 : 8;
    format.Rmask = 0x00FF0000;
    format.Gmask = 0x0000FF00;
    format.Bmask = 0x000000FF;
    format.Amask = amask;
    format.alpha = 255;
    return format;
}

// A surface made here and its format, freed together; each has its own colour key.
struct OwnedSurface {
    SDL_Surface surface;
    SDL_PixelFormat format;
};

SDL_PixelFormat screenFormat = MakeFormat(0);

// The screen's pixels, and the picture last flipped, which is what the frontend shows.
Uint32 screenPixels[video::Width * video::Height];
Uint32 picture[video::Width * video::Height];
SDL_Surface screen;
bool newPicture = false;

// Four pixels at once, at any 4-byte boundary: SSE2 on x86-64, NEON on aarch64 (plain words where
// the target has no vector unit).
typedef Uint32 FourPixels __attribute__((vector_size(16), aligned(4), may_alias));

// Sets count pixels to one value, four at a time; no library call, whose string instructions
// would cost a counted instruction per byte.
void FillPixels(Uint32* to, std::size_t count, Uint32 colour)
{
    const FourPixels four = {colour, colour, colour, colour};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        *reinterpret_cast<FourPixels*>(to + i) = four;
    for (; i < count; ++i)
        to[i] = colour;
}

// Copies a whole screen of pixels, four at a time.
void CopyScreen(Uint32* to, const Uint32* from)
{
    constexpr std::size_t count = video::Width * video::Height;
    static_assert(count % 4 == 0, "a screen is a whole number of fours");
    for (std::size_t i = 0; i < count; i += 4)
        *reinterpret_cast<FourPixels*>(to + i) = *reinterpret_cast<const FourPixels*>(from + i);
}

Uint32* PixelRow(SDL_Surface* surface, int y)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
}

// Clips a w x h rectangle at (x, y) to the surface's clip rectangle; false when nothing is left.
bool Clip(const SDL_Surface* surface, int& x, int& y, int& w, int& h)
{
    const SDL_Rect& clip = surface->clip_rect;
    const int left = x > clip.x ? x : clip.x;
    const int top = y > clip.y ? y : clip.y;
    const int right = (x + w < clip.x + clip.w) ? x + w : clip.x + clip.w;
    const int bottom = (y + h < clip.y + clip.h) ? y + h : clip.y + clip.h;
    if (right <= left || bottom <= top)
        return false;
    x = left;
    y = top;
    w = right - left;
    h = bottom - top;
    return true;
}

// One source pixel over one target pixel, as a blit in the source's mode puts it there.
// The target keeps its own alpha, as SDL 1.2's alpha blits leave it.
inline Uint32 Blend(Uint32 src, Uint32 dst, Uint32 dstAmask)
{
    const int a = static_cast<int>(src >> 24);
    if (a == 255)
        return (src & 0x00FFFFFF) | (dst & dstAmask);
    if (a == 0)
        return dst;
    Uint32 out = dst & 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int s = static_cast<int>((src >> shift) & 0xFF);
        const int d = static_cast<int>((dst >> shift) & 0xFF);
        out |= static_cast<Uint32>(d + (s - d) * a / 255) << shift;
    }
    return out;
}

} // namespace

namespace video {

std::uint32_t* Picture()
{
    return picture;
}

bool TakeNewPicture()
{
    const bool taken = newPicture;
    newPicture = false;
    return taken;
}

void ShowPictureAgain()
{
    newPicture = true;
}

void Reset()
{
    std::memset(screenPixels, 0, sizeof screenPixels);
    std::memset(picture, 0, sizeof picture);
    newPicture = false;
}

} // namespace video

extern "C" {

const char* SDL_GetError(void)
{
    return lastError;
}

void SDL_SetError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(lastError, sizeof lastError, fmt, args);
    va_end(args);
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int, Uint32 flags)
{
    // The frontend shows a 320 x 240 picture, in a window or full screen as its player chose.
    if (width != video::Width || height != video::Height) {
        SDL_SetError("SDL_SetVideoMode: the core's screen is %dx%d, not %dx%d", video::Width, video::Height,
                     width, height);
        return nullptr;
    }
    screen = SDL_Surface{};
    screen.flags = flags & SDL_FULLSCREEN;
    screenFormat = MakeFormat(0);
    screen.format = &screenFormat;
    screen.w = video::Width;
    screen.h = video::Height;
    screen.pitch = video::Pitch;
    screen.pixels = screenPixels;
    screen.clip_rect = SDL_Rect{0, 0, video::Width, video::Height};
    screen.refcount = 1;
    return &screen;
}

int SDL_Flip(SDL_Surface* surface)
{
    if (surface != &screen) {
        SDL_SetError("SDL_Flip: not the screen");
        return -1;
    }
    // Only a changed picture is news: the frontend repeats the last one for the rest.
    if (std::memcmp(picture, screenPixels, sizeof picture) != 0) {
        CopyScreen(picture, screenPixels);
        newPicture = true;
    }
    return 0;
}

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 Rmask, Uint32 Gmask,
                                  Uint32 Bmask, Uint32 Amask)
{
    if (depth != 32 || Rmask != 0x00FF0000 || Gmask != 0x0000FF00 || Bmask != 0x000000FF ||
        (Amask != 0 && Amask != 0xFF000000)) {
        SDL_SetError("SDL_CreateRGBSurface: only XRGB8888 and ARGB8888 surfaces are made here");
        return nullptr;
    }
    // The pitch is 16 bits wide: 16383 pixels of 4 bytes at the most.
    if (width <= 0 || height <= 0 || width > 16383 || height > 16383) {
        SDL_SetError("SDL_CreateRGBSurface: %dx%d is no size for a surface", width, height);
        return nullptr;
    }
    OwnedSurface* owned = new (std::nothrow) OwnedSurface{};
    void* pixels = std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 4);
    if (owned == nullptr || pixels == nullptr) {
        delete owned;
        std::free(pixels);
        SDL_SetError("SDL_CreateRGBSurface: out of memory for %dx%d", width, height);
        return nullptr;
    }
    owned->format = MakeFormat(Amask);
    SDL_Surface* surface = &owned->surface;
    surface->flags = flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY);
    surface->format = &owned->format;
    surface->w = width;
    surface->h = height;
    surface->pitch = static_cast<Uint16>(width * 4);
    surface->pixels = pixels;
    surface->clip_rect = SDL_Rect{0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    surface->refcount = 1;
    return surface;
}

void SDL_FreeSurface(SDL_Surface* surface)
{
    if (surface == nullptr || surface == &screen)
        return;
    std::free(surface->pixels);
    // Every other surface was made by SDL_CreateRGBSurface, its format beside it.
    delete reinterpret_cast<OwnedSurface*>(surface);
}

SDL_Surface* SDL_DisplayFormatAlpha(SDL_Surface* surface)
{
    if (surface == nullptr) {
        SDL_SetError("SDL_DisplayFormatAlpha: no surface");
        return nullptr;
    }
    SDL_Surface* copy =
        SDL_CreateRGBSurface(SDL_SRCALPHA, surface->w, surface->h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (copy == nullptr)
        return nullptr;
    const bool keyed = (surface->flags & SDL_SRCCOLORKEY) != 0;
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* from = PixelRow(surface, y);
        Uint32* to = PixelRow(copy, y);
        for (int x = 0; x < surface->w; ++x) {
            Uint32 pixel = from[x];
            if (surface->format->Amask == 0)
                pixel |= 0xFF000000;
            if (keyed && (from[x] & 0x00FFFFFF) == (surface->format->colorkey & 0x00FFFFFF))
                pixel &= 0x00FFFFFF;
            to[x] = pixel;
        }
    }
    return copy;
}

int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 colour)
{
    if (dst == nullptr) {
        SDL_SetError("SDL_FillRect: no surface");
        return -1;
    }
    int x = rect ? rect->x : 0, y = rect ? rect->y : 0;
    int w = rect ? rect->w : dst->w, h = rect ? rect->h : dst->h;
    if (!Clip(dst, x, y, w, h))
        return 0;
    Uint8* row = static_cast<Uint8*>(dst->pixels) + y * dst->pitch + x * 4;
    // Whole rows (clearing the screen): one run.
    if (w * 4 == dst->pitch) {
        FillPixels(reinterpret_cast<Uint32*>(row), static_cast<std::size_t>(w) * h, colour);
        return 0;
    }
    // Wider rectangles, four pixels at a time, row by row.
    if (w > 8) {
        for (; h > 0; --h, row += dst->pitch)
            FillPixels(reinterpret_cast<Uint32*>(row), static_cast<unsigned int>(w), colour);
        return 0;
    }
    // The maze's squares are a few pixels wide: straight stores, row by row.
    for (; h > 0; --h, row += dst->pitch) {
        Uint32* p = reinterpret_cast<Uint32*>(row);
        switch (w) {
        case 8: p[7] = colour; [[fallthrough]];
        case 7: p[6] = colour; [[fallthrough]];
        case 6: p[5] = colour; [[fallthrough]];
        case 5: p[4] = colour; [[fallthrough]];
        case 4: p[3] = colour; [[fallthrough]];
        case 3: p[2] = colour; [[fallthrough]];
        case 2: p[1] = colour; [[fallthrough]];
        default: p[0] = colour; break;
        }
    }
    return 0;
}

int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (src == nullptr || dst == nullptr) {
        SDL_SetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    // The part of the source asked for, within the source.
    int sx = srcrect ? srcrect->x : 0, sy = srcrect ? srcrect->y : 0;
    int w = srcrect ? srcrect->w : src->w, h = srcrect ? srcrect->h : src->h;
    if (sx < 0) { w += sx; sx = 0; }
    if (sy < 0) { h += sy; sy = 0; }
    if (sx + w > src->w) w = src->w - sx;
    if (sy + h > src->h) h = src->h - sy;
    // Where it lands, clipped to the target; the source moves with the clipped edges.
    int dx = dstrect ? dstrect->x : 0, dy = dstrect ? dstrect->y : 0;
    const int wantedX = dx, wantedY = dy;
    if (w <= 0 || h <= 0 || !Clip(dst, dx, dy, w, h)) {
        if (dstrect) { dstrect->w = 0; dstrect->h = 0; }
        return 0;
    }
    sx += dx - wantedX;
    sy += dy - wantedY;
    if (dstrect) {
        dstrect->x = static_cast<Sint16>(dx);
        dstrect->y = static_cast<Sint16>(dy);
        dstrect->w = static_cast<Uint16>(w);
        dstrect->h = static_cast<Uint16>(h);
    }

    const bool alpha = (src->flags & SDL_SRCALPHA) && src->format->Amask != 0;
    const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 key = src->format->colorkey & 0x00FFFFFF;
    const Uint32 dstAmask = dst->format->Amask;
    for (int row = 0; row < h; ++row) {
        const Uint32* from = PixelRow(src, sy + row) + sx;
        Uint32* to = PixelRow(dst, dy + row) + dx;
        for (int col = 0; col < w; ++col) {
            const Uint32 pixel = from[col];
            if (keyed && (pixel & 0x00FFFFFF) == key)
                continue;
            if (alpha)
                to[col] = Blend(pixel, to[col], dstAmask);
            else
                to[col] = (pixel & 0x00FFFFFF) | (dstAmask ? (pixel | ~src->format->Amask) & dstAmask : 0);
        }
    }
    return 0;
}

int SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key)
{
    if (surface == nullptr) {
        SDL_SetError("SDL_SetColorKey: no surface");
        return -1;
    }
    // Run-length acceleration is a speed hint only.
    if (flag & SDL_SRCCOLORKEY) {
        surface->flags |= SDL_SRCCOLORKEY;
        surface->format->colorkey = key;
    } else {
        surface->flags &= ~static_cast<Uint32>(SDL_SRCCOLORKEY);
    }
    return 0;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b)
{
    return (static_cast<Uint32>(r) << 16) | (static_cast<Uint32>(g) << 8) | b | (format->Amask & 0xFF000000);
}

void SDL_WM_SetCaption(const char*, const char*)
{
    // The frontend names its window after the core's library name.
}

int SDL_ShowCursor(int)
{
    // No pointer is ever shown over a core's picture.
    return 0;
}

} // extern "C"
