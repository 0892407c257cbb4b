// The core's clock: frames of the frontend move it on, and the game's waits move the game's
// ticks; nothing here reads or waits on the wall clock, except once for the second a game loads.
#pragma once

#include <cstdint>

namespace coreclock {

// Starts both clocks at 0 and takes the wall clock's second, from which mazes count.
void Start();
// Moves the core's clock on by one frame of the frontend, in nanoseconds; it stops at 2^62 ns.
void AdvanceFrame(std::int64_t nanoseconds);
// True while the game's ticks are not past the core's clock: its next pass is due.
bool PassDue();
// Brings a game that has fallen far behind (a frontend that stalled) up to the core's clock.
void CatchUp();

// The clocks' whole state, for save states.
struct State {
    std::uint64_t coreNanoseconds; // the core's clock
    std::uint64_t gameMilliseconds; // SDL_GetTicks, moved by SDL_Delay
    std::int64_t loadSecond;        // the wall clock's second when the game loaded
};
State Save();
// False for clocks the core could never be in: the game's ticks more than a second ahead of the
// core's clock (a pass waits 125 ms at most), either beyond 2^62 ns (146 years of play), or a
// load second beyond 2^40 either way. Within those, no pass loop runs away and no sum overflows.
bool Valid(const State& state);
void Load(const State& state);

} // namespace coreclock
