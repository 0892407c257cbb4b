// Save states from anywhere, fed to the libretro core: libFuzzer's bytes go to retro_unserialize
// of the core linked into this program, through the project's test frontend (Frontend.cpp, which
// finds the core's retro_* in this program). A state the core refuses must leave the game as it
// was, to the byte; one it takes is played for twelve frames (states::PlayOn), and after each the
// state the game saves must load back as the same bytes. AddressSanitizer and
// UndefinedBehaviorSanitizer watch it all. Every input finds the game as the one before left it:
// the menu, in a fixed second, so that a run with the same -seed= tries the same inputs.
//
// Usage: core_fuzz [libFuzzer options] CORPUS...   fuzz (tests/libretro/fuzz.sh runs it)
//        core_fuzz --write-seeds=FOLDER            write the seed corpus there, states this core
//                                                  makes as it is played: the menu, FACILE
//                                                  mid-play, FACILE completed, OFFENSIVE
#include "support/libretro/Frontend.h"
#include "support/libretro/SaveStates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

Frontend* frontend = nullptr;
// The game as every input finds it: the menu in a fixed second.
std::vector<std::uint8_t> baseline;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "core_fuzz: %s\n", what.c_str());
    std::abort();
}

void WriteSeeds(const std::string& folder)
{
    static Frontend f{""};
    std::vector<states::Named> seeds;
    const std::string failed = f.ok() ? states::PlaySeeds(f, seeds) : f.error;
    if (!failed.empty())
        Fail("the seeds: " + failed);
    for (const states::Named& seed : seeds) {
        const std::string path = folder + "/" + seed.name + ".state";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(seed.state.data(), 1, seed.state.size(), file) != seed.state.size() ||
            std::fclose(file) != 0)
            Fail("cannot write " + path);
    }
    f.Stop();
}

// ---- Mutations where the game's fields are.

// Where a state's fields lie, after its header (states::field). libFuzzer's own mutations land on
// any byte, and three quarters of a state is its picture, so most mutations are spent on the
// fields instead.
struct Region {
    std::size_t from, to;
};
namespace field = states::field;
constexpr std::size_t H = states::HeaderSize;
constexpr std::size_t DemoLists = H + field::DemoMaze + field::Lists, PlayLists = H + field::PlayMaze + field::Lists;
const Region FieldRegions[] = {
    {0, DemoLists},                 // the header, the core, clocks, queue, engine, menu, demo maze's fields
    {DemoLists, DemoLists + 256},   // the demo maze's lists' starts
    {H + field::DemoMaze + field::Rows, H + field::DemoMaze + field::Squares + 256}, // its size, first squares
    {H + field::HeldDirection, PlayLists}, // the play screen's and its maze's fields
    {PlayLists, PlayLists + 512},   // the play maze's lists' starts
    {H + field::PlayMaze + field::Rows, H + field::Picture}, // the play maze's size and grid
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string seeds = "--write-seeds=";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], seeds.c_str(), seeds.size()) == 0) {
            WriteSeeds((*argv)[i] + seeds.size());
            std::exit(0);
        }
    static Frontend f{""};
    const std::string failed = f.ok() ? states::StartAt(f, states::SeedSecond) : f.error;
    if (!failed.empty())
        Fail("the core did not start: " + failed);
    frontend = &f;
    baseline = f.Save();
    if (baseline.empty())
        Fail("the menu gave no state");
    if (baseline.size() != states::field::Size)
        Fail("the state's size is not the one states::field lays out");
    return 0;
}

// Every mutation keeps a state's size: the core refuses any other size at once (as core_test
// checks), and each size tried would otherwise count as something new.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    const std::size_t stateSize = baseline.size();
    if (size != stateSize || maxSize < stateSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    // One mutation in three anywhere, as libFuzzer makes it (bytes a shorter result leaves behind
    // stay, a longer one is cut); the others within one of the regions, the first (the game's
    // and the core's own fields) as often as the rest together.
    if (seed % 3 == 0) {
        LLVMFuzzerMutate(data, size, maxSize);
    } else {
        const std::size_t regions = sizeof FieldRegions / sizeof FieldRegions[0];
        const std::size_t pick = (seed / 3) % (2 * (regions - 1));
        const Region& region = FieldRegions[pick < regions - 1 ? 0 : pick - (regions - 1) + 1];
        std::vector<std::uint8_t> part(data + region.from, data + region.to);
        const std::size_t kept = LLVMFuzzerMutate(part.data(), part.size(), part.size());
        std::copy(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(kept), data + region.from);
    }
    states::FixCrc(data, stateSize);
    return stateSize;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Frontend& f = *frontend;
    // The CRC made right, or almost every mutation would stop there.
    std::vector<std::uint8_t> state(data, data + size);
    states::FixCrc(state.data(), state.size());
    if (!f.unserialize(state.empty() ? nullptr : state.data(), state.size())) {
        if (f.Save() != baseline)
            Fail("a refused state changed the game");
        return 0;
    }
    const std::string failed = states::PlayOn(f, 12);
    if (!failed.empty())
        Fail(failed);
    // Back to the baseline for the next input, the game's trace let go: each input then frees
    // what it allocates, and libFuzzer's leak check after an input that does not is to the point.
    if (!f.Load(baseline))
        Fail("the core refused the menu's own state");
    f.log.clear();
    return 0;
}
