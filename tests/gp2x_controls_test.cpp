// On the GP2X every event reaches the screens as SDL reported it: joystick 0 already has
// the game's button numbers, and a key is only a key.
#include "platform/Buttons.h"
#include "platform/Platform.h"
#include "states/MenuState.h"
#include "support/Fixtures.h"

using HandheldControls = EngineTest;

TEST_F(HandheldControls, KeysStayKeysAndButtonsStayButtons)
{
    PushKey(SDL_KEYDOWN, SDLK_UP);
    PushButton(SDL_JOYBUTTONDOWN, ButtonB);
    PushButton(SDL_JOYBUTTONUP, ButtonSelect);

    SDL_Event event;
    ASSERT_EQ(PollControlEvent(&event), 1);
    EXPECT_EQ(event.type, SDL_KEYDOWN);
    EXPECT_EQ(event.key.keysym.sym, SDLK_UP);
    ASSERT_EQ(PollControlEvent(&event), 1);
    EXPECT_EQ(event.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(event.jbutton.button, ButtonB);
    ASSERT_EQ(PollControlEvent(&event), 1);
    EXPECT_EQ(event.type, SDL_JOYBUTTONUP);
    EXPECT_EQ(event.jbutton.button, ButtonSelect);
    EXPECT_EQ(PollControlEvent(&event), 0);
}

TEST_F(HandheldControls, AKeyMovesNothingOnTheMenu)
{
    engine.SwitchState(CMenuState::Instance());
    PushKey(SDL_KEYDOWN, SDLK_DOWN);
    RunPass(&engine);
    EXPECT_EQ(CMenuState::Instance()->selection, 0);
    PushButton(SDL_JOYBUTTONDOWN, ButtonDown);
    RunPass(&engine);
    EXPECT_EQ(CMenuState::Instance()->selection, 1);
}
