// The core through a frontend of the project's own: what it tells the frontend, its pacing on
// the core's clock, every tap of the pad, its mazes against a model, save states, and its end.
// Usage: core_test PATH/TO/tangleway_libretro.(so|dll) [FRAMES_FOLDER] [gtest options]
// With FRAMES_FOLDER, the first frames of the menu and of each level are written there as
// NAME-SECOND.ppm, for compare_frames to check against the desktop's frames of that second.
#include "maze/Maze.h"
#include "platform/shared/GlibcRandom.h"
#include "states/PlayState.h"
#include "support/MazeModel.h"
#include "support/libretro/Frontend.h"
#include "support/libretro/SaveStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>

namespace {

std::string corePath;
std::string framesFolder;

constexpr unsigned Up = RETRO_DEVICE_ID_JOYPAD_UP;
constexpr unsigned Down = RETRO_DEVICE_ID_JOYPAD_DOWN;
constexpr unsigned Left = RETRO_DEVICE_ID_JOYPAD_LEFT;
constexpr unsigned Right = RETRO_DEVICE_ID_JOYPAD_RIGHT;
constexpr unsigned B = RETRO_DEVICE_ID_JOYPAD_B;
constexpr unsigned A = RETRO_DEVICE_ID_JOYPAD_A;
constexpr unsigned Start = RETRO_DEVICE_ID_JOYPAD_START;
constexpr unsigned Select = RETRO_DEVICE_ID_JOYPAD_SELECT;

constexpr int MenuEntryRows[8] = {115, 125, 135, 145, 155, 165, 175, 205};
constexpr int ExitEntry = 7;

// The play screen's bottom line ("PRESS [SELECT] TO QUIT" or "MAZE COMPLETE -- [START]"): the
// menu leaves those rows black.
bool BottomLineShown(const Frontend& f)
{
    for (int y = 226; y < 236; ++y)
        for (int x = 0; x < 320; ++x)
            if (f.Pixel(x, y) != 0)
                return true;
    return false;
}

// The menu entry shown highlighted (its label gold), or -1 when none is (not the menu).
int Highlighted(const Frontend& f)
{
    if (BottomLineShown(f))
        return -1;
    for (int entry = 0; entry < 8; ++entry)
        for (int y = MenuEntryRows[entry]; y < MenuEntryRows[entry] + 9; ++y)
            for (int x = 130; x < 200; ++x) {
                const std::uint32_t p = f.Pixel(x, y);
                if ((p >> 16 & 0xFF) > 100 && (p >> 8 & 0xFF) > 70 && (p & 0xFF) < 40)
                    return entry;
            }
    return -1;
}

// The top-left pixel of the red player square, or (-1, -1).
std::pair<int, int> Player(const Frontend& f)
{
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (f.Pixel(x, y) == 0xFF0000)
                return {x, y};
    return {-1, -1};
}

// The wall clock's second, read as the core reads it when a game loads. (time() may still give the
// second before for a few milliseconds after a second has turned: it reads the coarse clock.)
std::time_t WallSecond()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

bool OnMenu(const Frontend& f)
{
    return Highlighted(f) >= 0;
}

// Runs frames until the condition holds, at most limit of them; true when it came.
bool RunUntil(Frontend& f, const std::function<bool()>& condition, int limit = 600)
{
    for (int i = 0; i < limit; ++i) {
        if (condition())
            return true;
        f.Run();
    }
    return condition();
}

// From the first frame of the menu, holds Down until the highlight reaches entry, then lets go.
void Highlight(Frontend& f, int entry)
{
    // Before the first frame nothing shows yet, and the first pass would take a held Down.
    if (f.frames == 0 && entry == 0)
        f.Run();
    if (Highlighted(f) == entry)
        return;
    f.Hold(Down);
    ASSERT_TRUE(RunUntil(f, [&] { return Highlighted(f) == entry; })) << "the highlight never reached " << entry;
    f.Release(Down);
    f.Run();
}

// Chooses the level with B from the menu, and waits for its first frame.
void Choose(Frontend& f, int level)
{
    Highlight(f, level);
    f.Tap(B);
    ASSERT_TRUE(RunUntil(f, [&] { return !OnMenu(f); })) << "level " << level << " never showed";
}

// An open square next to the player on FACILE (6-pixel squares, 7 apart): the direction to it.
unsigned OpenDirection(const Frontend& f)
{
    const auto [x, y] = Player(f);
    if (f.Pixel(x + 7, y) != 0xFFFFFF)
        return Right;
    return Down;
}

std::uint64_t Hash(const Frontend& f)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t p : f.picture)
        h = (h ^ (p & 0xFFFFFF)) * 1099511628211ull;
    return h;
}

void SavePicture(const Frontend& f, const std::string& name)
{
    if (framesFolder.empty())
        return;
    const std::string path = framesFolder + "/" + name + ".ppm";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << "cannot write " << path;
    std::fprintf(file, "P6\n320 240\n255\n");
    for (std::uint32_t p : f.picture) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    ASSERT_EQ(std::fclose(file), 0);
}

// Expects the maze a state holds at at (states::field::DemoMaze or PlayMaze) to be the model's
// for the level's rooms and items and the clock's second: its size and item count, the exit, and
// every square, or where the model's exit falls on an item (the game then puts the item
// elsewhere), every wall.
void ExpectTheModelsMaze(const std::vector<std::uint8_t>& state, std::size_t at, const LevelSettings& level,
                         std::time_t second)
{
    const states::Maze maze = states::ReadMaze(state, at);
    const ModelMaze model = GenerateModel(level.rowsInCells, level.colsInCells, level.itemCount,
                                          static_cast<std::uint32_t>(second), GlibcSrand, GlibcRand);
    ASSERT_EQ(maze.rows, model.gridRows);
    ASSERT_EQ(maze.cols, model.gridCols);
    EXPECT_EQ(maze.itemCount, level.itemCount);
    EXPECT_EQ(std::make_pair(maze.exitRow, maze.exitCol), std::make_pair(model.exitRow, model.exitCol));
    int differing = 0;
    for (int row = 0; row < maze.rows; ++row)
        for (int col = 0; col < maze.cols; ++col) {
            const int square = maze.At(row, col), modelled = model.At(row, col);
            differing += model.exitOnItem ? (square == CellWall) != (modelled == CellWall) : square != modelled;
        }
    EXPECT_EQ(differing, 0) << "squares of the maze differ from the model's for second " << second;
}

class Core : public ::testing::Test {
protected:
    Frontend f{corePath};

    void SetUp() override
    {
        ASSERT_TRUE(f.ok()) << f.error;
    }

    // Starts the game, running no frame yet; returns the wall clock's second it loaded in,
    // starting again until the load falls within one second.
    std::time_t StartInOneSecond()
    {
        for (;;) {
            const std::time_t before = WallSecond();
            EXPECT_TRUE(f.Start()) << f.error;
            const std::time_t after = WallSecond();
            if (before == after)
                return before;
            f.Stop();
        }
    }

    // A run of play from where the game stands: into FACILE and about, 400 frames of it,
    // giving the hash of every frame's picture.
    std::vector<std::uint64_t> Script()
    {
        std::vector<std::uint64_t> hashes;
        const unsigned presses[] = {Down, B, Right, Down, Right, Up, Left, Down, B, Right};
        for (int i = 0; i < 400; ++i) {
            if (i % 40 == 0)
                f.Hold(presses[i / 40]);
            if (i % 40 == 3)
                f.Release(presses[i / 40]);
            f.Run();
            hashes.push_back(Hash(f));
        }
        return hashes;
    }
};

TEST_F(Core, TellsTheFrontendWhatItIs)
{
    retro_system_info info{};
    f.getSystemInfo(&info);
    EXPECT_STREQ(info.library_name, "TANGLEWAY");
    EXPECT_FALSE(info.need_fullpath);

    ASSERT_TRUE(f.Start()) << f.error;
    retro_system_av_info av{};
    f.getAvInfo(&av);
    EXPECT_EQ(av.geometry.base_width, 320u);
    EXPECT_EQ(av.geometry.base_height, 240u);
    EXPECT_DOUBLE_EQ(av.timing.fps, 60.0);
    EXPECT_DOUBLE_EQ(av.timing.sample_rate, 44100.0);

    EXPECT_TRUE(f.noGameSupported);
    EXPECT_EQ(f.pixelFormat, RETRO_PIXEL_FORMAT_XRGB8888);
    EXPECT_TRUE(f.frameTimeCallbackSet);
    EXPECT_EQ(f.frameTimeReference, 16666);
    // Every input the game reads is named: the D-pad, B and A, START and SELECT, and the left
    // stick's two axes.
    const auto named = [&](unsigned device, unsigned index, unsigned id) {
        const std::string prefix = "0 " + std::to_string(device) + " " + std::to_string(index) + " " + std::to_string(id) + " ";
        for (const std::string& d : f.descriptors)
            if (d.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    for (unsigned id : {Up, Down, Left, Right, B, A, Start, Select})
        EXPECT_TRUE(named(RETRO_DEVICE_JOYPAD, 0, id)) << "button " << id << " has no descriptor";
    for (unsigned axis : {RETRO_DEVICE_ID_ANALOG_X, RETRO_DEVICE_ID_ANALOG_Y})
        EXPECT_TRUE(named(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, axis)) << "stick axis " << axis << " has no descriptor";
    EXPECT_EQ(f.descriptors.size(), 10u) << "a descriptor names an input the game does not read";
    ASSERT_FALSE(f.log.empty());
    EXPECT_EQ(f.log.front(), "CGameEngine Init");

    f.Run();
    EXPECT_EQ(Highlighted(f), 0) << "the first frame is not the menu on FACILE";
}

// The idle menu shows nothing new between its passes: after the first three seconds, when the
// picture goes out whole every frame, those frames are dupes where the frontend allows them; and
// every frame brings its share of silence.
TEST_F(Core, RepeatsUnchangedFramesAndSendsSilence)
{
    for (bool dupes : {true, false}) {
        SCOPED_TRACE(dupes ? "dupes allowed" : "no dupes");
        f.allowDupes = dupes;
        ASSERT_TRUE(f.Start()) << f.error;
        f.Run(240);
        EXPECT_EQ(f.refreshes, 240);
        EXPECT_EQ(f.dupes, dupes ? 59 : 0);
        EXPECT_EQ(f.newPictures, 1);
        EXPECT_EQ(f.audioFrames, 240L * 735);
        f.Stop();
    }
}

// A frontend that drops the first pictures of a game and draws nothing for a repeat (Kodi's
// game.libretro, until its renderer is ready) shows the menu within a second of the start, of a
// reset and of a loaded state, and keeps it; here it also misses the first pictures after the
// reset and the load. Once the picture has gone out whole for three seconds, the idle menu's
// frames are repeats again.
TEST_F(Core, ShowsItsPictureWhereTheFrontendDropsTheFirst)
{
    // Kodi on a busy machine: its renderer took 54 frames to be ready after a start.
    constexpr int Dropped = 54;
    // Whether the menu, the highlight on entry, shows within 60 frames and stays for four seconds
    // more, its last second all repeats.
    const auto showsAndKeeps = [&](int entry) {
        const bool shown = RunUntil(f, [&] { return Highlighted(f) == entry; }, 60);
        EXPECT_TRUE(shown) << "the frontend did not show the menu on entry " << entry << " within 60 frames";
        if (!shown)
            return;
        const std::vector<std::uint32_t> picture = f.picture;
        f.Run(180);
        const int dupes = f.dupes;
        f.Run(60);
        EXPECT_TRUE(f.picture == picture) << "the frontend lost the menu's picture";
        EXPECT_EQ(f.dupes - dupes, 60) << "the idle menu's frames are not repeats";
    };

    f.dropPictures = Dropped;
    ASSERT_TRUE(f.Start()) << f.error;
    {
        SCOPED_TRACE("start");
        showsAndKeeps(0);
    }

    f.Tap(Down);
    f.Run(30);
    ASSERT_EQ(Highlighted(f), 1);
    const std::vector<std::uint8_t> state = f.Save();
    ASSERT_FALSE(state.empty());
    // Away from the menu, to FACILE's maze, before each of the reset and the load.
    Choose(f, 0);
    f.dropPictures = Dropped;
    f.reset();
    {
        SCOPED_TRACE("reset");
        showsAndKeeps(0);
    }

    Choose(f, 0);
    f.dropPictures = Dropped;
    ASSERT_TRUE(f.Load(state));
    {
        SCOPED_TRACE("loaded state");
        showsAndKeeps(1);
    }
}

// Held Down moves the highlight once a pass: at 0, 125, 250 ms ... on the core's clock, each
// seen in the first frame at or after its time, whatever the frame time the frontend reports.
TEST_F(Core, MenuPassesEvery125MillisecondsOnTheCoreClock)
{
    struct Case {
        retro_usec_t reported; // 0: no frame time reported, 1/60 s
        double frameMs;
    };
    for (const Case c : {Case{0, 1000.0 / 60}, Case{16667, 16.667}, Case{10000, 10.0}, Case{33333, 33.333}}) {
        SCOPED_TRACE("frame time " + std::to_string(c.frameMs) + " ms");
        f.frameTime = c.reported;
        ASSERT_TRUE(f.Start()) << f.error;
        f.Hold(Down);
        int entry = 0, moves = 0;
        for (int frame = 0; moves < 8 && frame < 400; ++frame) {
            f.Run();
            if (Highlighted(f) != entry) {
                entry = Highlighted(f);
                const double due = 125.0 * moves;
                const double shown = frame * c.frameMs;
                EXPECT_GE(shown + 0.01, due) << "move " << moves << " at frame " << frame;
                EXPECT_LT(shown, due + c.frameMs) << "move " << moves << " at frame " << frame;
                ++moves;
            }
        }
        EXPECT_EQ(moves, 8);
        f.Release(Down);
        f.Stop();
    }
}

// On a maze a held direction moves the player once a pass, 55 ms apart.
TEST_F(Core, PlayPassesEvery55MillisecondsOnTheCoreClock)
{
    for (const double frameMs : {1000.0 / 60, 10.0}) {
        SCOPED_TRACE("frame time " + std::to_string(frameMs) + " ms");
        f.frameTime = frameMs == 10.0 ? 10000 : 0;
        ASSERT_TRUE(f.Start()) << f.error;
        f.Run();
        Choose(f, 0);
        f.Run(10);
        const unsigned direction = OpenDirection(f);
        auto where = Player(f);
        const int pressed = f.frames;
        f.Hold(direction);
        std::vector<int> moves;
        for (int i = 0; i < 60; ++i) {
            f.Run();
            if (Player(f) != where) {
                where = Player(f);
                moves.push_back(f.frames - 1);
            }
        }
        f.Release(direction);
        ASSERT_GE(moves.size(), 2u) << "the player did not walk";
        // The press is taken by the next pass, at most one pass and a frame after it.
        EXPECT_LE((moves[0] - pressed) * frameMs, 55 + frameMs);
        for (std::size_t i = 1; i < moves.size(); ++i)
            EXPECT_NEAR((moves[i] - moves[i - 1]) * frameMs, 55.0, frameMs) << "step " << i;
        f.Stop();
    }
}

// A press and release in two frames, faster than the passes, is still one whole step; none is lost.
TEST_F(Core, EveryOneFrameTapReachesTheGame)
{
    ASSERT_TRUE(f.Start()) << f.error;
    f.Run();
    for (int i = 0; i < 3; ++i)
        f.Tap(Down);
    f.Run(120);
    EXPECT_EQ(Highlighted(f), 3);

    f.Tap(Up);
    f.Tap(Up);
    f.Tap(Up);
    f.Run(120);
    ASSERT_EQ(Highlighted(f), 0);
    // A is B too.
    f.Tap(A);
    ASSERT_TRUE(RunUntil(f, [&] { return !OnMenu(f); }, 60)) << "A did not choose FACILE";
    f.Run(10);
    const unsigned direction = OpenDirection(f);
    const auto before = Player(f);
    f.Tap(direction);
    f.Run(60);
    const auto after = Player(f);
    EXPECT_EQ(std::abs(after.first - before.first) + std::abs(after.second - before.second), 7)
        << "one tap should move the player exactly one square";
}

// The left stick steers as the D-pad does once pushed half its throw, and not before; with the
// D-pad a direction is held while either holds it. Read the same whether the frontend gives the
// buttons in one bitmask or one by one.
TEST_F(Core, TheLeftStickSteersAsTheDPad)
{
    for (const bool bitmasks : {true, false}) {
        SCOPED_TRACE(bitmasks ? "buttons as a bitmask" : "buttons one by one");
        f.offerBitmasks = bitmasks;
        ASSERT_TRUE(f.Start()) << f.error;
        f.Run();
        ASSERT_EQ(Highlighted(f), 0);

        // Just short of half way, on either axis and either side: nothing moves.
        for (const auto& [x, y] : {std::pair{0, 16383}, std::pair{0, -16383}, std::pair{16383, -16383}}) {
            f.Tilt(x, y);
            f.Run(60);
            EXPECT_EQ(Highlighted(f), 0) << "a tilt of (" << x << ", " << y << ") moved the highlight";
        }
        // Half way and beyond: one step each while held for one pass.
        struct Push {
            int y;
            int reached;
        };
        for (const Push push : {Push{16384, 1}, Push{-16384, 0}, Push{-32768, ExitEntry}, Push{32767, 0}}) {
            SCOPED_TRACE("stick at " + std::to_string(push.y));
            f.Tilt(0, push.y);
            ASSERT_TRUE(RunUntil(f, [&] { return Highlighted(f) == push.reached; }, 60)) << "the stick did not move the highlight";
            f.Tilt(0, 0);
            f.Run(60);
            EXPECT_EQ(Highlighted(f), push.reached) << "the highlight went on after the stick was let go";
        }

        // The D-pad let go while the stick still holds Down: the highlight goes on moving; it stops
        // once the stick is let go too.
        f.Hold(Down);
        ASSERT_TRUE(RunUntil(f, [&] { return Highlighted(f) == 1; }, 60)) << "the D-pad did not move the highlight";
        f.Tilt(0, 32767);
        f.Run();
        f.Release(Down);
        f.Run(40);
        EXPECT_GE(Highlighted(f), 3) << "letting go of the D-pad stopped the stick";
        f.Tilt(0, 0);
        f.Run(30);
        const int settled = Highlighted(f);
        f.Run(60);
        EXPECT_EQ(Highlighted(f), settled) << "Down is still held after the stick was let go";

        // On a maze: two squares one way, then the stick swept across to the other in one frame.
        // The new direction is held: the player walks all the way back.
        f.Tilt(0, -32768);
        ASSERT_TRUE(RunUntil(f, [&] { return Highlighted(f) == 0; }, 120));
        f.Tilt(0, 0);
        f.Run(30);
        Choose(f, 0);
        f.Run(10);
        const unsigned there = OpenDirection(f);
        const auto start = Player(f);
        f.Tilt(there == Right ? 32767 : 0, there == Down ? 32767 : 0);
        const auto walked = [&] {
            const auto [x, y] = Player(f);
            return std::abs(x - start.first) + std::abs(y - start.second);
        };
        ASSERT_TRUE(RunUntil(f, [&] { return walked() >= 14; }, 120)) << "the stick did not walk the player two squares";
        f.Tilt(there == Right ? -32768 : 0, there == Down ? -32768 : 0);
        f.Run(60);
        EXPECT_EQ(Player(f), start) << "swept across, the stick did not walk the player back";
        f.Tilt(0, 0);
        f.Stop();
    }
}

// EXIT hands over to the frontend: the screens' trace in its log, then its shutdown; the frames
// after it are safe. Unloaded and loaded again in the same process, the game starts afresh.
TEST_F(Core, ExitShutsTheFrontendDownAndASecondLoadStartsAfresh)
{
    const std::time_t first = StartInOneSecond();
    f.Run();
    const std::vector<std::uint32_t> firstMenu = f.picture;
    f.Tap(Up);
    ASSERT_TRUE(RunUntil(f, [&] { return Highlighted(f) == ExitEntry; }, 60));
    EXPECT_FALSE(f.shutdownAsked);
    f.log.clear();
    f.Tap(B);
    ASSERT_TRUE(RunUntil(f, [&] { return f.shutdownAsked; }, 60)) << "EXIT did not ask the frontend to shut down";
    EXPECT_EQ(f.log, (std::vector<std::string>{"CMenuState Cleanup", "CGameEngine Cleanup"}));
    // A finished game gives no state to go back to.
    EXPECT_TRUE(f.Save().empty());
    f.Tap(B);
    f.Tap(Down);
    f.Run(60);
    EXPECT_EQ(f.log.size(), 2u);
    f.Stop();

    // Unloading from a maze ends the game without asking for a shutdown.
    f.shutdownAsked = false;
    f.log.clear();
    const std::time_t second = StartInOneSecond();
    f.Run();
    EXPECT_EQ(f.log.front(), "CGameEngine Init");
    EXPECT_EQ(Highlighted(f), 0);
    if (second == first) {
        EXPECT_TRUE(f.picture == firstMenu) << "the same second showed another menu";
    }
    Choose(f, 2);
    f.Stop();
    EXPECT_FALSE(f.shutdownAsked);
    EXPECT_EQ(f.log.back(), "CGameEngine Cleanup");
}

// RetroArch hands the core other environments while it runs (when it reads the core's system
// info): the trace still reaches the frontend's log, and EXIT still shuts it down.
TEST_F(Core, KeepsTheLogWhenTheFrontendSetsTheEnvironmentAgain)
{
    ASSERT_TRUE(f.Start()) << f.error;
    f.Run();
    f.ReadSystemInfoAgain();
    f.log.clear();
    f.Tap(Up);
    ASSERT_TRUE(RunUntil(f, [&] { return Highlighted(f) == ExitEntry; }, 60));
    f.Tap(B);
    ASSERT_TRUE(RunUntil(f, [&] { return f.shutdownAsked; }, 60)) << "EXIT did not ask the frontend to shut down";
    EXPECT_EQ(f.log, (std::vector<std::string>{"CMenuState Cleanup", "CGameEngine Cleanup"}));
}

// A frontend without a log: the trace goes to standard output, and EXIT ends the game all the same.
TEST_F(Core, EndsWithoutALog)
{
    f.offerLog = false;
    ASSERT_TRUE(f.Start()) << f.error;
    f.Run();
    f.Tap(Up);
    ASSERT_TRUE(RunUntil(f, [&] { return Highlighted(f) == ExitEntry; }, 60));
    f.Tap(B);
    EXPECT_TRUE(RunUntil(f, [&] { return f.shutdownAsked; }, 60)) << "EXIT did not ask the frontend to shut down";
    EXPECT_TRUE(f.log.empty());
}

// One state size on every screen; a state taken anywhere loads anywhere and shows its picture at once.
TEST_F(Core, SaveStatesHaveOneSizeAndLoadAcrossScreens)
{
    ASSERT_TRUE(f.Start()) << f.error;
    f.Run();
    const std::size_t size = f.serializeSize();
    EXPECT_GT(size, 0u);
    f.Tap(Down);
    f.Run(30);
    const std::vector<std::uint8_t> menu = f.Save();
    const std::vector<std::uint32_t> menuPicture = f.picture;
    ASSERT_EQ(menu.size(), size);

    Choose(f, 0);
    f.Run(10);
    f.Tap(OpenDirection(f));
    f.Run(10);
    EXPECT_EQ(f.serializeSize(), size);
    const std::vector<std::uint8_t> facile = f.Save();
    const std::vector<std::uint32_t> facilePicture = f.picture;
    ASSERT_EQ(facile.size(), size);
    // Too small a buffer takes no state.
    std::vector<std::uint8_t> small(size - 1);
    EXPECT_FALSE(f.serialize(small.data(), small.size()));

    ASSERT_TRUE(f.Load(menu));
    f.Run();
    EXPECT_TRUE(f.picture == menuPicture) << "the menu's state did not show the menu";
    EXPECT_EQ(Highlighted(f), 1);
    f.Tap(Down);
    f.Run(30);
    EXPECT_EQ(Highlighted(f), 2) << "the loaded menu does not answer the pad";

    ASSERT_TRUE(f.Load(facile));
    f.Run();
    EXPECT_TRUE(f.picture == facilePicture) << "FACILE's state did not show FACILE";

    // OFFENSIVE, the largest maze, fits the same size.
    f.Tap(Select);
    ASSERT_TRUE(RunUntil(f, [&] { return OnMenu(f); }, 60));
    Choose(f, 6);
    EXPECT_EQ(f.serializeSize(), size);
    EXPECT_EQ(f.Save().size(), size);
}

// A frame time from the frontend too long to count in nanoseconds moves the core's clock to its
// end, 2^62 ns, and no further: the game goes on saving states the core takes back.
TEST_F(Core, TheClockStopsAtItsEnd)
{
    ASSERT_TRUE(f.Start()) << f.error;
    f.frameTime = std::numeric_limits<retro_usec_t>::max();
    f.Run(3);
    const std::vector<std::uint8_t> state = f.Save();
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(states::Field(state, states::field::CoreNanoseconds, 8), std::uint64_t{1} << 62);
    EXPECT_TRUE(f.Load(state)) << "the core refused a state it had just written";
}

// From a loaded state the same inputs give the same frames, bit for bit, even after the core was
// unloaded and loaded again in another second.
TEST_F(Core, SameInputsFromAStateGiveTheSameFrames)
{
    ASSERT_TRUE(f.Start()) << f.error;
    f.Run(200);
    const std::vector<std::uint8_t> state = f.Save();
    ASSERT_FALSE(state.empty());
    const std::vector<std::uint64_t> first = Script();

    ASSERT_TRUE(f.Load(state));
    EXPECT_EQ(Script(), first);

    // A new load in a later second of the wall clock: the state brings its own second along.
    f.Stop();
    const std::time_t saved = std::time(nullptr);
    while (std::time(nullptr) == saved)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(f.Start()) << f.error;
    f.Run(77);
    ASSERT_TRUE(f.Load(state));
    EXPECT_EQ(Script(), first);
}

// States of another size, version or with damaged bytes are refused, and the game goes on as if
// nothing had been offered.
TEST_F(Core, BadStatesAreRefusedAndTheGameGoesOn)
{
    ASSERT_TRUE(f.Start()) << f.error;
    f.Run(5);
    const std::vector<std::uint8_t> good = f.Save();
    ASSERT_FALSE(good.empty());
    // The fields the damaged states below set, as a good state holds them on the menu (an empty
    // play maze, never configured; the demo maze's player on room (1, 1)).
    namespace field = states::field;
    ASSERT_EQ(good.size(), field::Size) << "the state's size is not the one states::field lays out";
    ASSERT_EQ(states::Field(good, field::Top, 1), states::TopMenu) << "the screen on top is not at its place in the state";
    ASSERT_EQ(states::Field(good, field::Selection), 0u) << "the highlight is not at its place in the state";
    ASSERT_EQ(states::Field(good, field::Level), 0u) << "the level is not at its place in the state";
    const states::Maze demo = states::ReadMaze(good, field::DemoMaze);
    ASSERT_EQ(demo.playerCol, 1) << "the demo maze's player is not at its place in the state";
    ASSERT_EQ(demo.itemCount, 0) << "the demo maze's item count is not at its place in the state";
    ASSERT_TRUE(demo.exitOpen) << "the demo maze's exit is not at its place in the state";
    ASSERT_EQ(demo.At(1, 1), CellPlayer) << "the demo maze's squares are not at their place in the state";
    ASSERT_EQ(states::ReadMaze(good, field::PlayMaze).rows, 0) << "the play maze is not at its place in the state";
    // A floor square of the demo maze, for the squares set below.
    const auto floor = std::find(demo.squares.begin(), demo.squares.end(), CellFloor) - demo.squares.begin();
    const std::size_t floorSquare = field::DemoMaze + field::Squares + static_cast<std::size_t>(floor);
    const std::vector<std::uint64_t> expected = Script();

    const auto set = [](std::size_t at, std::uint64_t value, int bytes = 4) {
        return [=](std::vector<std::uint8_t>& s) { states::SetField(s, at, value, bytes); };
    };
    struct Bad {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    const Bad bads[] = {
        {"one byte short", [](auto& s) { s.pop_back(); }},
        {"one byte long", [](auto& s) { s.push_back(0); }},
        {"empty", [](auto& s) { s.clear(); }},
        {"another version", [](auto& s) { s[8] ^= 0x01; }},
        {"not a state", [](auto& s) { s[0] = 'X'; }},
        {"a damaged byte", [](auto& s) { s[s.size() / 2] ^= 0x10; }},
        {"damaged maze bytes", [](auto& s) { for (std::size_t i = 200; i < 260; ++i) s[i] = 0xFF; }},
        {"zeroed", [](auto& s) { std::fill(s.begin(), s.end(), 0); }},
        // Well-formed, but holding what the game could never be in: no screen of the two, the
        // highlight past EXIT, the demo maze's player off its grid, the game's clock past the
        // core's by far (2^44 ms, whose nanoseconds overflow: its passes would run for hours),
        // more items collected than the maze has.
        {"a third screen", set(field::Top, 9, 1)},
        {"a game clock far ahead", set(field::GameMilliseconds, std::uint64_t{1} << 44, 8)},
        {"an item collected in the itemless demo maze", set(field::DemoMaze + field::ItemsCollected, 1)},
        {"a highlight past EXIT", set(field::Selection, 99)},
        {"a player off the grid", set(field::DemoMaze + field::PlayerCol, 1000)},
        // A level outside the table (the play screen would keep whatever maze it holds), and an
        // empty maze that is not as a new or reset one: a grid size beyond the largest maze's
        // (the board's size overflows), its player far off (a move overflows), an item collected
        // or its exit open (the next maze starts from them).
        {"a level past the table", set(field::Level, 7)},
        {"a level below the table", set(field::Level, 0xFFFFFFFF)},
        {"an empty maze as wide as 2^30 squares", set(field::PlayMaze + field::GridCols, 1u << 30)},
        {"an empty maze's player far off", set(field::PlayMaze + field::PlayerRow, 0x80000000)},
        {"an item collected in an empty maze", [](auto& s) {
             states::SetField(s, field::PlayMaze + field::ItemCount, 1);
             states::SetField(s, field::PlayMaze + field::ItemsCollected, 1);
         }},
        {"an empty maze's exit open", set(field::PlayMaze + field::ExitOpen, 1, 1)},
        // Squares the maze's counts do not account for: an item beyond its count (collecting it
        // would count more than the maze has), a second player, the exit shut on a maze with
        // nothing to collect.
        {"an item beyond the count", set(floorSquare, CellItem, 1)},
        {"a second player", set(floorSquare, CellPlayer, 1)},
        {"the exit shut with every item collected", set(field::DemoMaze + field::ExitOpen, 0, 1)},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        ASSERT_TRUE(f.Load(good));
        f.Run(3);
        const std::vector<std::uint8_t> before = f.Save();
        std::vector<std::uint8_t> spoilt = good;
        bad.spoil(spoilt);
        EXPECT_FALSE(f.unserialize(spoilt.empty() ? nullptr : spoilt.data(), spoilt.size()));
        // Nothing of the game changed: its state is the one before the offer, to the byte.
        EXPECT_EQ(f.Save(), before);
    }
    // And it plays on as it would have.
    ASSERT_TRUE(f.Load(good));
    std::vector<std::uint8_t> impossible = good;
    states::SetField(impossible, field::DemoMaze + field::PlayerCol, 1000);
    EXPECT_FALSE(f.Load(impossible));
    EXPECT_EQ(Script(), expected);
}

// Every state the core takes plays on into states it takes back as they are: the seed states the
// fuzz target starts from, and the states it found the core mishandling, kept in
// tests/libretro/fuzz-regressions/ as it found them (their CRC made right, as the fuzz target
// makes it for every input). Each is played on for 240 frames of every input in turn (both
// screens, a level chosen, left and completed), and every frame's state must load back and save
// again as the same bytes. A found state the core refuses leaves the game as it was, to the byte.
TEST_F(Core, StatesItTakesPlayOnIntoStatesItTakesBack)
{
    std::vector<states::Named> cases;
    ASSERT_EQ(states::PlaySeeds(f, cases), "");
    const std::vector<std::uint8_t> menu = cases.front().state;
    const std::size_t seeds = cases.size();
    for (const auto& entry : std::filesystem::directory_iterator(TANGLEWAY_FUZZ_REGRESSIONS)) {
        if (entry.path().extension() != ".state")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        cases.push_back({entry.path().filename().string(),
                         {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}});
        states::FixCrc(cases.back().state.data(), cases.back().state.size());
    }
    EXPECT_GT(cases.size(), seeds) << "no state in " << TANGLEWAY_FUZZ_REGRESSIONS;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(f.Load(menu));
        if (f.Load(cases[i].state)) {
            EXPECT_EQ(states::PlayOn(f, 240), "");
        } else {
            EXPECT_GE(i, seeds) << "the core refused a state it was played into";
            EXPECT_EQ(f.Save(), menu) << "a refused state changed the game";
        }
    }
}

// Presses faster than the passes take them fill the queue; a change it cannot take waits for
// room, so the last release still comes and nothing stays held, from the D-pad or the stick.
TEST_F(Core, AFullQueueLosesNoRelease)
{
    // However many presses came before it, the last change may be the one the queue had no room for.
    for (int toggles = 290; toggles < 310; ++toggles) {
        SCOPED_TRACE(std::to_string(toggles) + " presses and releases");
        ASSERT_TRUE(f.Start()) << f.error;
        f.Run();
        // Down held and let go by the D-pad and by the stick in turn.
        for (int i = 0; i < toggles; ++i) {
            const bool stick = i % 4 >= 2;
            if (i % 2 == 0)
                stick ? f.Tilt(0, 32767) : f.Hold(Down);
            else
                stick ? f.Tilt(0, 0) : f.Release(Down);
            f.Run();
        }
        f.Release(Down);
        f.Tilt(0, 0);
        // At most the queue's 128 events and the ones that waited, one a pass, eight passes a
        // second: all taken within 40 s.
        f.Run(60 * 40);
        const int settled = Highlighted(f);
        bool moved = false;
        for (int i = 0; i < 60; ++i) {
            f.Run();
            moved = moved || Highlighted(f) != settled;
        }
        EXPECT_FALSE(moved) << "Down is still held after its last release";
        f.Stop();
    }
}

// The menu's demo maze and each level's maze, as the state holds them once made, against the
// model of the generator (tests/support/MazeModel.h) for the second the core made them in, with
// glibc's sequence, which the core carries on every system: a time, srand or rand that missed the
// core's own makes another maze. Each level is chosen within the game's first second, and FACILE
// once more two seconds later on the core's clock. With FRAMES_FOLDER the first frames of the
// menu and of those mazes go there too, for compare_frames to check against the desktop's.
TEST_F(Core, EachMazeIsTheModelsForTheSecondItWasMadeIn)
{
    namespace field = states::field;
    // Starts the game, running no frame yet: the second it loaded in, as its state holds it.
    const auto start = [&] {
        EXPECT_TRUE(f.Start()) << f.error;
        return static_cast<std::time_t>(static_cast<std::int64_t>(states::Field(f.Save(), field::LoadSecond, 8)));
    };
    for (int level = 0; level < CPlayState::LevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::time_t second = start();
        if (level == 0) {
            ExpectTheModelsMaze(f.Save(), field::DemoMaze, {2, 0, 7, 7}, second); // the menu's: 7 x 7 rooms, no items
            f.Run();
            SavePicture(f, "menu-" + std::to_string(second));
        }
        // Down, held through as many passes as the level's index, then B: all within the first
        // second of the core's clock.
        Choose(f, level);
        EXPECT_LT(f.frames, 60) << "the level was not chosen within the game's first second";
        ExpectTheModelsMaze(f.Save(), field::PlayMaze, CPlayState::Levels[level], second);
        SavePicture(f, "level" + std::to_string(level) + "-" + std::to_string(second));
        f.Stop();
    }
    // At frame 170 (2.83 s) B is taken by the pass at 2.875 s: the maze of two seconds later.
    const std::time_t second = start();
    f.Run(170);
    f.Tap(B);
    ASSERT_TRUE(RunUntil(f, [&] { return !OnMenu(f); }, 30));
    EXPECT_EQ(f.frames - 1, 173);
    ExpectTheModelsMaze(f.Save(), field::PlayMaze, CPlayState::Levels[0], second + 2);
    SavePicture(f, "level0-" + std::to_string(second + 2));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH/TO/tangleway_libretro [FRAMES_FOLDER] [gtest options]\n", argv[0]);
        return 2;
    }
    corePath = argv[1];
    if (argc > 2)
        framesFolder = argv[2];
    return RUN_ALL_TESTS();
}
