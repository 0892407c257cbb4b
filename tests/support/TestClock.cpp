/*
 * Defines time(), SDL_GetTicks and SDL_Delay over a few process-wide variables, which the
 * testclock functions set and read back. Nothing resets the counters between tests by itself, so a
 * value one test sets is still there for the next.
 */
#include "support/TestClock.h"

namespace {

bool secondFixed = false;
std::time_t fixedSecond = 0;

Uint32 ticks = 0;
Uint32 ticksPerReading = 0;
int delayCalls = 0;
Uint32 lastDelay = 0;

} // namespace

namespace testclock {

FixedSecond::FixedSecond(std::time_t second)
{
    Set(second);
}

FixedSecond::~FixedSecond()
{
    // Guards do not nest: when one ends, time() follows the real clock even if another still
    // lives.
    secondFixed = false;
}

void FixedSecond::Set(std::time_t second)
{
    secondFixed = true;
    fixedSecond = second;
}

void SetTicks(Uint32 value)
{
    ticks = value;
}

void AdvanceTicks(Uint32 ms)
{
    ticks += ms;
}

void ResetDelays()
{
    delayCalls = 0;
    lastDelay = 0;
}

int DelayCalls()
{
    return delayCalls;
}

Uint32 LastDelay()
{
    return lastDelay;
}

void SetTicksPerReading(Uint32 ms)
{
    ticksPerReading = ms;
}

} // namespace testclock

// These definitions in the test executable take the place of the C library's and SDL's.
extern "C" std::time_t time(std::time_t* out) noexcept
{
    std::time_t now = fixedSecond;
    if (!secondFixed) {
        timespec realNow{};
        // Calling time() here would only enter this function again.
        clock_gettime(CLOCK_REALTIME, &realNow);
        now = realNow.tv_sec;
    }
    if (out != nullptr)
        *out = now;
    return now;
}

extern "C" Uint32 SDL_GetTicks(void)
{
    const Uint32 now = ticks;
    // With ticks at 100 and a step of 5, this reading gives 100 and the next 105.
    ticks += ticksPerReading;
    return now;
}

extern "C" void SDL_Delay(Uint32 ms)
{
    ++delayCalls;
    lastDelay = ms;
    ticks += ms;
}
