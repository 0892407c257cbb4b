/*
 * Plays the core through its pad and learns what happened from save states, so a game can be
 * brought to known points without reaching inside the core. Field, SetField and ReadMaze turn
 * payload bytes into numbers and mazes, and the helpers after them tap buttons, then check the
 * result in a fresh state. PlaySeeds begins with StartAt itself, while PlayOn carries on from
 * whatever the core holds. Failures travel up as text, where an empty string means success, so
 * each step has to look at the one before it.
 */
#include "support/libretro/SaveStates.h"

#include "maze/Maze.h"

#include <algorithm>
#include <deque>

namespace states {

// The offset counts from the end of the header, and the state must reach at least at + bytes
// beyond it, since the index is not checked.
std::uint64_t Field(const std::vector<std::uint8_t>& state, std::size_t at, int bytes)
{
    std::uint64_t value = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one: 2C 01 00 00
    // goes 0, 0, 1, 0x12C, giving 300.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | state[HeaderSize + at + i];
    return value;
}

void SetField(std::vector<std::uint8_t>& state, std::size_t at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        state[HeaderSize + at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    // The CRC covers the whole payload, so this also takes in any bytes the caller changed
    // directly beforehand.
    FixCrc(state.data(), state.size());
}

Maze ReadMaze(const std::vector<std::uint8_t>& state, std::size_t at)
{
    // Going through int32_t keeps the sign: four FF bytes become -1 rather than 4294967295.
    const auto i32 = [&](std::size_t offset) { return static_cast<int>(static_cast<std::int32_t>(Field(state, at + offset))); };
    Maze maze;
    maze.gridRows = i32(field::GridRows);
    maze.gridCols = i32(field::GridCols);
    maze.itemCount = i32(field::ItemCount);
    maze.itemsCollected = i32(field::ItemsCollected);
    maze.playerRow = i32(field::PlayerRow);
    maze.playerCol = i32(field::PlayerCol);
    maze.exitRow = i32(field::ExitRow);
    maze.exitCol = i32(field::ExitCol);
    maze.exitOpen = Field(state, at + field::ExitOpen, 1) != 0;
    maze.rows = static_cast<int>(Field(state, at + field::Rows, 2));
    maze.cols = static_cast<int>(Field(state, at + field::Rows + 2, 2));
    const auto squares = state.begin() + static_cast<std::ptrdiff_t>(HeaderSize + at + field::Squares);
    // A state without a maze has 0 rows and 0 columns, which leaves squares empty, so At must not
    // be called on it.
    maze.squares.assign(squares, squares + maze.rows * maze.cols);
    return maze;
}

namespace {

// One tap of the pad, and the frames for the screens' passes to take its press and release.
void Step(Frontend& f, unsigned button, int frames = 8)
{
    f.Tap(button);
    f.Run(frames);
}

// Holds Down (or Up, nearer for the last entries) until the menu's highlight is on entry.
std::string Highlight(Frontend& f, int entry)
{
    const int from = f.frames;
    // Every round saves a new state, so the loop ends on what the core really selected, not on a
    // count of taps.
    while (static_cast<int>(Field(f.Save(), field::Selection)) != entry) {
        Step(f, entry >= 6 ? RETRO_DEVICE_ID_JOYPAD_UP : RETRO_DEVICE_ID_JOYPAD_DOWN, 20);
        // At 20 frames a tap this gives up after the 31st, at 620 frames, so a menu that ignores
        // the pad cannot hang the caller.
        if (f.frames - from > 600)
            return "the menu's highlight never reached entry " + std::to_string(entry);
    }
    return "";
}

// Chooses a level on the menu and runs until its maze is made.
std::string Choose(Frontend& f, int level)
{
    const std::string failed = Highlight(f, level);
    if (!failed.empty())
        return failed;
    Step(f, RETRO_DEVICE_ID_JOYPAD_B, 20);
    const std::vector<std::uint8_t> state = f.Save();
    // The play screen alone is not enough: WalkTo needs a grid with rows in it.
    if (Field(state, field::Top, 1) != TopPlay || ReadMaze(state, field::PlayMaze).rows == 0)
        return "level " + std::to_string(level) + "'s maze did not come";
    return "";
}

// Walks the play screen's player to the nearest square holding what, tap by tap, along the
// shortest way (planned on the maze the state holds; every step goes through the pad).
std::string WalkTo(Frontend& f, int what)
{
    const Maze maze = ReadMaze(f.Save(), field::PlayMaze);
    const int rows = maze.rows, cols = maze.cols;
    struct Way {
        int dRow, dCol;
        unsigned button;
    };
    const Way ways[] = {{-1, 0, RETRO_DEVICE_ID_JOYPAD_UP},
                        {0, 1, RETRO_DEVICE_ID_JOYPAD_RIGHT},
                        {1, 0, RETRO_DEVICE_ID_JOYPAD_DOWN},
                        {0, -1, RETRO_DEVICE_ID_JOYPAD_LEFT}};
    // Holds the square each one was reached from, numbered row * cols + col, with -1 for not
    // reached yet; it serves as both the visited mark and the way back.
    std::vector<int> from(static_cast<std::size_t>(rows * cols), -1);
    const int start = maze.playerRow * cols + maze.playerCol;
    std::deque<int> open{start};
    // The start is its own predecessor, which is what stops the walk back below.
    from[start] = start;
    int found = -1;
    while (!open.empty() && found < 0) {
        const int at = open.front();
        open.pop_front();
        // The square underfoot never counts, so a player already standing on what is taken to
        // another such square. The queue is in order of distance, so the first match is a nearest
        // one.
        if (at != start && maze.squares[at] == what)
            found = at;
        for (const Way& way : ways) {
            const int row = at / cols + way.dRow, col = at % cols + way.dCol;
            if (row < 0 || row >= rows || col < 0 || col >= cols || maze.At(row, col) == CellWall)
                continue;
            if (from[row * cols + col] < 0) {
                from[row * cols + col] = at;
                open.push_back(row * cols + col);
            }
        }
    }
    if (found < 0)
        return "the maze has no way to a square holding " + std::to_string(what);
    std::vector<int> path;
    // Gathers the squares from the target back and leaves out the start: from 16 to 18 by way of
    // 17 gives 18, 17, reversed to 17, 18.
    for (int at = found; at != from[at]; at = from[at])
        path.push_back(at);
    std::reverse(path.begin(), path.end());
    int player = start;
    for (int at : path) {
        for (const Way& way : ways)
            if (way.dRow == at / cols - player / cols && way.dCol == at % cols - player % cols)
                Step(f, way.button);
        // The remaining path only fits a player standing on the planned square, so the position is
        // read back after each tap.
        const Maze now = ReadMaze(f.Save(), field::PlayMaze);
        player = now.playerRow * cols + now.playerCol;
        if (player != at)
            return "a tap did not move the player one square";
    }
    return "";
}

} // namespace

std::string StartAt(Frontend& f, std::int64_t second)
{
    if (!f.Start())
        return "the core did not start: " + f.error;
    f.frameTime = 0;
    f.Run();
    std::vector<std::uint8_t> state = f.Save();
    if (state.empty())
        return "the menu gave no state";
    // Nothing of the wall clock's second goes back in: its demo maze is emptied, as a reset maze
    // is, and its picture made black. (Loading that maze would leave the heap laid out by how many
    // dead ends it had, and the fuzz target's value profile sees the addresses the code compares.)
    const std::size_t demo = HeaderSize + field::DemoMaze;
    for (std::size_t at : {field::ItemsCollected, field::PlayerCol, field::PlayerRow, field::ExitCol, field::ExitRow})
        std::fill_n(state.begin() + static_cast<std::ptrdiff_t>(demo + at), 4, 0);
    state[demo + field::ExitOpen] = 0;
    // This range takes in the lists' lengths, the rows, the columns and the squares, so the maze
    // reads back as 0 x 0.
    std::fill(state.begin() + static_cast<std::ptrdiff_t>(demo + field::Lists),
              state.begin() + static_cast<std::ptrdiff_t>(HeaderSize + field::HeldDirection), 0);
    std::fill(state.begin() + static_cast<std::ptrdiff_t>(HeaderSize + field::Picture), state.end(), 0);
    // Must stay the last edit: it also renews the CRC for the bytes cleared above, which were
    // written without it.
    SetField(state, field::LoadSecond, static_cast<std::uint64_t>(second), 8);
    if (!f.Load(state))
        return "the core refused its menu's state set to second " + std::to_string(second);
    // The visit to level 0 and the return by SELECT make the menu draw up its demo maze anew, now
    // from the second just set.
    const std::string failed = Choose(f, 0);
    if (!failed.empty())
        return failed;
    Step(f, RETRO_DEVICE_ID_JOYPAD_SELECT, 20);
    if (Field(f.Save(), field::Top, 1) != TopMenu)
        return "SELECT did not go back to the menu";
    return "";
}

std::string PlaySeeds(Frontend& f, std::vector<Named>& seeds)
{
    std::string failed = StartAt(f, SeedSecond);
    // An empty state is kept too; the loop at the end reports it by name.
    const auto keep = [&](const char* name) { seeds.push_back({name, f.Save()}); };
    if (failed.empty()) {
        Step(f, RETRO_DEVICE_ID_JOYPAD_DOWN, 20);
        keep("menu");
        failed = Choose(f, 0);
    }
    if (failed.empty())
        failed = WalkTo(f, CellItem);
    if (failed.empty()) {
        keep("facile");
        // Every item, then the exit.
        for (Maze maze = ReadMaze(f.Save(), field::PlayMaze); failed.empty() && maze.itemsCollected < maze.itemCount;
             maze = ReadMaze(f.Save(), field::PlayMaze))
            failed = WalkTo(f, CellItem);
    }
    if (failed.empty())
        failed = WalkTo(f, CellExit);
    if (failed.empty()) {
        // Collecting everything and walking to the exit is not taken as proof: the state itself
        // must show the exit open and the player on it.
        const Maze maze = ReadMaze(f.Save(), field::PlayMaze);
        if (!maze.exitOpen || maze.playerRow != maze.exitRow || maze.playerCol != maze.exitCol)
            failed = "FACILE is not complete at its exit";
    }
    if (failed.empty()) {
        keep("complete");
        Step(f, RETRO_DEVICE_ID_JOYPAD_START, 20);
        failed = Choose(f, 6);
    }
    if (failed.empty()) {
        f.Tilt(32767, 0);
        f.Run(12);
        f.Tilt(0, 32767);
        f.Run(12);
        // The stick is centred and given a few frames before the state is kept, so it no longer
        // pushes the player.
        f.Tilt(0, 0);
        f.Run(4);
        keep("offensive");
    }
    for (const Named& seed : seeds)
        if (failed.empty() && seed.state.empty())
            failed = "the core gave no state for " + seed.name;
    return failed;
}

std::string PlayOn(Frontend& f, int frames)
{
    struct Input {
        unsigned button; // a RETRO_DEVICE_ID_JOYPAD_*, or none
        int stickX, stickY;
    };
    // The joypad ids run from 0 to 15 and 0 is B, so no button needs a value outside them.
    constexpr unsigned None = 16;
    const Input inputs[] = {
        {None, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_RIGHT, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_RIGHT, 0, 32767},
        {RETRO_DEVICE_ID_JOYPAD_DOWN, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_B, 0, 0},
        {None, -32768, 0},
        {RETRO_DEVICE_ID_JOYPAD_LEFT, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_START, 0, 0},
        {None, 0, -32768},
        {RETRO_DEVICE_ID_JOYPAD_SELECT, 0, 0},
        {RETRO_DEVICE_ID_JOYPAD_A, 0, 0},
        {None, 0, 0},
    };
    const retro_usec_t frameTime = f.frameTime;
    f.frameTime = 62500;
    // Two buffers for the whole run, not two a frame.
    std::vector<std::uint8_t> state(f.serializeSize()), again(state.size());
    std::string failed;
    for (int frame = 0; frame < frames && failed.empty(); ++frame) {
        // The inputs repeat every 12 frames: frame 14 takes entry 2, RIGHT with the stick down.
        const Input& input = inputs[frame % (sizeof inputs / sizeof inputs[0])];
        if (input.button != None)
            f.Hold(input.button);
        f.Tilt(input.stickX, input.stickY);
        f.Run();
        if (input.button != None)
            f.Release(input.button);
        // Leaves the loop with failed still empty, so a game that ends early counts as success.
        if (!f.serialize(state.data(), state.size()))
            break; // the game has ended
        // Play goes on from the loaded state, so anything lost in loading also carries into the
        // frames that follow.
        if (!f.Load(state))
            failed = "the core refused a state it had just written";
        else if (!f.serialize(again.data(), again.size()) || again != state)
            failed = "a state the core had just written loaded as another";
        if (!failed.empty())
            failed = "frame " + std::to_string(frame + 1) + ": " + failed;
    }
    // Failure and early end both leave the loop rather than return, so the stick and the caller's
    // frame time are put back in those cases too.
    f.Tilt(0, 0);
    f.frameTime = frameTime;
    return failed;
}

} // namespace states
