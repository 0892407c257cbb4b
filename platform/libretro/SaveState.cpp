// A state is a header (magic, version, size, CRC-32 of the rest) and then every field,
// little-endian, lists and grids in room for the largest maze the game makes.
#include "platform/libretro/SaveState.h"

#include "engine/GameEngine.h"
#include "platform/libretro/sdl/Clock.h"
#include "platform/libretro/sdl/Events.h"
#include "platform/libretro/sdl/Video.h"
#include "states/MenuState.h"
#include "states/PlayState.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr char Magic[8] = {'T', 'N', 'G', 'L', 'W', 'A', 'Y', 'S'};
constexpr std::uint32_t Version = 1;
constexpr std::size_t HeaderSize = sizeof Magic + 4 + 4 + 4;

// The most rooms down (or across) of any maze the game makes: the level table's largest (the
// menu's small demo maze fits well inside it).
constexpr int MostRooms(bool across)
{
    int most = 0;
    for (const LevelSettings& level : CPlayState::Levels) {
        const int rooms = across ? level.colsInCells : level.rowsInCells;
        most = rooms > most ? rooms : most;
    }
    return most;
}

// A grid has a wall square on each side of every room: 2 * rooms + 1 squares along each side.
// The largest is OFFENSIVE's 35 x 48 rooms, 71 x 97 squares.
constexpr int MaxGridRows = 2 * MostRooms(false) + 1;
constexpr int MaxGridCols = 2 * MostRooms(true) + 1;
constexpr int MaxSquares = MaxGridRows * MaxGridCols;
// A state keeps a square's index, (rows - 1) + (cols - 1) * cols at most, in 16 bits.
static_assert((MaxGridRows - 1) + (MaxGridCols - 1) * MaxGridCols <= 0xFFFF,
              "the largest maze's square indexes no longer fit a save state's 16 bits");
constexpr int MaxCandidates = 4;

constexpr std::uint8_t TopNone = 0, TopMenu = 1, TopPlay = 2;
constexpr std::size_t PictureBytes = video::Width * video::Height * 4;

// The CRC-32 (IEEE) of the bytes, eight at a step ("slicing by 8": table k gives what a byte k
// places before the step's last does to the CRC), the same CRC as a byte at a time in far fewer
// steps: frontends that rewind or run ahead save and load a state every frame.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    static const auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 8> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t n = 0; n < 256; ++n)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint8_t* p = data + i;
        crc = tables[7][(crc ^ p[0]) & 0xFF] ^ tables[6][((crc >> 8) ^ p[1]) & 0xFF] ^
              tables[5][((crc >> 16) ^ p[2]) & 0xFF] ^ tables[4][(crc >> 24) ^ p[3]] ^ tables[3][p[4]] ^
              tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
    }
    for (; i < size; ++i)
        crc = tables[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Writes fields little-endian one after another; counts the bytes when given no buffer.
class Writer {
public:
    explicit Writer(std::uint8_t* out) : out(out) {}
    void U8(std::uint32_t v) { Put(v, 1); }
    void U16(std::uint32_t v) { Put(v, 2); }
    void U32(std::uint32_t v) { Put(v, 4); }
    void I32(int v) { Put(static_cast<std::uint32_t>(v), 4); }
    void U64(std::uint64_t v) { Put(v, 8); }
    void Bytes(const void* data, std::size_t size)
    {
        if (out)
            std::memcpy(out + at, data, size);
        at += size;
    }
    void Zeros(std::size_t size)
    {
        if (out)
            std::memset(out + at, 0, size);
        at += size;
    }
    std::size_t at = 0;

private:
    void Put(std::uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i, v >>= 8)
            if (out)
                out[at + i] = static_cast<std::uint8_t>(v);
        at += bytes;
    }
    std::uint8_t* out;
};

class Reader {
public:
    explicit Reader(const std::uint8_t* in) : in(in) {}
    std::uint8_t U8() { return static_cast<std::uint8_t>(Get(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Get(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Get(4)); }
    int I32() { return static_cast<int>(static_cast<std::int32_t>(Get(4))); }
    std::uint64_t U64() { return Get(8); }
    void Bytes(void* data, std::size_t size)
    {
        std::memcpy(data, in + at, size);
        at += size;
    }
    void Skip(std::size_t size) { at += size; }
    std::size_t at = 0;

private:
    std::uint64_t Get(int bytes)
    {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | in[at + i];
        at += bytes;
        return v;
    }
    const std::uint8_t* in;
};

void WriteTimer(Writer& w, const CTimer& timer)
{
    w.U32(timer.startTicks);
    w.U32(timer.pausedTicks);
    w.U8(timer.paused);
    w.U8(timer.started);
}

void ReadTimer(Reader& r, CTimer& timer)
{
    timer.startTicks = r.U32();
    timer.pausedTicks = r.U32();
    timer.paused = r.U8() != 0;
    timer.started = r.U8() != 0;
}

// A list in room for capacity entries: its length, then the entries, then zeros.
void WriteList(Writer& w, const std::vector<int>& list, int capacity)
{
    // Always capacity entries, whatever the list holds: Size() measures a state with this too.
    const std::size_t used = std::min(list.size(), static_cast<std::size_t>(capacity));
    w.U16(static_cast<std::uint32_t>(list.size()));
    for (std::size_t i = 0; i < used; ++i)
        w.U16(static_cast<std::uint32_t>(list[i]));
    w.Zeros(2 * (static_cast<std::size_t>(capacity) - used));
}

// The bytes after the list's length are not read.
void ReadList(Reader& r, std::vector<int>& list, int capacity, bool& fits)
{
    const int size = r.U16();
    list.clear();
    if (size > capacity) {
        fits = false;
        r.Skip(2 * static_cast<std::size_t>(capacity));
        return;
    }
    for (int i = 0; i < size; ++i)
        list.push_back(r.U16());
    r.Skip(2 * static_cast<std::size_t>(capacity - size));
}

// True when the maze's grid and lists fit in a state's room.
bool Fits(const CMaze& maze)
{
    if (maze.grid.size() > static_cast<std::size_t>(MaxGridRows) || maze.candidates.size() > MaxCandidates ||
        maze.stack.size() > MaxSquares || maze.deadEnds.size() > MaxSquares || maze.carved.size() > MaxSquares)
        return false;
    for (const std::vector<int>& row : maze.grid)
        if (row.size() != maze.grid[0].size() || row.size() > static_cast<std::size_t>(MaxGridCols))
            return false;
    const auto inRange = [](const std::vector<int>& list) {
        for (int value : list)
            if (value < 0 || value > 0xFFFF)
                return false;
        return true;
    };
    return inRange(maze.candidates) && inRange(maze.stack) && inRange(maze.deadEnds) && inRange(maze.carved);
}

void WriteMaze(Writer& w, const CMaze& maze)
{
    w.I32(maze.cellSize);
    w.I32(maze.cursorCol);
    w.I32(maze.cursorRow);
    w.I32(maze.gridCols);
    w.I32(maze.gridRows);
    w.I32(maze.itemCount);
    w.I32(maze.itemsCollected);
    w.U8(maze.exitOpen);
    w.I32(maze.playerCol);
    w.I32(maze.playerRow);
    w.I32(maze.exitCol);
    w.I32(maze.exitRow);
    WriteList(w, maze.candidates, MaxCandidates);
    WriteList(w, maze.stack, MaxSquares);
    WriteList(w, maze.deadEnds, MaxSquares);
    WriteList(w, maze.carved, MaxSquares);
    const int rows = static_cast<int>(maze.grid.size());
    const int cols = rows ? static_cast<int>(maze.grid[0].size()) : 0;
    w.U16(static_cast<std::uint32_t>(rows));
    w.U16(static_cast<std::uint32_t>(cols));
    int used = 0;
    for (const std::vector<int>& row : maze.grid)
        for (int square : row)
            if (used < MaxSquares) {
                w.U8(static_cast<std::uint32_t>(square));
                ++used;
            }
    w.Zeros(static_cast<std::size_t>(MaxSquares - used));
}

// True when the squares of a maze's grid are those of a maze the game made and then played:
// the player on its own square, the only one; the exit's square holding the exit, unless the
// player stands on it; as many items left on the grid as the count has still to collect; and the
// exit open exactly when every item is collected. Entering a square collects what it holds, so a
// grid with more items than the count could later count more items collected than it has.
bool SquaresFit(const CMaze& maze)
{
    int players = 0, exits = 0, items = 0;
    for (const std::vector<int>& row : maze.grid)
        for (int square : row) {
            players += square == CellPlayer;
            exits += square == CellExit;
            items += square == CellItem;
        }
    const bool onExit = maze.playerRow == maze.exitRow && maze.playerCol == maze.exitCol;
    return players == 1 && maze.grid[maze.playerRow][maze.playerCol] == CellPlayer &&
           exits == (onExit ? 0 : 1) && (onExit || maze.grid[maze.exitRow][maze.exitCol] == CellExit) &&
           items == maze.itemCount - maze.itemsCollected &&
           maze.exitOpen == (maze.itemsCollected == maze.itemCount);
}

// Reads a maze; fits stays true only for a maze the game could hold: a grid of gridRows rows of
// gridCols squares whose squares fit (SquaresFit), or an empty one as a new or Reset maze is.
void ReadMaze(Reader& r, CMaze& maze, bool& fits)
{
    maze.cellSize = r.I32();
    maze.cursorCol = r.I32();
    maze.cursorRow = r.I32();
    maze.gridCols = r.I32();
    maze.gridRows = r.I32();
    maze.itemCount = r.I32();
    maze.itemsCollected = r.I32();
    maze.exitOpen = r.U8() != 0;
    maze.playerCol = r.I32();
    maze.playerRow = r.I32();
    maze.exitCol = r.I32();
    maze.exitRow = r.I32();
    ReadList(r, maze.candidates, MaxCandidates, fits);
    ReadList(r, maze.stack, MaxSquares, fits);
    ReadList(r, maze.deadEnds, MaxSquares, fits);
    ReadList(r, maze.carved, MaxSquares, fits);
    const int rows = r.U16();
    const int cols = r.U16();
    if (rows > MaxGridRows || cols > MaxGridCols || (rows == 0) != (cols == 0))
        fits = false;
    maze.grid.clear();
    if (!fits) {
        r.Skip(MaxSquares);
        return;
    }
    maze.grid.assign(static_cast<std::size_t>(rows), std::vector<int>(static_cast<std::size_t>(cols)));
    for (std::vector<int>& row : maze.grid)
        for (int& square : row) {
            square = r.U8();
            if (square > CellItem)
                fits = false;
        }
    r.Skip(static_cast<std::size_t>(MaxSquares - rows * cols));
    // The grid's size in squares, kept by an empty maze from its last grid, is that of a maze the
    // game makes at most: the board's size is worked out from it.
    if (maze.cellSize < 0 || maze.cellSize > 1000 || maze.gridRows < 0 || maze.gridRows > MaxGridRows ||
        maze.gridCols < 0 || maze.gridCols > MaxGridCols)
        fits = false;
    // No more items collected than the maze has, nor more items than squares: collecting one more
    // could otherwise overflow the count.
    if (maze.itemsCollected < 0 || maze.itemsCollected > maze.itemCount || maze.itemCount > MaxSquares)
        fits = false;
    if (!fits)
        return;
    if (maze.grid.empty()) {
        // An empty maze is new or Reset: nothing in its lists, nothing collected, the exit shut,
        // the player and exit on (0, 0). The next Configure starts from these (it resets only a
        // maze that holds a grid), and a move starts from the player's square.
        fits = maze.candidates.empty() && maze.stack.empty() && maze.deadEnds.empty() && maze.carved.empty() &&
               maze.itemsCollected == 0 && !maze.exitOpen && maze.playerRow == 0 && maze.playerCol == 0 &&
               maze.exitRow == 0 && maze.exitCol == 0;
        return;
    }
    const auto onGrid = [&](int row, int col) { return row >= 0 && row < rows && col >= 0 && col < cols; };
    fits = rows == maze.gridRows && cols == maze.gridCols && onGrid(maze.playerRow, maze.playerCol) &&
           onGrid(maze.exitRow, maze.exitCol) && SquaresFit(maze);
}

// Writes (out not null) or measures the payload after the header.
std::size_t WritePayload(std::uint8_t* out, const CGameEngine& engine, const savestate::CoreState& core)
{
    Writer w(out);
    w.U16(core.padHeld);
    w.U8(core.ended);

    const coreclock::State clock = coreclock::Save();
    w.U64(clock.coreNanoseconds);
    w.U64(clock.gameMilliseconds);
    w.U64(static_cast<std::uint64_t>(clock.loadSecond));

    const events::State queue = events::Save();
    w.U16(static_cast<std::uint32_t>(queue.count));
    w.Bytes(queue.type, sizeof queue.type);
    w.Bytes(queue.button, sizeof queue.button);

    w.I32(engine.level);
    w.U8(engine.running);
    w.U8(engine.fullscreen);
    std::uint8_t top = TopNone;
    if (!engine.states.empty())
        top = engine.states.back() == CPlayState::Instance() ? TopPlay : TopMenu;
    w.U8(top);

    const CMenuState& menu = *CMenuState::Instance();
    w.I32(menu.selection);
    w.U8(menu.upHeld);
    w.U8(menu.downHeld);
    WriteTimer(w, menu.frameTimer);
    WriteMaze(w, menu.demoMaze);

    const CPlayState& play = *CPlayState::Instance();
    w.I32(play.heldDirection);
    w.U8(play.generated);
    w.I32(play.boardWidth);
    w.I32(play.boardHeight);
    WriteTimer(w, play.frameTimer);
    WriteMaze(w, play.maze);

    w.Bytes(video::Picture(), PictureBytes);
    return w.at;
}

// Everything a state holds, read apart from the game until it has all been checked.
struct Loaded {
    savestate::CoreState core{};
    coreclock::State clock{};
    events::State queue{};
    int level = 0;
    bool running = false, fullscreen = false;
    std::uint8_t top = TopNone;
    int selection = 0;
    bool upHeld = false, downHeld = false;
    CTimer menuTimer;
    CMaze demoMaze;
    int heldDirection = 0;
    bool generated = false;
    int boardWidth = 0, boardHeight = 0;
    CTimer playTimer;
    CMaze maze;
    const std::uint8_t* picture = nullptr; // in the state itself: any bytes are a picture
};

bool ReadPayload(const std::uint8_t* in, Loaded& l)
{
    Reader r(in);
    bool fits = true;
    l.core.padHeld = r.U16();
    l.core.ended = r.U8() != 0;

    l.clock.coreNanoseconds = r.U64();
    l.clock.gameMilliseconds = r.U64();
    l.clock.loadSecond = static_cast<std::int64_t>(r.U64());
    // Clocks that would have the passes run on for hours, or overflow.
    fits = fits && coreclock::Valid(l.clock);

    l.queue.count = r.U16();
    r.Bytes(l.queue.type, sizeof l.queue.type);
    r.Bytes(l.queue.button, sizeof l.queue.button);
    fits = fits && events::Valid(l.queue);

    l.level = r.I32();
    l.running = r.U8() != 0;
    l.fullscreen = r.U8() != 0;
    l.top = r.U8();

    l.selection = r.I32();
    l.upHeld = r.U8() != 0;
    l.downHeld = r.U8() != 0;
    ReadTimer(r, l.menuTimer);
    ReadMaze(r, l.demoMaze, fits);

    l.heldDirection = r.I32();
    l.generated = r.U8() != 0;
    l.boardWidth = r.I32();
    l.boardHeight = r.I32();
    ReadTimer(r, l.playTimer);
    ReadMaze(r, l.maze, fits);

    l.picture = in + r.at;

    // A game that is running, on one of the two screens: a finished one has nothing to go on with.
    if (!l.running || l.core.ended || (l.top != TopMenu && l.top != TopPlay))
        fits = false;
    // The board lies on the screen.
    if (l.boardWidth < 0 || l.boardWidth > video::Width || l.boardHeight < 0 || l.boardHeight > video::Height)
        fits = false;
    if (l.selection < 0 || l.selection > CMenuState::ExitEntry)
        fits = false;
    // A level of the table: the menu sets no other, and outside it the play screen would keep
    // the maze it has instead of configuring the level's.
    if (l.level < 0 || l.level >= CPlayState::LevelCount)
        fits = false;
    if (l.heldDirection < CPlayState::NoDirectionHeld || l.heldDirection > DirLeft + 1)
        fits = false;
    return fits;
}

// The screen on top keeps its font open; the one below has closed it.
void SetFont(TTF_Font*& font, bool open)
{
    if (open && font == nullptr)
        font = TTF_OpenFont(GameFontPath, GameFontSize);
    if (!open && font != nullptr) {
        TTF_CloseFont(font);
        font = nullptr;
    }
}

} // namespace

namespace savestate {

std::size_t Size()
{
    static const std::size_t size = HeaderSize + WritePayload(nullptr, CGameEngine{}, CoreState{});
    return size;
}

bool Save(const CGameEngine& engine, const CoreState& core, void* data, std::size_t size)
{
    // A game that has ended has no state worth going back to.
    if (data == nullptr || size != Size() || core.ended || !engine.running || !Fits(CMenuState::Instance()->demoMaze) ||
        !Fits(CPlayState::Instance()->maze))
        return false;
    std::uint8_t* out = static_cast<std::uint8_t*>(data);
    const std::size_t payload = WritePayload(out + HeaderSize, engine, core);
    Writer header(out);
    header.Bytes(Magic, sizeof Magic);
    header.U32(Version);
    header.U32(static_cast<std::uint32_t>(HeaderSize + payload));
    header.U32(Crc32(out + HeaderSize, payload));
    return true;
}

bool Load(CGameEngine& engine, CoreState& core, const void* data, std::size_t size)
{
    if (data == nullptr || size != Size())
        return false;
    const std::uint8_t* in = static_cast<const std::uint8_t*>(data);
    Reader header(in);
    char magic[sizeof Magic];
    header.Bytes(magic, sizeof magic);
    const std::uint32_t version = header.U32();
    const std::uint32_t stated = header.U32();
    const std::uint32_t crc = header.U32();
    if (std::memcmp(magic, Magic, sizeof Magic) != 0 || version != Version || stated != size ||
        crc != Crc32(in + HeaderSize, size - HeaderSize))
        return false;

    Loaded l;
    if (!ReadPayload(in + HeaderSize, l))
        return false;

    // All checked: the game takes the state.
    core = l.core;
    coreclock::Load(l.clock);
    events::Load(l.queue);
    engine.level = l.level;
    engine.running = l.running;
    engine.fullscreen = l.fullscreen;
    engine.states.clear();
    CMenuState& menu = *CMenuState::Instance();
    CPlayState& play = *CPlayState::Instance();
    if (l.top == TopMenu)
        engine.states.push_back(&menu);
    if (l.top == TopPlay)
        engine.states.push_back(&play);
    SetFont(menu.font, l.top == TopMenu);
    SetFont(play.font, l.top == TopPlay);

    menu.selection = l.selection;
    menu.upHeld = l.upHeld;
    menu.downHeld = l.downHeld;
    menu.frameTimer = l.menuTimer;
    menu.demoMaze = std::move(l.demoMaze);
    play.heldDirection = l.heldDirection;
    play.generated = l.generated;
    play.boardWidth = l.boardWidth;
    play.boardHeight = l.boardHeight;
    play.frameTimer = l.playTimer;
    play.maze = std::move(l.maze);

    std::memcpy(video::Picture(), l.picture, PictureBytes);
    video::ShowPictureAgain();
    return true;
}

} // namespace savestate
