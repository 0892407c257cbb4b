// SDL's ticks and delay on the core's clock, and the second the mazes are seeded from.
#include "platform/libretro/sdl/Clock.h"

#include <SDL.h>

#include <chrono>
#include <ctime>

namespace {

std::uint64_t coreNanoseconds = 0;
std::uint64_t gameMilliseconds = 0;
std::int64_t loadSecond = 0;

// A game further behind than this has been stalled, not slow: it skips the time rather than
// running a burst of passes.
constexpr std::uint64_t MaxLagMilliseconds = 250;
// The core's clock stops here, 2^62 ns (146 years of play): no sum of its overflows, and every
// state the core saves holds clocks it takes back.
constexpr std::uint64_t MaxNanoseconds = std::uint64_t{1} << 62;

} // namespace

namespace coreclock {

void Start()
{
    coreNanoseconds = 0;
    gameMilliseconds = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    loadSecond = std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

void AdvanceFrame(std::int64_t nanoseconds)
{
    if (nanoseconds > 0)
        coreNanoseconds = static_cast<std::uint64_t>(nanoseconds) < MaxNanoseconds - coreNanoseconds
                              ? coreNanoseconds + static_cast<std::uint64_t>(nanoseconds)
                              : MaxNanoseconds;
}

bool PassDue()
{
    return gameMilliseconds * 1000000u <= coreNanoseconds;
}

void CatchUp()
{
    const std::uint64_t coreMilliseconds = coreNanoseconds / 1000000u;
    if (coreMilliseconds > gameMilliseconds + MaxLagMilliseconds)
        gameMilliseconds = coreMilliseconds;
}

State Save()
{
    return State{coreNanoseconds, gameMilliseconds, loadSecond};
}

bool Valid(const State& state)
{
    constexpr std::uint64_t MaxAheadMilliseconds = 1000;
    constexpr std::int64_t MaxSecond = std::int64_t{1} << 40;
    return state.coreNanoseconds <= MaxNanoseconds &&
           state.gameMilliseconds <= state.coreNanoseconds / 1000000u + MaxAheadMilliseconds &&
           state.loadSecond >= -MaxSecond && state.loadSecond <= MaxSecond;
}

void Load(const State& state)
{
    coreNanoseconds = state.coreNanoseconds;
    gameMilliseconds = state.gameMilliseconds;
    loadSecond = state.loadSecond;
}

} // namespace coreclock

extern "C" {

Uint32 SDL_GetTicks(void)
{
    return static_cast<Uint32>(gameMilliseconds);
}

void SDL_Delay(Uint32 ms)
{
    // The frame's rest passes on the core's clock: the frontend's next frames bring it round.
    gameMilliseconds += ms;
}

// The game's time(): the second the game loaded in, moved on by the game's own clock, so that a
// loaded state, rewind and run-ahead make the same mazes again. (The link sends the game's calls
// here; on Windows its time() is _time64, reached through its import pointer.)
std::time_t __wrap_time(std::time_t* result)
{
    const std::time_t second = static_cast<std::time_t>(loadSecond + static_cast<std::int64_t>(gameMilliseconds / 1000u));
    if (result != nullptr)
        *result = second;
    return second;
}

#ifdef _WIN32
std::time_t __wrap__time64(std::time_t* result)
{
    return __wrap_time(result);
}

// mingw-w64's time() is an inline function of its headers that calls _time64 through the import
// pointer __imp__time64 (msvcrt.dll's), which a wrap of _time64 does not reach: the link sends
// the game's reads of that pointer here, to a pointer to the core's time().
extern std::time_t (*const __wrap___imp__time64)(std::time_t*);
std::time_t (*const __wrap___imp__time64)(std::time_t*) = __wrap__time64;
#endif

} // extern "C"
