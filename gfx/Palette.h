// The game's five colours: every screen and the maze draw with these and no others.
#pragma once

#include <SDL.h>

// A colour as three 8-bit components.
struct Colour {
    Uint8 r, g, b;
};

inline constexpr Colour ColourBlack = {0, 0, 0};       // the background and open floor
inline constexpr Colour ColourWhite = {255, 255, 255}; // texts and walls
inline constexpr Colour ColourRed = {255, 0, 0};       // the player
inline constexpr Colour ColourGold = {255, 215, 0};    // items and the highlighted menu entry
inline constexpr Colour ColourGreen = {0, 255, 0};     // the open exit

// The pixel value of a colour in a surface's format.
inline Uint32 MapColour(const SDL_PixelFormat* format, Colour colour)
{
    return SDL_MapRGB(const_cast<SDL_PixelFormat*>(format), colour.r, colour.g, colour.b);
}
