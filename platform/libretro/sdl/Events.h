// The core's event queue: the RetroPad's presses and releases, as the handheld's buttons, wait
// here in order until the game's passes take them, one each.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace events {

// As many as SDL 1.2 queues; a press beyond that is dropped, as SDL drops it.
constexpr int Capacity = 128;

// Empties the queue.
void Reset();

// The queue's whole state, for save states: the events in order, oldest first.
struct State {
    int count;
    std::uint8_t type[Capacity];
    std::uint8_t button[Capacity];
};
State Save();
// False, with nothing changed, when the state holds anything no pad could have queued.
bool Valid(const State& state);
void Load(const State& state);

} // namespace events
