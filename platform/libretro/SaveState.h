// Save states: the whole game, the core's clocks, its queue and its picture, in one fixed size,
// checked as it loads so that a state of another size, version or with damaged bytes changes
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

class CGameEngine;

namespace savestate {

// What the core itself keeps between frames, beside the game.
struct CoreState {
    std::uint16_t padHeld; // the RetroPad's buttons held at the last frame
    bool ended;            // the game has ended and asked the frontend to close
};

// The size of every state, whatever screen the game is on.
std::size_t Size();
// Writes the state into data; false when size is not Size(), or the game has ended.
bool Save(const CGameEngine& engine, const CoreState& core, void* data, std::size_t size);
// Reads a state written by Save and puts the game in it; false, with nothing changed, when the
// state is not one this core wrote or does not hold a game that could be.
bool Load(CGameEngine& engine, CoreState& core, const void* data, std::size_t size);

} // namespace savestate
