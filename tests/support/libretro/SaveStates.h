// What the core's tests and its fuzz target know of a save state: its header's CRC-32, where its
// fields lie, the states of a game played to a fixed second (the fuzz target's seeds), and the
// frames of play both run on a state the core took, each frame's state loaded back.
#pragma once

#include "support/libretro/Frontend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace states {

// A state's header: 8 bytes of magic, the version, the size and the CRC-32 of the rest, then the
// fields little-endian.
constexpr std::size_t HeaderSize = 20;
constexpr std::size_t CrcOffset = 16;

// Where the fields lie in a state's payload (after the header), as platform/libretro/SaveState.cpp
// writes them; Size is the whole state's, which the core's own size must equal.
namespace field {
constexpr std::size_t CoreNanoseconds = 3;   // 8 bytes
constexpr std::size_t GameMilliseconds = 11; // 8 bytes
constexpr std::size_t LoadSecond = 19;       // 8 bytes, signed
constexpr std::size_t Level = 285;
constexpr std::size_t Top = 291;             // 1 byte: 1 the menu, 2 the play screen
constexpr std::size_t Selection = 292;
constexpr std::size_t DemoMaze = 308;        // a maze's fields, as below
constexpr std::size_t HeldDirection = 48582;
constexpr std::size_t Generated = 48586;     // 1 byte
constexpr std::size_t PlayMaze = 48605;
constexpr std::size_t Picture = 96879;
constexpr std::size_t Size = HeaderSize + Picture + 320 * 240 * 4;

// A maze's fields, from its start: 4 bytes each unless said.
constexpr std::size_t CellSize = 0;
constexpr std::size_t CursorCol = 4;
constexpr std::size_t CursorRow = 8;
constexpr std::size_t GridCols = 12;
constexpr std::size_t GridRows = 16;
constexpr std::size_t ItemCount = 20;
constexpr std::size_t ItemsCollected = 24;
constexpr std::size_t ExitOpen = 28;         // 1 byte
constexpr std::size_t PlayerCol = 29;
constexpr std::size_t PlayerRow = 33;
constexpr std::size_t ExitCol = 37;
constexpr std::size_t ExitRow = 41;
constexpr std::size_t Lists = 45;            // candidates, stack, dead ends, carved: a 2-byte length, then 2-byte entries
constexpr std::size_t Rows = 41383;          // 2 bytes, then the columns, 2 bytes
constexpr std::size_t Squares = 41387;       // a byte a square, row by row
} // namespace field

constexpr std::uint8_t TopMenu = 1, TopPlay = 2;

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

// A field of a state's payload, little-endian, bytes long.
std::uint64_t Field(const std::vector<std::uint8_t>& state, std::size_t at, int bytes = 4);
// Sets a field of a state's payload, little-endian, and makes the CRC right again.
void SetField(std::vector<std::uint8_t>& state, std::size_t at, std::uint64_t value, int bytes = 4);

// A maze as a state holds it (field::DemoMaze or field::PlayMaze).
struct Maze {
    int gridRows = 0, gridCols = 0, itemCount = 0, itemsCollected = 0;
    int playerRow = 0, playerCol = 0, exitRow = 0, exitCol = 0;
    bool exitOpen = false;
    int rows = 0, cols = 0;            // of the grid it holds (0 x 0 for none)
    std::vector<std::uint8_t> squares; // row by row, the values of maze/Maze.h's Cell*
    int At(int row, int col) const { return squares[static_cast<std::size_t>(row) * cols + col]; }
};
Maze ReadMaze(const std::vector<std::uint8_t>& state, std::size_t at);

// A state and its name.
struct Named {
    std::string name;
    std::vector<std::uint8_t> state;
};

// Starts the game and sets its clock's second, from which it makes its mazes: the menu, its demo
// maze made in that second too (a visit to FACILE and back makes it again), every frame 1/60 s.
// The same second gives the same game to the byte. Returns what failed, or an empty string.
std::string StartAt(Frontend& f, std::int64_t second);

// The second the seed states are played in.
constexpr std::int64_t SeedSecond = 1750000000;

// The states a player reaches from StartAt(f, SeedSecond) through the pad, the same on every
// run: "menu" (the highlight moved on), "facile" (its first item collected), "complete" (FACILE at
// its open exit) and "offensive" (a few steps in with the stick). Returns what failed, or an
// empty string.
std::string PlaySeeds(Frontend& f, std::vector<Named>& seeds);

// Plays on from the state the core holds for frames frames of 1/16 s, so that every frame makes
// a pass of either screen, the inputs in turn: the D-pad, B and A, START, SELECT and the stick.
// After each frame the state the core saves must load back and save again as the same bytes.
// Returns what failed ("frame 3: ..."), or an empty string; stops where the game ends.
std::string PlayOn(Frontend& f, int frames);

} // namespace states
