// The icon tool's clock: time() always returns one second, so every build draws the same maze.
#include <ctime>

namespace {

const std::time_t IconSecond = 1700000000;

} // namespace

// This definition in the icon tool takes the place of the C library's, as the test binaries'
// does; the game itself always reads the real clock.
extern "C" std::time_t time(std::time_t* out) noexcept
{
    if (out != nullptr)
        *out = IconSecond;
    return IconSecond;
}
