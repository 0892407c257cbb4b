// The built game as its own process: a start-up it cannot make (no video device, no display, a
// failed TTF_Init or SDL_SetVideoMode), clean ends on a quit signal, and the hand-over to the
// handheld's menu program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef TANGLEWAY_EMULATOR
#define TANGLEWAY_EMULATOR ""
#endif
// 1 where the platform refuses to start on a video driver that shows nothing (the desktop's).
#ifndef TANGLEWAY_NEEDS_DISPLAY
#define TANGLEWAY_NEEDS_DISPLAY 0
#endif

namespace {

struct GameRun {
    std::string out;
    std::string err;
    int status = -1; // exit status, or -1 when the process did not exit normally
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A shell command that waits until the game PID (started in the background with its standard
// output in FILE) has written its first trace line, runs THEN, ends the game with SIGTERM (which
// SDL turns into a quit event) and waits for it; a game that has not started within 30 s is
// killed and the command fails, saying on standard error how long it waited.
std::string QuitOnceStarted(const std::string& pid, const std::string& file, const std::string& then = "")
{
    return "i=0; while [ $i -lt 300 ]; do grep -qsx 'CGameEngine Init' '" + file + "' && break; kill -0 " + pid +
           " 2>/dev/null || break; sleep 0.1; i=$((i + 1)); done; " + "if ! grep -qsx 'CGameEngine Init' '" + file +
           "'; then echo \"the game wrote no first trace line in $i tenths of a second of 300\" >&2; "
           "kill -0 " + pid + " 2>/dev/null || echo 'the game had already ended' >&2; kill -KILL " + pid + "; wait " + pid +
           "; exit 1; fi; " + then + " kill -TERM " + pid + "; wait " + pid;
}

// Runs the game in a folder with the given environment, through WRAPPER when given (a command
// that runs the rest of its command line). With quitOnceStarted, the game is sent SIGTERM once it
// has written its first trace line.
GameRun RunGame(const std::string& folder, const std::string& environment, bool quitOnceStarted = false,
                const std::string& wrapper = "", const std::string& executable = TANGLEWAY_EXE)
{
    const std::string errPath = folder + "/stderr.txt";
    const std::string outPath = folder + "/stdout.txt";
    std::string game = wrapper + " env " + environment + " " + TANGLEWAY_EMULATOR + " " + executable;
    std::string command = "cd '" + folder + "' && ";
    if (quitOnceStarted)
        command += "{ " + game + " >'" + outPath + "' 2>'" + errPath + "' & pid=$!; " +
                   QuitOnceStarted("$pid", outPath) + "; }";
    else
        command += game + " >'" + outPath + "' 2>'" + errPath + "'";

    // A run before this one in the same folder left its output there: a wait that read it would
    // take the old first trace line for this game's before the game has truncated the file.
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    GameRun run;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tangleway-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // Gives the folder the font the build placed beside the executable.
    void AddFont()
    {
        const std::string exe = TANGLEWAY_EXE;
        const std::string fonts = exe.substr(0, exe.rfind('/')) + "/fonts";
        ASSERT_EQ(std::system(("cp -r '" + fonts + "' '" + folder + "/'").c_str()), 0);
    }

    std::string folder;
};

// A machine without any display: no X11 (DISPLAY) and no Wayland (WAYLAND_DISPLAY, and no
// compositor's socket in XDG_RUNTIME_DIR), no framebuffer for the classic library (SDL_FBDEV names
// none), a Linux console's terminal for its text drivers, and SDL_VIDEODRIVER unset. Where this
// machine has DRM devices, the game runs in a mount namespace of its own whose /dev/dri is empty.
class NoDisplayTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!TANGLEWAY_NEEDS_DISPLAY)
            GTEST_SKIP() << "this platform runs on whatever video driver SDL chooses";
        AddFont();
        const char* variant = std::getenv("TANGLEWAY_SDL");
        ASSERT_NE(variant, nullptr) << "TANGLEWAY_SDL is not set: run this through CTest";
        compat = std::string(variant) == "compat";
        environment = "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR='" + folder +
                      "' SDL_FBDEV='" + folder + "/fb0' TERM=linux";
        if (access("/dev/dri", F_OK) == 0) {
            wrapper = std::string("unshare ") + (geteuid() == 0 ? "" : "--user --map-root-user ") +
                      "--mount sh -c 'mount -t tmpfs none /dev/dri && exec \"$@\"' sh";
            if (std::system((wrapper + " true").c_str()) != 0)
                GTEST_SKIP() << "cannot hide this machine's /dev/dri in a mount namespace (unshare; user "
                                "namespaces when not root)";
        }
    }

    bool compat = false;
    std::string environment;
    std::string wrapper;
};

} // namespace

TEST_F(ProgramTest, WithoutAVideoDeviceItSaysWhatFailedAndExitsNonZero)
{
    AddFont();
    // A driver that does not exist, and the X11 driver with no display to talk to.
    for (const char* environment : {"SDL_VIDEODRIVER=no-such-driver", "-u DISPLAY SDL_VIDEODRIVER=x11"}) {
        SCOPED_TRACE(environment);
        const GameRun run = RunGame(folder, environment);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.status, -1) << "the game did not exit by itself";
        EXPECT_EQ(run.err.rfind("TANGLEWAY: SDL_Init (video) failed: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("video"), std::string::npos) << "no SDL error text: " << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(ProgramTest, AStartUpCallThatFailsIsNamedWithTheLibrarysErrorAndTheGameExitsWithStatusOne)
{
    // Copies of the game in which one call fails as the library's own would (tests/support).
    AddFont();
    struct Case {
        const char* executable;
        const char* message;
    };
    const Case cases[] = {
        {TANGLEWAY_EXE_FAILING_TtfInit, "TANGLEWAY: TTF_Init failed: Couldn't init FreeType engine\n"},
        {TANGLEWAY_EXE_FAILING_SetVideoMode, "TANGLEWAY: SDL_SetVideoMode failed: No video mode large enough for 320x240\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        // Bounded: a game that starts all the same ends with timeout's status, 124.
        const GameRun run = RunGame(folder, "SDL_VIDEODRIVER=dummy", false, "timeout 20", c.executable);
        EXPECT_EQ(run.status, 1) << "-1: ended by a signal\n" << run.err;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "") << "the game went on";
    }
}

TEST_F(NoDisplayTest, SdlFallingBackToADriverThatShowsNothingEndsTheGameSayingItNeedsADisplay)
{
    // SDL2 falls back to its offscreen driver; the classic library to caca, a terminal's letters.
    const std::string driver = compat ? "offscreen" : "caca";
    const std::string displays = compat ? "X11 or Wayland, or a console with DRM" : "X11, or a console with a framebuffer";
    // Bounded: a game that runs on unseen ends with timeout's status, 124.
    const GameRun run = RunGame(folder, environment, false, "timeout 10 " + wrapper);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("TANGLEWAY: no display found: SDL fell back to its \"" + driver +
                           "\" video driver. TANGLEWAY needs a display: " + displays + " (SDL_VIDEODRIVER=" +
                           driver + " runs it on that driver anyway).\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("CGameEngine Init"), std::string::npos) << "the game started: " << run.out;
}

TEST_F(NoDisplayTest, ADriverThatShowsNothingRunsTheGameWhenSdlVideodriverAsksForIt)
{
    // SDL2 takes a list, and falls back along it.
    std::vector<std::string> asked = {"SDL_VIDEODRIVER=dummy"};
    if (compat)
        asked.push_back("SDL_VIDEODRIVER=x11,offscreen");
    for (const std::string& driver : asked) {
        SCOPED_TRACE(driver);
        const GameRun run = RunGame(folder, environment + " " + driver, true, wrapper);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup\n");
    }
}

TEST_F(ProgramTest, AQuitEventEndsTheGameFromTheMenuWithItsTraceAndStatusZero)
{
    AddFont();
    const GameRun run = RunGame(folder, "SDL_VIDEODRIVER=dummy", true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup\n");
}

TEST_F(ProgramTest, TheTraceReachesAFileWhileTheGameRuns)
{
    // A launcher's log: standard output to a file, read while the game is still on its menu.
    AddFont();
    const std::string game = std::string("env SDL_VIDEODRIVER=dummy ") + TANGLEWAY_EMULATOR + " " + TANGLEWAY_EXE;
    const std::string command = "cd '" + folder + "' && { " + game + " >log.txt 2>stderr.txt & pid=$!; " +
                                QuitOnceStarted("$pid", "log.txt", "cp log.txt early.txt; kill -0 $pid && touch running;") +
                                "; }";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder + "/stderr.txt");
    EXPECT_EQ(ReadFile(folder + "/early.txt"), "CGameEngine Init\n");
    EXPECT_TRUE(std::ifstream(folder + "/running").good()) << "the game had ended before its first line was read";
    EXPECT_EQ(ReadFile(folder + "/log.txt"), "CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup\n");
}

TEST_F(ProgramTest, WithoutItsFontTheGameSaysSoAndRunsOn)
{
    const GameRun run = RunGame(folder, "SDL_VIDEODRIVER=dummy", true);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string missing = "Unable to load font: ./fonts/visitor2.ttf ";
    EXPECT_EQ(run.out.rfind("CGameEngine Init\n" + missing, 0), 0u) << run.out;
    EXPECT_EQ(run.out.substr(run.out.find(" \n")), " \nCMenuState Cleanup\nCGameEngine Cleanup\n") << run.out;
}

TEST_F(ProgramTest, WithAnUnreadableFontFileTheGameSaysSoAndRunsOn)
{
    ASSERT_EQ(std::system(("mkdir '" + folder + "/fonts' && head -c 3000 /dev/urandom > '" + folder +
                           "/fonts/visitor2.ttf'").c_str()), 0);
    const GameRun run = RunGame(folder, "SDL_VIDEODRIVER=dummy", true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("CGameEngine Init\nUnable to load font: ./fonts/visitor2.ttf ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("CGameEngine Cleanup\n"), std::string::npos) << run.out;
}

TEST_F(ProgramTest, AtItsEndTheGameFlushesItsTraceAndTheSameProcessBecomesTheHandheldsMenu)
{
    // The desktop build hands over as the GP2X's does (platform/posix/Handover.cpp). Here the
    // menu program is a stand-in, seen at /usr/gp2x/gp2xmenu only inside a private mount
    // namespace, where a folder holding it is laid over /usr.
    if (std::string(TANGLEWAY_EMULATOR) != "")
        GTEST_SKIP() << "the hand-over is tested on builds that run on this machine";
    const bool ci = std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
    if (geteuid() != 0)
        GTEST_SKIP() << "the hand-over test needs root, to lay the menu program over /usr in a mount namespace";
    if (std::system("command -v unshare >/dev/null") != 0) {
        if (ci)
            FAIL() << "unshare (util-linux) is missing: the hand-over test must run under CI";
        GTEST_SKIP() << "unshare (util-linux) is missing: the hand-over test cannot run";
    }
    AddFont();
    const std::string layer = folder + "/layer";
    ASSERT_EQ(std::system(("mkdir -p '" + layer + "/gp2x' && cp '" + TANGLEWAY_MENU_STAND_IN + "' '" + layer +
                           "/gp2x/gp2xmenu'").c_str()),
              0);

    // The game runs in the namespace (unshare and sh exec it, so it keeps their process id), is
    // ended by a quit event once its menu runs, and its end hands the process over.
    const std::string game = "unshare -m --propagation private sh -c "
                             "'mount -t overlay overlay -o \"lowerdir=$0:/usr\" /usr && exec \"$@\"' '" +
                             layer + "' env SDL_VIDEODRIVER=dummy TANGLEWAY_MENU_REPORT='" + folder +
                             "/report.txt' " + TANGLEWAY_EXE;
    const std::string command = "cd '" + folder + "' && { " + game + " >out.txt 2>stderr.txt & pid=$!; echo $pid >pid.txt; " +
                                QuitOnceStarted("$pid", "out.txt") + "; }";
    const int status = std::system(command.c_str());
    const std::string err = ReadFile(folder + "/stderr.txt");
    if (!ci && err.find("mount") != std::string::npos && ReadFile(folder + "/out.txt").empty())
        GTEST_SKIP() << "cannot lay a folder over /usr in a mount namespace (overlayfs): " << err;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err;

    // The whole trace, then the menu's own output.
    EXPECT_EQ(ReadFile(folder + "/out.txt"), "CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup\ngp2xmenu started\n");
    // The menu ran as the game's process, in /usr/gp2x, with its own path as its only argument.
    const std::string pid = ReadFile(folder + "/pid.txt");
    EXPECT_EQ(ReadFile(folder + "/report.txt"), "pid " + pid + "cwd /usr/gp2x\nargv /usr/gp2x/gp2xmenu\n");
    EXPECT_EQ(err, "");
}
