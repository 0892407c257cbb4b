// The game's TrueType font, built into the core so that nothing has to sit beside it.
#pragma once

#include <cstddef>

extern const unsigned char gameFontData[];
extern const std::size_t gameFontSize;
