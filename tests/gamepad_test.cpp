// A gamepad as a player meets it: an SDL2 virtual pad whose raw numbering is its own, known to
// SDL's game-controller database, read by the real engine and screens through sdl12-compat.
#include "platform/Buttons.h"
#include "states/MenuState.h"
#include "states/PlayState.h"
#include "support/Fixtures.h"
#include "support/VirtualPad.h"

namespace {

VirtualPad pad;

class Gamepad : public EngineTest {
protected:
    // The pad must exist before the game's SDL starts, as a pad plugged in before the game does.
    static void SetUpTestSuite()
    {
        std::string error;
        attached = pad.Attach(&error);
        attachError = error;
    }

    void SetUp() override
    {
        ASSERT_TRUE(attached) << attachError;
        EngineTest::SetUp();
        ASSERT_EQ(SDL_NumJoysticks(), 1) << "the virtual pad is not joystick 0 of SDL 1.2";
        ASSERT_TRUE(SDL_JoystickOpened(0)) << "the engine did not open joystick 0: " << SDL_GetError();
        engine.SwitchState(CMenuState::Instance());
        CMenuState::Instance()->selection = 0;
    }

    // Sets a control through a callback, then runs one pass of the main loop.
    template <typename Set>
    void PassWith(Set set)
    {
        set();
        RunPass(&engine);
    }

    static bool attached;
    static std::string attachError;
};

bool Gamepad::attached = false;
std::string Gamepad::attachError;

CGameState* Top(const CGameEngine& engine)
{
    return engine.states.empty() ? nullptr : engine.states.back();
}

} // namespace

TEST_F(Gamepad, HatAndStickMoveTheMenuAndHeldIsHeld)
{
    CMenuState* menu = CMenuState::Instance();

    // The d-pad (a hat on this pad): one step per pass while held, none once let go.
    PassWith([] { pad.SetHat(VirtualPad::HatDown); });
    EXPECT_EQ(menu->selection, 1);
    PassWith([] { pad.SetHat(VirtualPad::HatCentred); });
    RunPass(&engine);
    EXPECT_EQ(menu->selection, 1);
    PassWith([] { pad.SetHat(VirtualPad::HatUp); });
    PassWith([] { pad.SetHat(VirtualPad::HatCentred); });
    EXPECT_EQ(menu->selection, 0);

    // The left stick: inside the dead zone nothing, pushed down it keeps stepping.
    PassWith([] { pad.SetAxis(VirtualPad::AxisY, 9000); });
    RunPass(&engine);
    EXPECT_EQ(menu->selection, 0);
    PassWith([] { pad.SetAxis(VirtualPad::AxisY, 30000); });
    RunPass(&engine);
    RunPass(&engine);
    EXPECT_EQ(menu->selection, 3);
    PassWith([] { pad.SetAxis(VirtualPad::AxisY, 0); });
    RunPass(&engine);
    EXPECT_EQ(menu->selection, 3);
}

TEST_F(Gamepad, FaceButtonsStartALevelAndBackAbandonsIt)
{
    for (const int face : {VirtualPad::RawSouth, VirtualPad::RawEast}) {
        SCOPED_TRACE(face == VirtualPad::RawSouth ? "south face button" : "east face button");
        ASSERT_EQ(Top(engine), CMenuState::Instance());
        PassWith([face] { pad.SetButton(face, true); });
        PassWith([face] { pad.SetButton(face, false); });
        EXPECT_EQ(Top(engine), CPlayState::Instance());
        EXPECT_EQ(engine.level, 0);

        // START does nothing on an unfinished maze; Back (SELECT) leaves it.
        PassWith([] { pad.SetButton(VirtualPad::RawStart, true); });
        PassWith([] { pad.SetButton(VirtualPad::RawStart, false); });
        EXPECT_EQ(Top(engine), CPlayState::Instance());
        PassWith([] { pad.SetButton(VirtualPad::RawBack, true); });
        PassWith([] { pad.SetButton(VirtualPad::RawBack, false); });
        EXPECT_EQ(Top(engine), CMenuState::Instance());
    }
}

TEST_F(Gamepad, AHeldDirectionWalksUntilReleased)
{
    PassWith([] { pad.SetButton(VirtualPad::RawSouth, true); });
    PassWith([] { pad.SetButton(VirtualPad::RawSouth, false); });
    ASSERT_EQ(Top(engine), CPlayState::Instance());
    CMaze& maze = CPlayState::Instance()->maze;
    ASSERT_EQ(maze.playerRow, 1);
    ASSERT_EQ(maze.playerCol, 1);

    // Room (1, 1) opens to the right or downwards: the stick right, else the d-pad down.
    PassWith([] { pad.SetAxis(VirtualPad::AxisX, 32767); });
    RunPass(&engine);
    PassWith([] { pad.SetAxis(VirtualPad::AxisX, 0); });
    if (maze.playerCol == 1) {
        PassWith([] { pad.SetHat(VirtualPad::HatDown); });
        RunPass(&engine);
        PassWith([] { pad.SetHat(VirtualPad::HatCentred); });
        EXPECT_EQ(maze.playerRow, 3) << "two squares down while held";
    } else {
        EXPECT_EQ(maze.playerCol, 3) << "two squares right while held";
    }
    const int row = maze.playerRow;
    const int col = maze.playerCol;
    RunPass(&engine);
    RunPass(&engine);
    EXPECT_EQ(maze.playerRow, row);
    EXPECT_EQ(maze.playerCol, col);

    PassWith([] { pad.SetButton(VirtualPad::RawBack, true); });
    PassWith([] { pad.SetButton(VirtualPad::RawBack, false); });
    EXPECT_EQ(Top(engine), CMenuState::Instance());
}

// sdl12-compat makes its list of pads when SDL starts; SDL 1.2 has no word for a pad that comes later.
TEST_F(Gamepad, APadPluggedInLaterIsNotSeenUntilTheNextStart)
{
    std::string error;
    ASSERT_TRUE(pad.AttachAnother(&error)) << error;
    for (int pass = 0; pass < 3; ++pass)
        RunPass(&engine);
    EXPECT_EQ(SDL_NumJoysticks(), 1);
}
