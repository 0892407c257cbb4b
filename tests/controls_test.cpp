// The desktop keyboard standing in for the handheld's buttons.
#include "platform/Platform.h"
#include "platform/desktop/Keyboard.h"
#include "support/Fixtures.h"

namespace {

struct KeyCase {
    SDLKey key;
    int button;
};

const KeyCase keyTable[] = {
    {SDLK_UP, ButtonUp},         {SDLK_LEFT, ButtonLeft},       {SDLK_DOWN, ButtonDown},
    {SDLK_RIGHT, ButtonRight},   {SDLK_z, ButtonB},             {SDLK_b, ButtonB},
    {SDLK_SPACE, ButtonB},       {SDLK_RETURN, ButtonStart},    {SDLK_KP_ENTER, ButtonStart},
    {SDLK_ESCAPE, ButtonSelect}, {SDLK_BACKSPACE, ButtonSelect}, {SDLK_RSHIFT, ButtonSelect},
};

} // namespace

TEST(Controls, ButtonNumbersAreThoseOfTheHandheld)
{
    EXPECT_EQ(ButtonUp, 0);
    EXPECT_EQ(ButtonLeft, 2);
    EXPECT_EQ(ButtonDown, 4);
    EXPECT_EQ(ButtonRight, 6);
    EXPECT_EQ(ButtonStart, 8);
    EXPECT_EQ(ButtonSelect, 9);
    EXPECT_EQ(ButtonB, 13);
}

TEST(Controls, EachMappedKeyBecomesItsButtonPressedAndReleased)
{
    for (const KeyCase& c : keyTable) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        EXPECT_EQ(ButtonForKey(c.key), c.button);
        for (const Uint8 kind : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.key.type = kind;
            event.key.keysym.sym = c.key;
            TranslateKeyEvent(&event);
            EXPECT_EQ(event.type, kind == SDL_KEYDOWN ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP);
            EXPECT_EQ(event.jbutton.button, c.button);
            EXPECT_EQ(event.jbutton.which, 0);
            EXPECT_EQ(event.jbutton.state, kind == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED);
        }
    }
}

TEST(Controls, OtherKeysAndOtherEventsPassThroughUnchanged)
{
    for (const SDLKey key : {SDLK_a, SDLK_LSHIFT, SDLK_TAB, SDLK_KP8, SDLK_F1}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        EXPECT_EQ(ButtonForKey(key), -1);
        SDL_Event event{};
        event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        TranslateKeyEvent(&event);
        EXPECT_EQ(event.type, SDL_KEYDOWN);
        EXPECT_EQ(event.key.keysym.sym, key);
    }

    // A real joystick button, even one from another joystick, keeps its number and source.
    SDL_Event joystick{};
    joystick.jbutton.type = SDL_JOYBUTTONDOWN;
    joystick.jbutton.which = 1;
    joystick.jbutton.button = 17;
    TranslateKeyEvent(&joystick);
    EXPECT_EQ(joystick.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(joystick.jbutton.which, 1);
    EXPECT_EQ(joystick.jbutton.button, 17);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    TranslateKeyEvent(&quit);
    EXPECT_EQ(quit.type, SDL_QUIT);
}

TEST_F(EngineTest, PollingTakesOneQueuedEventAtATimeAndTranslatesKeys)
{
    PushKey(SDL_KEYDOWN, SDLK_RIGHT);
    PushKey(SDL_KEYUP, SDLK_RIGHT);
    PushButton(SDL_JOYBUTTONDOWN, ButtonSelect);
    PushKey(SDL_KEYDOWN, SDLK_q);

    SDL_Event event;
    ASSERT_TRUE(PollControlEvent(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(event.jbutton.button, ButtonRight);
    ASSERT_TRUE(PollControlEvent(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONUP);
    EXPECT_EQ(event.jbutton.button, ButtonRight);
    ASSERT_TRUE(PollControlEvent(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(event.jbutton.button, ButtonSelect);
    ASSERT_TRUE(PollControlEvent(&event));
    EXPECT_EQ(event.type, SDL_KEYDOWN);
    EXPECT_FALSE(PollControlEvent(&event));
}
