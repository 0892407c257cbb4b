// The browser build's srand/rand (platform/shared/GlibcRandom.cpp, compiled here under other names)
// against the host's glibc: the same numbers for the same seed, so the same mazes for the same second.
#include "platform/shared/GlibcRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The seeds where glibc's seeding has its edge cases, and seeds as the maze code makes them:
// rooms * rooms * second, in unsigned 32-bit arithmetic.
const unsigned int Seeds[] = {
    0u,                                   // glibc seeds with 1 instead
    1u,
    2u,
    2147483647u,                          // 2^31 - 1
    2147483648u,                          // 2^31, negative as glibc's signed state word
    4294967295u,                          // 2^32 - 1
    7u * 7u * 1700000000u,                // the menu's demo maze
    5u * 5u * 1700000123u,                // FACILE
    static_cast<std::uint32_t>(35u * 48u * 1999999999u), // OFFENSIVE, wrapped round
    127773u,                              // the constant Schrage's method divides by
};

} // namespace

TEST(GlibcRandom, GivesTheHostGlibcSequenceForEverySeed)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "the host's C library is not glibc";
#endif
    for (const unsigned int seed : Seeds) {
        std::srand(seed);
        GlibcSrand(seed);
        // Far past the state's 34-word span, so that every tap has wrapped round several times.
        for (int n = 0; n < 1000; ++n)
            ASSERT_EQ(GlibcRand(), std::rand()) << "seed " << seed << ", number " << n;
    }
}

TEST(GlibcRandom, ReseedingStartsTheSequenceAgain)
{
    GlibcSrand(2147483648u);
    const int first = GlibcRand();
    for (int n = 0; n < 50; ++n)
        GlibcRand();
    GlibcSrand(2147483648u);
    EXPECT_EQ(GlibcRand(), first);
}
