// Save states from anywhere, fed to the libretro core: libFuzzer's bytes go to retro_unserialize
// of the core linked into this program, through the project's test frontend (Frontend.cpp, which
// finds the core's retro_* in this program). A state the core refuses must leave the game as it
// was, to the byte; one it takes is played for a few frames (PlayAfterLoad), and the game must
// then save a state that loads again. AddressSanitizer and UndefinedBehaviorSanitizer watch it all.
//
// Usage: core_fuzz [libFuzzer options] CORPUS...   fuzz (tests/libretro/fuzz.sh runs it)
//        core_fuzz --write-seeds=FOLDER            write the seed corpus there, states this core
//                                                  makes as it is played: the menu, FACILE
//                                                  mid-play, FACILE completed, OFFENSIVE
#include "support/libretro/Frontend.h"
#include "support/libretro/SaveStates.h"
#include "states/MenuState.h"
#include "states/PlayState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

Frontend* frontend = nullptr;
// The game as every input finds it: the menu after its first frame.
std::vector<std::uint8_t> baseline;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "core_fuzz: %s\n", what.c_str());
    std::abort();
}

Frontend& StartCore()
{
    static Frontend f{""};
    if (!f.ok() || !f.Start())
        Fail("the core did not start: " + f.error);
    f.Run();
    return f;
}

// ---- The seed corpus: states of the game as a player reaches them.

const CMaze& PlayMaze()
{
    return CPlayState::Instance()->maze;
}

// One tap of the D-pad, and the frames for the play screen's passes to take its press and release.
void Step(Frontend& f, unsigned button, int frames = 8)
{
    f.Tap(button);
    f.Run(frames);
}

// Walks the play screen's player to the nearest square the goal accepts, tap by tap, along the
// shortest way (planned on the game's own grid; every step goes through the pad).
void WalkTo(Frontend& f, bool (*goal)(const CMaze&, int row, int col))
{
    const CMaze& maze = PlayMaze();
    const int rows = static_cast<int>(maze.grid.size());
    const int cols = rows > 0 ? static_cast<int>(maze.grid[0].size()) : 0;
    struct Way {
        int dRow, dCol;
        unsigned button;
    };
    const Way ways[] = {{-1, 0, RETRO_DEVICE_ID_JOYPAD_UP},
                        {0, 1, RETRO_DEVICE_ID_JOYPAD_RIGHT},
                        {1, 0, RETRO_DEVICE_ID_JOYPAD_DOWN},
                        {0, -1, RETRO_DEVICE_ID_JOYPAD_LEFT}};
    std::vector<int> from(static_cast<std::size_t>(rows * cols), -1);
    const int start = maze.playerRow * cols + maze.playerCol;
    std::deque<int> open{start};
    from[start] = start;
    int found = -1;
    while (!open.empty()) {
        const int at = open.front();
        open.pop_front();
        if (at != start && goal(maze, at / cols, at % cols)) {
            found = at;
            break;
        }
        for (const Way& way : ways) {
            const int row = at / cols + way.dRow, col = at % cols + way.dCol;
            if (row < 0 || row >= rows || col < 0 || col >= cols || maze.grid[row][col] == CellWall)
                continue;
            const int next = row * cols + col;
            if (from[next] < 0) {
                from[next] = at;
                open.push_back(next);
            }
        }
    }
    if (found < 0)
        Fail("the seed maze has no way to its goal");
    std::vector<int> path;
    for (int at = found; at != from[at]; at = from[at])
        path.push_back(at);
    std::reverse(path.begin(), path.end());
    for (int at : path) {
        const int dRow = at / cols - maze.playerRow, dCol = at % cols - maze.playerCol;
        for (const Way& way : ways)
            if (way.dRow == dRow && way.dCol == dCol)
                Step(f, way.button);
        if (maze.playerRow * cols + maze.playerCol != at)
            Fail("a tap did not move the player one square");
    }
}

void WriteState(Frontend& f, const std::string& folder, const char* name)
{
    const std::vector<std::uint8_t> state = f.Save();
    if (state.empty())
        Fail(std::string("the core gave no state for ") + name);
    const std::string path = folder + "/" + name + ".state";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(state.data(), 1, state.size(), file) != state.size() || std::fclose(file) != 0)
        Fail("cannot write " + path);
}

// Holds Down (or Up) until the menu's highlight is on entry, then lets go.
void Highlight(Frontend& f, int entry)
{
    const int from = f.frames;
    while (CMenuState::Instance()->selection != entry) {
        const bool up = entry == CMenuState::ExitEntry - 1 || entry == CMenuState::ExitEntry;
        Step(f, up ? RETRO_DEVICE_ID_JOYPAD_UP : RETRO_DEVICE_ID_JOYPAD_DOWN, 20);
        if (f.frames - from > 600)
            Fail("the menu's highlight never reached its entry");
    }
}

// Chooses a level on the menu and runs until its maze is made.
void Choose(Frontend& f, int level)
{
    Highlight(f, level);
    Step(f, RETRO_DEVICE_ID_JOYPAD_B, 20);
    if (!CPlayState::Instance()->generated || PlayMaze().grid.empty())
        Fail("the level's maze did not come");
}

void WriteSeeds(const std::string& folder)
{
    Frontend& f = StartCore();
    // The menu, the highlight moved on.
    Step(f, RETRO_DEVICE_ID_JOYPAD_DOWN, 20);
    WriteState(f, folder, "menu");

    // FACILE, the first item collected.
    Choose(f, 0);
    WalkTo(f, [](const CMaze&, int row, int col) { return PlayMaze().grid[row][col] == CellItem; });
    WriteState(f, folder, "facile");

    // Every item, then the exit: the maze complete.
    while (PlayMaze().itemsCollected < PlayMaze().itemCount)
        WalkTo(f, [](const CMaze&, int row, int col) { return PlayMaze().grid[row][col] == CellItem; });
    WalkTo(f, [](const CMaze& maze, int row, int col) { return row == maze.exitRow && col == maze.exitCol; });
    if (!PlayMaze().IsComplete())
        Fail("FACILE is not complete at its exit");
    WriteState(f, folder, "complete");

    // OFFENSIVE, a few steps in with the stick.
    Step(f, RETRO_DEVICE_ID_JOYPAD_START, 20);
    Choose(f, CPlayState::LevelCount - 1);
    f.Tilt(32767, 0);
    f.Run(12);
    f.Tilt(0, 32767);
    f.Run(12);
    f.Tilt(0, 0);
    f.Run(4);
    WriteState(f, folder, "offensive");
    f.Stop();
}

// ---- Mutations where the game's fields are.

// Where a state's fields lie, after its header (as SaveState.cpp lays them out; a change there
// only makes the mutations land less well). libFuzzer's own mutations land on any byte, and three
// quarters of a state is its picture, so most mutations are spent on the fields instead.
struct Region {
    std::size_t from, to;
};
constexpr std::size_t H = states::HeaderSize;
const Region FieldRegions[] = {
    {0, H + 353},                // the header, the core, clocks, queue, engine, menu, demo maze's fields
    {H + 353, H + 353 + 256},    // the demo maze's lists' starts
    {H + 41691, H + 41695 + 256}, // the demo maze's size and its first squares
    {H + 48582, H + 48650},      // the play screen's and its maze's fields
    {H + 48650, H + 48650 + 512}, // the play maze's lists' starts
    {H + 89988, H + 96879},      // the play maze's size and grid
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
    frontend = &StartCore();
    baseline = frontend->Save();
    if (baseline.empty())
        Fail("the menu gave no state");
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
    if (!f.Load(baseline))
        Fail("the core refused the menu's own state");
    // The CRC made right, or almost every mutation would stop there.
    std::vector<std::uint8_t> state(data, data + size);
    states::FixCrc(state.data(), state.size());
    if (!f.unserialize(state.empty() ? nullptr : state.data(), state.size())) {
        if (f.Save() != baseline)
            Fail("a refused state changed the game");
        return 0;
    }
    states::PlayAfterLoad(f);
    // A game that goes on saves a state, and the core takes that state back as it is.
    const std::vector<std::uint8_t> again = f.Save();
    if (!again.empty()) {
        if (!f.Load(again))
            Fail("the core refused a state it had just written");
        if (f.Save() != again)
            Fail("a state the core had just written loaded as another");
    }
    return 0;
}
