// What reaches the window on sdl12-compat: a frame is presented when it differs from the one the
// window shows, or when the window may have lost that one, and not otherwise; a back end that
// never reports a lost window (the dummy driver, as a handheld's KMSDRM) gets the frame again
// each second. The picture is the screen at the largest whole factor the window holds, centred on
// black. Seen in SDL2's own window surface (the dummy driver's software renderer presents into
// it): a test paints it a colour of its own, and a present paints over all of it.
#include "platform/Buttons.h"
#include "states/MenuState.h"
#include "support/Fixtures.h"
#include "support/Sdl2Window.h"

#include <algorithm>
#include <functional>

namespace {

class Presenting : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure())
            return;
        FindWindow();
        engine.SwitchState(CMenuState::Instance());
        CMenuState::Instance()->selection = 0;
    }

    void FindWindow()
    {
        std::string error;
        ASSERT_TRUE(window.Find(&error)) << error;
    }

    // Runs one pass of the main loop over a marked window: true when its frame was presented
    // (no mark left, and the window shows the screen), false when nothing reached the window.
    // Anything between fails.
    bool PassPresents()
    {
        window.Mark();
        RunPass(&engine);
        const long marked = window.MarkedPixels();
        if (marked != 0) {
            EXPECT_EQ(marked, static_cast<long>(window.Width()) * window.Height()) << "a part of the window was painted";
            return false;
        }
        EXPECT_TRUE(WindowShowsScreen());
        return true;
    }

    // Whether the window shows the screen at the largest whole factor that fits it, centred, with
    // black round it: every window pixel is checked, so each game pixel must be a uniform block.
    bool WindowShowsScreen()
    {
        const int width = engine.screen->w;
        const int height = engine.screen->h;
        const int factor = std::max(1, std::min(window.Width() / width, window.Height() / height));
        const int left = (window.Width() - width * factor) / 2;
        const int top = (window.Height() - height * factor) / 2;
        for (int windowY = 0; windowY < window.Height(); ++windowY) {
            for (int windowX = 0; windowX < window.Width(); ++windowX) {
                const int x = windowX - left;
                const int y = windowY - top;
                Uint32 expected = 0;
                if (x >= 0 && y >= 0 && x < width * factor && y < height * factor) {
                    const Uint32 pixel = static_cast<const Uint32*>(engine.screen->pixels)[y / factor * engine.screen->pitch / 4 + x / factor];
                    Uint8 r, g, b;
                    SDL_GetRGB(pixel, engine.screen->format, &r, &g, &b);
                    expected = static_cast<Uint32>(r) << 16 | g << 8 | b;
                }
                if (window.Rgb(windowX, windowY) != expected) {
                    ADD_FAILURE() << "the " << window.Width() << " x " << window.Height() << " window's pixel (" << windowX
                                  << ", " << windowY << ") is not the screen at " << factor << "x from (" << left << ", "
                                  << top << ") on black";
                    return false;
                }
            }
        }
        return true;
    }

    Sdl2Window window;
};

void PressF11()
{
    PushKey(SDL_KEYDOWN, SDLK_F11);
    PushKey(SDL_KEYUP, SDLK_F11);
}

} // namespace

TEST_F(Presenting, OnlyFramesThatChangeReachTheWindow)
{
    ASSERT_EQ(engine.screen, SDL_GetVideoSurface());
    ASSERT_EQ(window.Width(), 320) << "the tests ask sdl12-compat for a window of the screen's size";
    EXPECT_TRUE(PassPresents()) << "the first frame";
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_FALSE(PassPresents()) << "idle pass " << pass;

    // Down held moves the highlight one entry a pass: every step is shown.
    PushButton(SDL_JOYBUTTONDOWN, ButtonDown);
    for (int entry = 1; entry <= 7; ++entry) {
        EXPECT_TRUE(PassPresents()) << "the highlight on entry " << entry;
        EXPECT_EQ(CMenuState::Instance()->selection, entry);
    }
    PushButton(SDL_JOYBUTTONUP, ButtonDown);
    EXPECT_FALSE(PassPresents()) << "Down let go, the highlight at rest on EXIT";

    // One tap down wraps round to FACILE; B starts it, and its screen too stays put when idle.
    PushButton(SDL_JOYBUTTONDOWN, ButtonDown);
    PushButton(SDL_JOYBUTTONUP, ButtonDown);
    EXPECT_TRUE(PassPresents()) << "the highlight back on FACILE";
    EXPECT_FALSE(PassPresents()) << "Down let go on FACILE";
    ASSERT_EQ(CMenuState::Instance()->selection, 0);
    PushButton(SDL_JOYBUTTONDOWN, ButtonB);
    EXPECT_TRUE(PassPresents()) << "FACILE's first frame";
    EXPECT_FALSE(PassPresents()) << "FACILE with nothing pressed";
}

TEST_F(Presenting, EverythingThatMayLoseTheWindowPresentsTheNextFrame)
{
    struct Case {
        const char* what;
        std::function<void()> happen;
        int widthAfter; // the window's width once it happened, 0 where it need not change
    };
    const Case cases[] = {
        {"an expose", [&] { window.Send(Sdl2Window::Exposed); }, 0},
        {"the window shown", [&] { window.Send(Sdl2Window::Shown); }, 0},
        {"the window restored", [&] { window.Send(Sdl2Window::Restored); }, 0},
        {"the window maximised", [&] { window.Send(Sdl2Window::Maximized); }, 0},
        {"the focus regained", [&] { window.Send(Sdl2Window::FocusGained); }, 0},
        {"a move to a display of another scale", [&] { window.Send(Sdl2Window::DisplayChanged); }, 0},
        {"the renderer's textures lost", [&] { window.Send(Sdl2Window::RenderTargetsReset); }, 0},
        {"the renderer's device lost", [&] { window.Send(Sdl2Window::RenderDeviceReset); }, 0},
        {"a resize to 640 x 480", [&] { window.Resize(640, 480); }, 640},
        // Whatever the window's size, the screen shows at a whole factor: 2x here, in the middle.
        {"a resize to 1000 x 700", [&] { window.Resize(1000, 700); }, 1000},
        {"a resize back to 320 x 240", [&] { window.Resize(320, 240); }, 320},
        // The dummy driver's display is 1024 x 768, which holds the screen 3 times (3.2 by its
        // ratio); leaving fullscreen, its window keeps that size.
        {"F11 to fullscreen", PressF11, 1024},
        {"F11 back to the window", PressF11, 0},
    };

    EXPECT_TRUE(PassPresents()) << "the first frame";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(PassPresents()) << "an idle pass before";
        c.happen();
        EXPECT_TRUE(PassPresents()) << "the pass after";
        if (c.widthAfter != 0) {
            EXPECT_EQ(window.Width(), c.widthAfter) << "the window did not change as it should";
        }
        EXPECT_FALSE(PassPresents()) << "the pass after that";
    }
}

TEST_F(Presenting, ANewStartPresentsItsFirstFrameThoughTheWindowShowsIt)
{
    EXPECT_TRUE(PassPresents()) << "the first frame";
    EXPECT_FALSE(PassPresents()) << "an idle pass";

    // The same game started again: the same menu, the same pixels, on a window set up anew.
    engine.Init("TANGLEWAY", 320, 240, 0, false);
    ASSERT_TRUE(engine.running);
    FindWindow();
    EXPECT_TRUE(PassPresents()) << "the first frame of the new start";
    EXPECT_FALSE(PassPresents()) << "an idle pass of the new start";
}

TEST_F(Presenting, AnIdleFrameIsPresentedAgainEachSecondWhereTheBackEndReportsNoLoss)
{
    // The dummy driver, like KMSDRM, sends no window event when what the window showed is gone.
    EXPECT_TRUE(PassPresents()) << "the first frame";
    for (int second = 1; second <= 3; ++second) {
        // The menu's passes are 125 ms: the eighth after a present is a second later.
        for (int pass = 1; pass < 8; ++pass)
            EXPECT_FALSE(PassPresents()) << "second " << second << ", idle pass " << pass;
        EXPECT_TRUE(PassPresents()) << "a second after the last present, second " << second;
    }
}
