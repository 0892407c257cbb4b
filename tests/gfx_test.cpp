// The frame timer, frame pacing, and text and image drawing.
#include "gfx/ImageRenderer.h"
#include "gfx/TextRenderer.h"
#include "gfx/Timer.h"
#include "support/Fixtures.h"
#include "support/TestClock.h"

#include <climits>
#include <cstdio>
#include <string>

// Drives CTimer and WaitOutFrame from a clock the tests set by hand, so that readings and delays
// can be compared to the millisecond, then draws text and images on a surface in memory and judges
// the result by its pixels. The clock is shared, so each timer test sets it before it starts its
// timer. The drawing tests begin with a black surface made by their fixture, and a test that draws
// more than once blackens it again wherever old pixels would spoil the next check. Fonts and extra
// surfaces belong to the test that made them.
TEST(Timer, StatesAndReadingsFollowStartStopPauseAndUnpause)
{
    // Not zero, so that the start time kept after Stop can be told from a field that was cleared.
    testclock::SetTicks(1000);
    CTimer timer;
    EXPECT_EQ(timer.GetTicks(), 0);
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_FALSE(timer.IsPaused());

    timer.Pause(); // stopped: nothing to pause
    timer.Unpause();
    EXPECT_FALSE(timer.IsPaused());
    EXPECT_FALSE(timer.IsStarted());

    timer.Start();
    testclock::AdvanceTicks(40);
    EXPECT_TRUE(timer.IsStarted());
    EXPECT_EQ(timer.GetTicks(), 40);
    timer.Unpause(); // running: nothing to unpause
    EXPECT_EQ(timer.GetTicks(), 40);

    timer.Pause();
    testclock::AdvanceTicks(500);
    EXPECT_TRUE(timer.IsPaused());
    EXPECT_EQ(timer.GetTicks(), 40);
    timer.Pause(); // a second pause keeps the first frozen value
    testclock::AdvanceTicks(5);
    EXPECT_EQ(timer.GetTicks(), 40);

    // The clock stands at 1545 here. Ten ticks later the timer reads 40 + 10 = 50, not the 555
    // that have passed since Start.
    timer.Unpause(); // the paused interval is not counted
    testclock::AdvanceTicks(10);
    EXPECT_FALSE(timer.IsPaused());
    EXPECT_EQ(timer.GetTicks(), 50);
    EXPECT_EQ(timer.pausedTicks, 0u);

    timer.Stop();
    EXPECT_EQ(timer.GetTicks(), 0);
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_NE(timer.startTicks, 0u); // the fields keep their values; the reading does not

    // This pause meets a stopped timer and changes nothing; the one after Start is real, and the
    // last Start must clear it.
    timer.Pause();
    timer.Start(); // restart from a paused timer measures from zero again
    timer.Pause();
    timer.Start();
    EXPECT_FALSE(timer.IsPaused());
    EXPECT_EQ(timer.GetTicks(), 0);
}

TEST(Timer, ElapsedTimeSurvivesTheWrapOfTheTickCounter)
{
    // Sixteen ticks before the wrap. Unsigned subtraction still gives the elapsed time: 0x20 -
    // 0xFFFFFFF0 is 0x30.
    testclock::SetTicks(0xFFFFFFF0u);
    CTimer timer;
    timer.Start();
    testclock::AdvanceTicks(0x30); // the counter wraps to 0x20
    EXPECT_EQ(timer.GetTicks(), 0x30);
    timer.Pause();
    // Resuming on the last tick before the wrap puts the two ticks that follow across it: 0x30
    // already counted and 2 more make 0x32.
    testclock::SetTicks(0xFFFFFFFFu);
    timer.Unpause();
    testclock::AdvanceTicks(2);
    EXPECT_EQ(timer.GetTicks(), 0x32);
}

TEST(Timer, AFrameWaitsOutWhatIsLeftOfItsLengthReadingTheTimerOnce)
{
    struct Case {
        int work, length;
        int delays;
        Uint32 delay;
    };
    // The wait is the length less the work, 125 - 10 = 115 for instance, and a frame that is used
    // up makes no delay call at all. With INT_MIN, a plain length minus work would overflow an
    // int.
    const Case cases[] = {
        {0, 55, 1, 55}, {54, 55, 1, 1}, {55, 55, 0, 0}, {300, 55, 0, 0},
        {10, 125, 1, 115}, {124, 125, 1, 1}, {125, 125, 0, 0},
        // The tick counter stepped back (a clock step, a suspend): one frame's wait, no more.
        {-1, 55, 1, 55}, {-3600000, 55, 1, 55}, {INT_MIN, 125, 1, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.work << " ms of work in a " << c.length << " ms frame");
        testclock::SetTicks(5000);
        testclock::ResetDelays();
        CTimer timer;
        timer.Start();
        // A negative count becomes a large unsigned step that wraps the clock backwards: -1 takes
        // it from 5000 to 4999.
        testclock::AdvanceTicks(static_cast<Uint32>(c.work));
        testclock::SetTicksPerReading(7); // any second reading would see a later time
        WaitOutFrame(timer, c.length);
        // Switched off again, or the clock would go on moving with each reading in later cases and
        // tests.
        testclock::SetTicksPerReading(0);
        EXPECT_EQ(testclock::DelayCalls(), c.delays);
        EXPECT_EQ(testclock::LastDelay(), c.delay);
    }
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        surface = NewRgbSurface();
        SDL_FillRect(surface, nullptr, 0);
    }
    void TearDown() override { SDL_FreeSurface(surface); }

    // Pixels of the surface that are no longer black, inside a rectangle.
    int Lit(int x, int y, int w, int h)
    {
        // Each comparison adds 1 for a pixel that is not black. The right and bottom edges are
        // exclusive: a height of 99 from row 0 ends at row 98.
        int lit = 0;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                lit += PixelAt(surface, col, row) != "0,0,0";
        return lit;
    }

    // Null until SetUp has made it: TearDown runs even when an assertion stops SetUp early, and
    // SDL_FreeSurface accepts null.
    SDL_Surface* surface = nullptr;
    CTextRenderer text;
};

TEST_F(TextTest, LoadFontReportsAFontItCannotOpenAndReturnsNull)
{
    // Two ways to fail: a path with no file, and a file that opens but holds no font.
    const char* notAFont = "not-a-font.ttf";
    std::FILE* file = std::fopen(notAFont, "w");
    ASSERT_NE(file, nullptr);
    std::fputs("this is no TrueType font\n", file);
    std::fclose(file);

    for (const char* path : {"./fonts/missing.ttf", notAFont}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStdout();
        EXPECT_EQ(CTextRenderer::LoadFont(path, 12), nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string start = std::string("Unable to load font: ") + path + " ";
        EXPECT_EQ(out.compare(0, start.size(), start), 0) << out;
        // The 2 stands for the closing space and newline, so anything longer must contain error
        // text between them.
        EXPECT_GT(out.size(), start.size() + 2) << "the library's error text is missing: " << out;
        EXPECT_EQ(out.substr(out.size() - 2), " \n");
        // The first newline is also the last character, so the whole report is one line.
        EXPECT_EQ(out.find('\n'), out.size() - 1);
    }
    std::remove(notAFont);
}

TEST_F(TextTest, TextIsDrawnAtItsPositionAndClippedAtTheEdges)
{
    TTF_Font* font = CTextRenderer::LoadFont(GameFontPath, GameFontSize);
    ASSERT_NE(font, nullptr);

    text.DrawText(surface, "TANGLEWAY", font, 255, 255, 255, 100, 100);
    EXPECT_GT(Lit(100, 100, 80, 16), 0);
    EXPECT_EQ(Lit(0, 0, 320, 99), 0);
    EXPECT_EQ(Lit(0, 0, 99, 240), 0);

    SDL_FillRect(surface, nullptr, 0);
    // The first text starts left of and above the surface, the second runs past its right and
    // bottom edges; in both, the part that lies inside must still appear.
    text.DrawText(surface, "EDGE", font, 255, 215, 0, -6, -4);
    text.DrawText(surface, "EDGE", font, 255, 215, 0, 310, 232);
    EXPECT_GT(Lit(0, 0, 20, 12), 0);
    EXPECT_GT(Lit(310, 232, 10, 8), 0);

    SDL_FillRect(surface, nullptr, 0);
    // The one int whose negation does not fit in an int, so the digits cannot come from simply
    // changing the sign.
    text.DrawNumber(surface, INT_MIN, font, 255, 255, 255, 10, 10);
    EXPECT_GT(Lit(10, 10, 120, 16), 0);

    SDL_Surface* solid = text.RenderSolid("B", font, 255, 0, 0);
    ASSERT_NE(solid, nullptr);
    EXPECT_GT(solid->w, 0);
    SDL_FreeSurface(solid);
    TTF_CloseFont(font);
}

TEST_F(TextTest, NoFontOrNoTextDrawsNothing)
{
    text.DrawText(surface, "TANGLEWAY", nullptr, 255, 255, 255, 100, 100);
    text.DrawNumber(surface, 42, nullptr, 255, 255, 255, 100, 100);
    EXPECT_EQ(text.RenderSolid("TANGLEWAY", nullptr, 255, 255, 255), nullptr);

    TTF_Font* font = CTextRenderer::LoadFont(GameFontPath, GameFontSize);
    ASSERT_NE(font, nullptr);
    text.DrawText(surface, "", font, 255, 255, 255, 100, 100);
    TTF_CloseFont(font);
    // One count over the whole surface judges all the draws above, as nothing was cleared between
    // them.
    EXPECT_EQ(Lit(0, 0, 320, 240), 0);
}

TEST_F(TextTest, ImagesLoadBlitAndKeyOnlyRealSurfaces)
{
    // Unlike a font, an image that cannot be loaded is reported by the null result alone, with
    // nothing printed.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CImageRenderer::LoadImage("no/such/image.png"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_FALSE(CImageRenderer::Blit(surface, nullptr, 0, 0));
    EXPECT_FALSE(CImageRenderer::Blit(nullptr, surface, 0, 0));
    EXPECT_FALSE(CImageRenderer::SetColorKey(nullptr, 255, 0, 255));

    // Four pixels wide, so at x = 20 it covers columns 20 to 23 and column 24 is the first that
    // must stay black.
    SDL_Surface* tile = NewRgbSurface(4, 4);
    SDL_FillRect(tile, nullptr, SDL_MapRGB(tile->format, 255, 215, 0));
    EXPECT_TRUE(CImageRenderer::Blit(surface, tile, 20, 30));
    EXPECT_EQ(PixelAt(surface, 20, 30), "255,215,0");
    EXPECT_EQ(PixelAt(surface, 24, 30), "0,0,0");

    EXPECT_TRUE(CImageRenderer::SetColorKey(tile, 255, 215, 0));
    EXPECT_TRUE(tile->flags & SDL_SRCCOLORKEY);
    // The earlier blit left the tile's colour here; without this fill the keyed blit could not be
    // seen to draw nothing.
    SDL_FillRect(surface, nullptr, 0);
    CImageRenderer::Blit(surface, tile, 20, 30); // all of it is the key colour
    EXPECT_EQ(PixelAt(surface, 21, 31), "0,0,0");
    SDL_FreeSurface(tile);
}
