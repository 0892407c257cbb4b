/*
 * Turns an SDL surface into a PNG file in two stages: the pixels are first copied into an RGBA
 * byte buffer under the surface lock, then libpng writes that buffer row by row. Failures come
 * back as text. An error inside libpng lands in the handler, which fills a string owned by
 * WritePng and jumps back into it, so success and failure share the same cleanup.
 */
#include "tools/icon/PngFile.h"

#include <SDL.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// libpng reports its errors here; the message is kept and control returns through longjmp.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // libpng requires an error handler not to return, so the message must be stored before this
    // jump.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

} // namespace

std::string WritePng(SDL_Surface* surface, const std::string& path)
{
    if (surface == nullptr || surface->format->BytesPerPixel != 4)
        return "writing " + path + " failed: the surface is not 32-bit";

    // The surface's pixels as RGBA bytes, row by row.
    const int width = surface->w;
    const int height = surface->h;
    std::vector<png_byte> rgba(static_cast<std::size_t>(width) * height * 4);
    if (SDL_LockSurface(surface) != 0)
        return "SDL_LockSurface failed: " + std::string(SDL_GetError());
    for (int y = 0; y < height; ++y) {
        // The pitch counts bytes and may exceed width * 4, so the row is found in bytes before the
        // cast to pixels.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            png_byte* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            SDL_GetRGBA(row[x], surface->format, &out[0], &out[1], &out[2], &out[3]);
        }
    }
    SDL_UnlockSurface(surface);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return "opening " + path + " failed: " + std::strerror(errno);

    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return "png_create_write_struct failed for " + path;
    }
    // Built ahead of setjmp, like the buffer and the error string: a longjmp must not skip the
    // destructor of an object made after it.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = &rgba[static_cast<std::size_t>(y) * width * 4];

    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // fclose flushes what is still buffered, so a full disk may show only here; an earlier libpng
    // message is kept.
    if (std::fclose(file) != 0 && error.empty())
        error = std::strerror(errno);
    if (!error.empty())
        return "writing " + path + " failed: " + error;
    return "";
}
