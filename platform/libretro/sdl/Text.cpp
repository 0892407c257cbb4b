// SDL_ttf for the core: the built-in game font rasterised by stb_truetype, laid out on the
// desktop's pixel grid. A text surface is ascent - descent + 1 pixels high with the baseline on
// row `ascent` (ascent and descent being the font's, scaled to the size and rounded up), and each
// glyph advances by its advance rounded to whole pixels, as SDL_ttf lays texts out over FreeType.
#include "platform/libretro/sdl/GameFont.h"

#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <new>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

// A font opened at one size; it shares its glyphs with every other font of that size.
struct _TTF_Font {
    struct Face* face;
};

namespace {

// One rasterised glyph: its advance, and its coverage in a box placed against the pen and baseline.
struct Glyph {
    bool ready = false;
    int advance = 0;
    int x0 = 0, y0 = 0; // the box's top-left, from the pen on the baseline
    int width = 0, height = 0;
    unsigned char* coverage = nullptr;
};

bool initialised = false;
stbtt_fontinfo fontInfo;

} // namespace

// The font at one size: its metrics and the glyphs rasterised so far (Latin-1, as TTF_RenderText reads).
struct Face {
    int size = 0;
    float scale = 0;
    int ascent = 0;
    int descent = 0;
    int height = 0;
    Glyph glyphs[256];
};

namespace {

constexpr int MaxFaces = 4;
Face* faces[MaxFaces];

// The glyph of one character, rasterised on first use; an empty one when out of memory.
const Glyph& GlyphOf(Face& face, unsigned char character)
{
    Glyph& glyph = face.glyphs[character];
    if (glyph.ready)
        return glyph;
    glyph.ready = true;
    int advanceWidth = 0, leftBearing = 0;
    stbtt_GetCodepointHMetrics(&fontInfo, character, &advanceWidth, &leftBearing);
    // Advances are whole pixels, rounded half up.
    glyph.advance = static_cast<int>(std::floor(advanceWidth * face.scale + 0.5f));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&fontInfo, character, face.scale, face.scale, &x0, &y0, &x1, &y1);
    if (x1 > x0 && y1 > y0) {
        glyph.coverage = new (std::nothrow) unsigned char[static_cast<std::size_t>((x1 - x0) * (y1 - y0))];
        if (glyph.coverage != nullptr) {
            stbtt_MakeCodepointBitmap(&fontInfo, glyph.coverage, x1 - x0, y1 - y0, x1 - x0, face.scale, face.scale,
                                      character);
            glyph.x0 = x0;
            glyph.y0 = y0;
            glyph.width = x1 - x0;
            glyph.height = y1 - y0;
        }
    }
    return glyph;
}

// The face of a size, made on first use; null when out of memory or out of room.
Face* FaceOf(int size)
{
    for (Face* face : faces)
        if (face != nullptr && face->size == size)
            return face;
    for (Face*& slot : faces) {
        if (slot != nullptr)
            continue;
        Face* face = new (std::nothrow) Face;
        if (face == nullptr)
            return nullptr;
        // Pixels per em equal the size, as SDL_ttf sets FreeType's size at 72 dpi.
        face->size = size;
        face->scale = stbtt_ScaleForMappingEmToPixels(&fontInfo, static_cast<float>(size));
        int ascender = 0, descender = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&fontInfo, &ascender, &descender, &lineGap);
        face->ascent = static_cast<int>(std::ceil(ascender * face->scale));
        face->descent = static_cast<int>(std::ceil(descender * face->scale));
        face->height = face->ascent - face->descent + 1;
        slot = face;
        return face;
    }
    return nullptr;
}

void FreeFaces()
{
    for (Face*& face : faces) {
        if (face == nullptr)
            continue;
        for (Glyph& glyph : face->glyphs)
            delete[] glyph.coverage;
        delete face;
        face = nullptr;
    }
}

// True for the paths the game opens its font by.
bool IsGameFont(const char* file)
{
    return std::strcmp(file, "./fonts/visitor2.ttf") == 0 || std::strcmp(file, "fonts/visitor2.ttf") == 0;
}

// A text as a new ARGB8888 surface in the colour: blended with the coverage as alpha, or solid.
SDL_Surface* Render(TTF_Font* font, const char* text, SDL_Color fg, bool solid)
{
    if (font == nullptr || text == nullptr) {
        SDL_SetError("Passed a NULL font or text");
        return nullptr;
    }
    Face& face = *font->face;
    const unsigned char* characters = reinterpret_cast<const unsigned char*>(text);

    // Where the glyphs go: the surface reaches from the leftmost ink or pen position to the
    // rightmost, so a text is never cut.
    int pen = 0, minX = 0, maxX = 0;
    for (const unsigned char* c = characters; *c != 0; ++c) {
        const Glyph& glyph = GlyphOf(face, *c);
        if (glyph.width > 0 && pen + glyph.x0 < minX)
            minX = pen + glyph.x0;
        const int right = pen + (glyph.advance > glyph.x0 + glyph.width ? glyph.advance : glyph.x0 + glyph.width);
        if (right > maxX)
            maxX = right;
        pen += glyph.advance;
    }
    if (maxX - minX <= 0) {
        SDL_SetError("Text has zero width");
        return nullptr;
    }

    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SRCALPHA, maxX - minX, face.height, 32, 0x00FF0000, 0x0000FF00,
                                                0x000000FF, 0xFF000000);
    if (surface == nullptr)
        return nullptr;
    const Uint32 colour = (static_cast<Uint32>(fg.r) << 16) | (static_cast<Uint32>(fg.g) << 8) | fg.b;
    pen = -minX;
    for (const unsigned char* c = characters; *c != 0; ++c) {
        const Glyph& glyph = face.glyphs[*c];
        for (int row = 0; row < glyph.height; ++row) {
            const int y = face.ascent + glyph.y0 + row;
            if (y < 0 || y >= surface->h)
                continue;
            Uint32* pixels = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
            for (int col = 0; col < glyph.width; ++col) {
                const int x = pen + glyph.x0 + col;
                unsigned int alpha = glyph.coverage[row * glyph.width + col];
                if (solid)
                    alpha = alpha >= 128 ? 255 : 0;
                // Where glyphs overlap, the more covered pixel wins.
                if (alpha > (pixels[x] >> 24))
                    pixels[x] = colour | (alpha << 24);
            }
        }
        pen += glyph.advance;
    }
    return surface;
}

} // namespace

extern "C" {

int TTF_Init(void)
{
    if (!initialised) {
        const int offset = stbtt_GetFontOffsetForIndex(gameFontData, 0);
        if (offset < 0 || !stbtt_InitFont(&fontInfo, gameFontData, offset)) {
            SDL_SetError("TTF_Init: the built-in font is not a TrueType font");
            return -1;
        }
        initialised = true;
    }
    return 0;
}

void TTF_Quit(void)
{
    FreeFaces();
    initialised = false;
}

TTF_Font* TTF_OpenFont(const char* file, int ptsize)
{
    if (!initialised) {
        SDL_SetError("Library not initialized");
        return nullptr;
    }
    if (file == nullptr || !IsGameFont(file)) {
        SDL_SetError("Couldn't open %s: the core carries only the game's font", file ? file : "(null)");
        return nullptr;
    }
    if (ptsize <= 0 || ptsize > 256) {
        SDL_SetError("Couldn't set font size %d", ptsize);
        return nullptr;
    }
    Face* face = FaceOf(ptsize);
    if (face == nullptr) {
        SDL_SetError("Couldn't open the font at size %d: %d other sizes are open, or out of memory", ptsize, MaxFaces);
        return nullptr;
    }
    TTF_Font* font = new (std::nothrow) TTF_Font{face};
    if (font == nullptr)
        SDL_SetError("Out of memory for the font at size %d", ptsize);
    return font;
}

void TTF_CloseFont(TTF_Font* font)
{
    delete font;
}

SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, SDL_Color fg)
{
    return Render(font, text, fg, false);
}

SDL_Surface* TTF_RenderText_Solid(TTF_Font* font, const char* text, SDL_Color fg)
{
    return Render(font, text, fg, true);
}

} // extern "C"
