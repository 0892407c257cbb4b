// Test stand-ins for the clocks the game reads: time() can be fixed to one second, and SDL's tick
// counter only moves when the game waits (SDL_Delay) or a test moves it, so frames run instantly.
#pragma once

#include <SDL.h>

#include <ctime>

namespace testclock {

// time() returns this second until ReleaseSecond; otherwise the real clock.
void FixSecond(std::time_t second);
void ReleaseSecond();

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
