// Writing a 32-bit surface as an RGBA PNG file, through libpng.
#pragma once

#include <string>

struct SDL_Surface;

// Writes every pixel of a 32-bit surface, alpha included, to path as an 8-bit RGBA PNG with no
// time stamp. Returns an empty string on success, otherwise what failed and why.
std::string WritePng(SDL_Surface* surface, const std::string& path);
