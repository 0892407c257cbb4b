// The benchmarks build the same mazes on every run: time() always reads the same second here, so
// that instruction counts can be compared from run to run. The game itself reads the real clock.
#include <ctime>

extern "C" std::time_t time(std::time_t* out) noexcept
{
    const std::time_t second = 1765432100;
    if (out != nullptr)
        *out = second;
    return second;
}
