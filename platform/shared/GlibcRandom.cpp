#include "platform/shared/GlibcRandom.h"

#include <cstdint>

namespace {

// glibc's TYPE_3 generator: 31 words of state, the two taps 3 words apart.
constexpr int Degree = 31;
constexpr int Separation = 3;

std::int32_t state[Degree];
int front = Separation;
int rear = 0;
bool seeded = false;

std::int32_t Next()
{
    // The sum wraps round at 32 bits; the least random bit is dropped.
    const std::uint32_t sum = static_cast<std::uint32_t>(state[front]) + static_cast<std::uint32_t>(state[rear]);
    state[front] = static_cast<std::int32_t>(sum);
    front = (front + 1) % Degree;
    rear = (rear + 1) % Degree;
    return static_cast<std::int32_t>(sum >> 1);
}

void Seed(unsigned int seed)
{
    if (seed == 0)
        seed = 1;
    // The seed is kept as a signed word, as glibc keeps it; 2^31 and above read as negative.
    std::int32_t word = static_cast<std::int32_t>(seed);
    state[0] = word;
    // state[i] = 16807 * state[i - 1] % (2^31 - 1), by Schrage's method as glibc computes it.
    for (int i = 1; i < Degree; ++i) {
        const std::int64_t hi = word / 127773;
        const std::int64_t lo = word % 127773;
        word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (word < 0)
            word += 2147483647;
        state[i] = word;
    }
    front = Separation;
    rear = 0;
    // glibc throws the first ten rounds of the state away.
    for (int i = 0; i < 10 * Degree; ++i)
        Next();
    seeded = true;
}

} // namespace

extern "C" void GLIBC_SRAND(unsigned int seed)
{
    Seed(seed);
}

extern "C" int GLIBC_RAND(void)
{
    if (!seeded)
        Seed(1);
    return Next();
}
