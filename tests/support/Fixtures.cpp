/*
 * Drives a real engine without a player: events go into SDL's queue, RunPass takes the engine
 * through input, update and drawing, and PixelAt reads back the result. EngineTest opens the
 * engine before a test and empties its state stack afterwards. ScreenTest swaps the engine's
 * screen for a surface of known format and swaps it back at the end.
 */
#include "support/Fixtures.h"

#include "gfx/TextRenderer.h"

#include <cstdio>

void PushButton(Uint8 type, Uint8 button)
{
    SDL_Event event{};
    event.jbutton.type = type;
    event.jbutton.which = 0;
    event.jbutton.button = button;
    event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

void PushKey(Uint8 type, SDLKey key)
{
    SDL_Event event{};
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

void PushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

void DrainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

void RunPass(CGameEngine* engine)
{
    engine->PollInput();
    engine->Update();
    engine->Draw();
}

// The caller owns the surface and frees it. A failure is reported with EXPECT because ASSERT needs
// a function returning void, so the caller can still receive null.
SDL_Surface* NewRgbSurface(int width, int height)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    EXPECT_NE(surface, nullptr) << "SDL_CreateRGBSurface: " << SDL_GetError();
    return surface;
}

std::string PixelAt(SDL_Surface* surface, int x, int y)
{
    // The pitch is in bytes, and a quarter of it is the row's length in pixels: with a pitch of
    // 1280, pixel (5, 2) is at 2 * 320 + 5 = 645.
    const Uint32 pixel = static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

void EngineTest::SetUp()
{
    engine.Init("TANGLEWAY", 320, 240, 0, false);
    ASSERT_TRUE(engine.running) << "the engine could not open the dummy video driver";
    std::fflush(stdout);
    DrainEvents();
}

void EngineTest::TearDown()
{
    // Leave no state behind for the next test; the hand-over is not wanted here.
    while (!engine.states.empty())
        engine.PopState();
    DrainEvents();
    std::fflush(stdout);
}

void ScreenTest::SetUp()
{
    EngineTest::SetUp();
    // A fatal failure in the base SetUp only returns from that call, so it is checked here before
    // the engine is used.
    if (HasFatalFailure())
        return;
    videoSurface = engine.screen;
    engine.screen = NewRgbSurface();
    font = CTextRenderer::LoadFont(GameFontPath, GameFontSize);
    ASSERT_NE(font, nullptr) << "tests run where the build placed fonts/visitor2.ttf";
    testing::internal::CaptureStdout();
    capturing = true;
}

// Undoes only as much as SetUp reached, judging by capturing, font and videoSurface. The states
// are popped first, while output is still captured and the replacement screen and the font still
// exist.
void ScreenTest::TearDown()
{
    EngineTest::TearDown();
    if (capturing)
        testing::internal::GetCapturedStdout();
    if (font != nullptr)
        TTF_CloseFont(font);
    if (videoSurface != nullptr) {
        SDL_FreeSurface(engine.screen);
        engine.screen = videoSurface;
    }
}

// The expected texts are drawn with the game's own renderer, so this checks wording, colour and
// place, not the shape of the letters. Each differing pixel is counted, but only the first is
// described.
void ScreenTest::ExpectOnlyTexts(int top, int bottom, std::initializer_list<Text> texts)
{
    SDL_Surface* reference = NewRgbSurface();
    SDL_FillRect(reference, nullptr, 0);
    CTextRenderer renderer;
    for (const Text& t : texts)
        renderer.DrawText(reference, t.text, font, t.r, t.g, t.b, t.x, t.y);

    int differing = 0;
    std::string first;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 320; ++x)
            if (PixelAt(engine.screen, x, y) != PixelAt(reference, x, y)) {
                if (differing++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + PixelAt(engine.screen, x, y) +
                            " instead of " + PixelAt(reference, x, y);
            }
    EXPECT_EQ(differing, 0) << "first difference at " << first;
    SDL_FreeSurface(reference);
}
