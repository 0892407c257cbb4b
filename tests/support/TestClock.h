// Test stand-ins for the clocks the game reads: time() can be fixed to one second, and SDL's tick
// counter only moves when the game waits (SDL_Delay) or a test moves it, so frames run instantly.
#pragma once

#include <SDL.h>

#include <ctime>

namespace testclock {

// While one lives, time() returns a fixed second; otherwise the real clock. A scope guard, so
// that a failed assertion cannot leave the second fixed for the tests that follow.
class FixedSecond {
public:
    explicit FixedSecond(std::time_t second);
    ~FixedSecond();
    FixedSecond(const FixedSecond&) = delete;
    FixedSecond& operator=(const FixedSecond&) = delete;

    // Moves the fixed second on, as the clock would.
    void Set(std::time_t second);
};

// SDL_GetTicks reads a counter that starts at 0 and moves only by SDL_Delay or these calls.
void SetTicks(Uint32 ticks);
void AdvanceTicks(Uint32 ms);

// What SDL_Delay was asked for since the last ResetDelays.
void ResetDelays();
int DelayCalls();
Uint32 LastDelay();

// Ticks added after every SDL_GetTicks reading, so that a second reading would see a later time.
void SetTicksPerReading(Uint32 ms);

} // namespace testclock
