// SDL_image for the core: image files decoded by stb_image into ARGB8888 surfaces.
#include <SDL_image.h>

#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

// The surface returned is the caller's to free; on failure the result is null, with the reason in
// SDL_GetError.
extern "C" SDL_Surface* IMG_Load(const char* file)
{
    if (file == nullptr) {
        SDL_SetError("IMG_Load: no file named");
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    // The 4 makes every pixel four bytes, R, G, B, A, whatever the file holds; channels still gets
    // the file's own count, 2 being grey with alpha.
    unsigned char* rgba = stbi_load(file, &width, &height, &channels, 4);
    if (rgba == nullptr) {
        SDL_SetError("Couldn't load %s: %s", file, stbi_failure_reason());
        return nullptr;
    }
    // Images with an alpha channel blend; the others are opaque.
    const bool hasAlpha = channels == 2 || channels == 4;
    SDL_Surface* surface = SDL_CreateRGBSurface(hasAlpha ? SDL_SRCALPHA : 0, width, height, 32, 0x00FF0000,
                                                0x0000FF00, 0x000000FF, 0xFF000000);
    // Without a surface the copy is skipped, but the decoded pixels are still freed below.
    if (surface != nullptr) {
        for (int y = 0; y < height; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
            const unsigned char* from = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
            // Bytes 11 22 33 FF (hex) become 0xFF112233, matching the masks above.
            for (int x = 0; x < width; ++x, from += 4)
                row[x] = (static_cast<Uint32>(from[3]) << 24) | (static_cast<Uint32>(from[0]) << 16) |
                         (static_cast<Uint32>(from[1]) << 8) | from[2];
        }
    }
    stbi_image_free(rgba);
    return surface;
}
