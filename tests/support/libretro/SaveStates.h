// What the core's tests and its fuzz target know of a save state: its header's CRC-32, and the
// few frames of play both run on a state the core took.
#pragma once

#include "support/libretro/Frontend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace states {

// A state's header: 8 bytes of magic, the version, the size and the CRC-32 of the rest, then the
// fields little-endian.
constexpr std::size_t HeaderSize = 20;
constexpr std::size_t CrcOffset = 16;

// The CRC-32 (IEEE) a state's header carries of the bytes after it.
inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Makes the header's CRC-32 that of the bytes after it (nothing for bytes too short for a header).
inline void FixCrc(std::uint8_t* state, std::size_t size)
{
    if (size < HeaderSize)
        return;
    const std::uint32_t crc = Crc32(state + HeaderSize, size - HeaderSize);
    for (int i = 0; i < 4; ++i)
        state[CrcOffset + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// Twelve frames of 1/16 s, so that every frame makes a pass of either screen: the D-pad, B and A,
// START, SELECT and the stick each in turn, whatever screen the state holds.
inline void PlayAfterLoad(Frontend& f)
{
    struct Step {
        unsigned button; // a RETRO_DEVICE_ID_JOYPAD_*, or none
        int stickX, stickY;
    };
    constexpr unsigned None = 16;
    const Step steps[] = {
        {None, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_RIGHT, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_RIGHT, 0, 32767},
        {RETRO_DEVICE_ID_JOYPAD_DOWN, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_B, 0, 0},
        {None, -32768, 0},
        {RETRO_DEVICE_ID_JOYPAD_LEFT, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_START, 0, 0},
        {None, 0, -32768},
        {RETRO_DEVICE_ID_JOYPAD_SELECT, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_A, 0, 0},
        {None, 0, 0},
    };
    const retro_usec_t frameTime = f.frameTime;
    f.frameTime = 62500;
    for (const Step& step : steps) {
        if (step.button != None)
            f.Hold(step.button);
        f.Tilt(step.stickX, step.stickY);
        f.Run();
        if (step.button != None)
            f.Release(step.button);
    }
    f.Tilt(0, 0);
    f.frameTime = frameTime;
}

} // namespace states
