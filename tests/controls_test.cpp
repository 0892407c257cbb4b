// The desktop keyboard and pads standing in for the handheld's buttons, the window's scale, and
// which video drivers mean there is no display.
#include "platform/Platform.h"
#include "platform/desktop/Display.h"
#include "platform/desktop/Gamepad.h"
#include "platform/shared/Keyboard.h"
#include "platform/desktop/Window.h"
#include "support/Fixtures.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks how desktop keys and pads turn into the handheld's button events, along with some choices
// about the display. Part of the tests hand a zeroed SDL_Event straight to a translator and look
// at what comes back. Those that push events into SDL's queue drain it through PollControlEvent,
// so filtering, translation and order are tested together, and they end with a poll that must find
// nothing. The others feed tables of sizes, driver names or pad numbers to functions that return a
// plain answer, or read environment variables after the set-up calls.
struct KeyCase {
    SDLKey key;
    int button;
};

// Several keys may share one button: Z, B and Space all give ButtonB. Right Shift is mapped and
// Left Shift is not, which the pass-through test checks from the other side.
const KeyCase keyTable[] = {
    {SDLK_UP, ButtonUp},         {SDLK_LEFT, ButtonLeft},       {SDLK_DOWN, ButtonDown},
    {SDLK_RIGHT, ButtonRight},   {SDLK_z, ButtonB},             {SDLK_b, ButtonB},
    {SDLK_SPACE, ButtonB},       {SDLK_RETURN, ButtonStart},    {SDLK_KP_ENTER, ButtonStart},
    {SDLK_ESCAPE, ButtonSelect}, {SDLK_BACKSPACE, ButtonSelect}, {SDLK_RSHIFT, ButtonSelect},
};

} // namespace

TEST(Controls, ButtonNumbersAreThoseOfTheHandheld)
{
    // Joystick events that need no translation keep their number, so these constants have to equal
    // the numbers that arrive. Renumbering one would break input without any compile error.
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
            // SDL_Event is a union whose members all begin with the type byte, so setting it
            // through key also sets the event.type that is read later.
            event.key.type = kind;
            event.key.keysym.sym = c.key;
            EXPECT_TRUE(TranslateKeyEvent(&event));
            // The translation is done in place, so the key fields must not be read after the call.
            // SDLK_UP with SDL_KEYDOWN, for example, becomes SDL_JOYBUTTONDOWN with button 0,
            // joystick 0 and state SDL_PRESSED.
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
        // No button is -1 and not 0, because 0 is ButtonUp. Callers have to test for a negative
        // number.
        EXPECT_EQ(ButtonForKey(key), -1);
        SDL_Event event{};
        event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        // False means nothing was translated, and the event must then still be the key it was, so
        // that whoever holds it can go on reading it as one.
        EXPECT_FALSE(TranslateKeyEvent(&event));
        EXPECT_EQ(event.type, SDL_KEYDOWN);
        EXPECT_EQ(event.key.keysym.sym, key);
    }

    // A real joystick button, even one from another joystick, keeps its number and source.
    SDL_Event joystick{};
    // Translated keys give joystick 0 and buttons up to 13. Joystick 1 with button 17 lies outside
    // both, so any rewriting of the event would show.
    joystick.jbutton.type = SDL_JOYBUTTONDOWN;
    joystick.jbutton.which = 1;
    joystick.jbutton.button = 17;
    EXPECT_FALSE(TranslateKeyEvent(&joystick));
    EXPECT_EQ(joystick.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(joystick.jbutton.which, 1);
    EXPECT_EQ(joystick.jbutton.button, 17);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(TranslateKeyEvent(&quit));
    EXPECT_EQ(quit.type, SDL_QUIT);
}

TEST_F(EngineTest, OnlyControlsReachTheScreensOneAtATime)
{
    // Everything the game never acts on, queued between the controls: it is taken and dropped.
    const auto pushOthers = [] {
        SDL_Event motion{};
        motion.motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 100;
        SDL_Event click{};
        click.button.type = SDL_MOUSEBUTTONDOWN;
        click.button.button = SDL_BUTTON_LEFT;
        SDL_Event active{};
        active.active.type = SDL_ACTIVEEVENT;
        active.active.gain = 1;
        SDL_Event expose{};
        expose.type = SDL_VIDEOEXPOSE;
        SDL_Event resize{};
        resize.resize.type = SDL_VIDEORESIZE;
        resize.resize.w = 640;
        SDL_Event user{};
        user.user.type = SDL_USEREVENT;
        // SDL may refuse to queue the kinds it was told to ignore; those that are queued must not pass.
        for (SDL_Event* event : {&motion, &click, &active, &expose, &resize, &user})
            SDL_PushEvent(event);
        // Q and F1 are key events, a kind SDL has to keep queueing, yet they have no button. The
        // poll itself must drop them, both as presses and as releases.
        PushKey(SDL_KEYDOWN, SDLK_q);
        PushKey(SDL_KEYUP, SDLK_q);
        PushKey(SDL_KEYDOWN, SDLK_F1);
    };
    // The batch goes in before the first control, between controls and after the last, so the poll
    // must skip unwanted events at both ends of the queue as well as in the middle.
    pushOthers();
    PushKey(SDL_KEYDOWN, SDLK_RIGHT);
    pushOthers();
    PushKey(SDL_KEYUP, SDLK_RIGHT);
    PushButton(SDL_JOYBUTTONDOWN, ButtonSelect);
    pushOthers();
    PushQuit();
    pushOthers();

    struct Expected {
        Uint8 type;
        int button;
    };
    // The order is part of the check: the quit was pushed after the buttons and must not overtake
    // them. Its -1 marks an event without a button, for which jbutton holds nothing to compare.
    const Expected expected[] = {
        {SDL_JOYBUTTONDOWN, ButtonRight},
        {SDL_JOYBUTTONUP, ButtonRight},
        {SDL_JOYBUTTONDOWN, ButtonSelect},
        {SDL_QUIT, -1},
    };
    SDL_Event event;
    for (const Expected& e : expected) {
        // A false result would leave nothing meaningful in event, so the test stops here instead
        // of comparing it.
        ASSERT_TRUE(PollControlEvent(&event));
        EXPECT_EQ(event.type, e.type);
        if (e.button >= 0) {
            EXPECT_EQ(event.jbutton.button, e.button);
        }
    }
    EXPECT_FALSE(PollControlEvent(&event)) << "an event that is not a control reached the screens";
}

TEST_F(EngineTest, SdlQueuesNoMouseOrWindowEventsOnceTheVideoModeIsSet)
{
    // Real mouse and window events never enter SDL's queue of 128, where they would crowd out keys.
    for (const Uint8 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_ACTIVEEVENT, SDL_VIDEOEXPOSE,
                             SDL_VIDEORESIZE}) {
        // SDL_QUERY reads the current setting without changing it, so asking leaves the filter as
        // it was.
        EXPECT_EQ(SDL_EventState(type, SDL_QUERY), SDL_IGNORE) << "event type " << int(type);
    }
    // Axis motion stays enabled although the screens read buttons only, because a pad's stick
    // arrives as axis events and is turned into direction buttons.
    for (const Uint8 type : {SDL_KEYDOWN, SDL_KEYUP, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP, SDL_JOYAXISMOTION, SDL_QUIT})
        EXPECT_EQ(SDL_EventState(type, SDL_QUERY), SDL_ENABLE) << "event type " << int(type);
}

TEST(Controls, F11AndAltEnterAreTheFullscreenKeys)
{
    struct Case {
        SDLKey key;
        SDLMod mod;
        Uint8 type;
        bool fullscreen;
    };
    // Either Alt works with either Enter, while Ctrl does not, and F10 shows that Alt alone is not
    // enough. The release of F11 gives false, so pressing and letting go counts as one request and
    // not two.
    const Case cases[] = {
        {SDLK_F11, KMOD_NONE, SDL_KEYDOWN, true},
        {SDLK_RETURN, KMOD_LALT, SDL_KEYDOWN, true},
        {SDLK_RETURN, KMOD_RALT, SDL_KEYDOWN, true},
        {SDLK_KP_ENTER, KMOD_LALT, SDL_KEYDOWN, true},
        {SDLK_F11, KMOD_NONE, SDL_KEYUP, false},
        {SDLK_RETURN, KMOD_NONE, SDL_KEYDOWN, false},
        {SDLK_RETURN, KMOD_LCTRL, SDL_KEYDOWN, false},
        {SDLK_F10, KMOD_LALT, SDL_KEYDOWN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " mod " + std::to_string(c.mod));
        SDL_Event event{};
        event.key.type = c.type;
        event.key.keysym.sym = c.key;
        event.key.keysym.mod = c.mod;
        EXPECT_EQ(IsFullscreenKey(event.key), c.fullscreen);
    }
}

TEST_F(EngineTest, FullscreenKeysNeverReachTheScreens)
{
    SDL_Event f11{};
    f11.key.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    ASSERT_EQ(SDL_PushEvent(&f11), 0) << SDL_GetError();
    // SDL_PushEvent copied the first event into the queue, so f11 can serve as the pattern for the
    // second. The key type carries over, and just the symbol and modifier change.
    SDL_Event altEnter = f11;
    altEnter.key.keysym.sym = SDLK_RETURN;
    altEnter.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(SDL_PushEvent(&altEnter), 0) << SDL_GetError();
    PushKey(SDL_KEYDOWN, SDLK_RETURN);

    // Enter alone is still START; the two toggles are the window's.
    SDL_Event event;
    ASSERT_TRUE(PollControlEvent(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(event.jbutton.button, ButtonStart);
    // This last poll matters for Alt+Enter: had it leaked through as START, the checks above would
    // have passed on it, and the plain Enter would still be waiting here.
    EXPECT_FALSE(PollControlEvent(&event));
}

TEST(Window, ScaleIsTheLargestWholeFactorThatFitsWithItsFrameUpToThree)
{
    struct Case {
        int usableWidth, usableHeight, scale;
    };
    // The factor is the smaller of (width - 16) / 320 and (height - 40) / 240, rounded down and
    // held between 1 and 3. At 976x760 both come to exactly 3, and one pixel less in either
    // direction gives 2. At 1366x500 the width allows 4 but the height just 1, so the result is 1.
    const Case cases[] = {
        // Room is kept for the window's frame: 16 pixels across and 40 down.
        {1280, 1024, 3}, {1920, 1080, 3}, {3840, 2160, 3}, {976, 760, 3},  {975, 760, 2},
        {976, 759, 2},   {960, 720, 2},   {1366, 768, 3},  {1366, 738, 2}, {1024, 740, 2},
        {800, 600, 2},   {1366, 500, 1},  {656, 520, 2},   {640, 480, 1},  {320, 240, 1},
        {200, 100, 1},   {0, 0, 1},       {-5, 768, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.usableWidth) + "x" + std::to_string(c.usableHeight));
        // An area too small for even one whole picture, or with a zero or negative side, still
        // gives 1, so the result can be used as a multiplier without a check.
        EXPECT_EQ(WindowScaleFor(c.usableWidth, c.usableHeight, 320, 240), c.scale);
    }
}

TEST(Display, OnlyADriverThatShowsNothingChosenUnaskedMeansNoDisplay)
{
    struct DriverCase {
        const char* driver;
        const char* requested; // SDL_VIDEODRIVER, null when unset
        bool noDisplay;
    };
    // The answer is true when the driver shows nothing and the request does not name it. Names
    // count whole between commas and without regard to case: "x11,offscreen2" does not name
    // offscreen, while "offscreen," does, and "DUMMY" names dummy.
    const DriverCase cases[] = {
        {"offscreen", nullptr, true}, // SDL2 without X11, Wayland or DRM
        {"caca", nullptr, true},      // the classic library in a text terminal
        {"aalib", nullptr, true},
        {"dummy", "", true},          // set but empty asks for nothing
        {"offscreen", "x11,offscreen2", true},
        {"offscreen", "offscreen,", false},
        {"offscreen", "offscreen", false},
        {"dummy", "DUMMY", false},
        {"evdev", "x11,wayland,evdev", false},
        {"x11", nullptr, false},
        {"wayland", nullptr, false},
        {"KMSDRM", nullptr, false}, // a handheld's panel
        {"fbcon", nullptr, false},
    };
    for (const DriverCase& c : cases) {
        // The requested value may be null, which must not be added to a std::string, so the trace
        // text puts a word in its place.
        SCOPED_TRACE(std::string(c.driver) + " with SDL_VIDEODRIVER=" + (c.requested ? c.requested : "(unset)"));
        EXPECT_EQ(FellBackToNoDisplay(c.driver, c.requested), c.noDisplay);
    }
}

TEST(Gamepads, ControllerButtonsBecomeTheHandheldsButtons)
{
    // SDL2's game-controller numbers: A, B, X, Y, Back, Guide, Start, sticks, shoulders, d-pad.
    const int expected[] = {ButtonB, ButtonB, -1, -1, ButtonSelect, -1, ButtonStart, -1, -1, -1, -1,
                            ButtonUp, ButtonDown, ButtonLeft, ButtonRight, -1, -1, -1, -1, -1, -1, -1};
    // The index into the table is the pad's button number, so adding a row extends the loop as
    // well. The 22 entries cover buttons 0 to 21.
    for (int pad = 0; pad < static_cast<int>(sizeof expected / sizeof expected[0]); ++pad) {
        SCOPED_TRACE("pad button " + std::to_string(pad));
        EXPECT_EQ(ButtonForPadButton(pad), expected[pad]);
        SDL_Event press{};
        press.jbutton.type = SDL_JOYBUTTONDOWN;
        press.jbutton.which = 0;
        press.jbutton.button = static_cast<Uint8>(pad);
        SDL_Event out[2];
        const int count = TranslatePadEvent(press, out);
        // A pad button without a meaning produces no event at all, unlike an unmapped key, which
        // is left as it was. Pad button 11 becomes ButtonUp, which is 0, so only a negative entry
        // means nothing is expected.
        ASSERT_EQ(count, expected[pad] < 0 ? 0 : 1);
        if (count == 1) {
            EXPECT_EQ(out[0].type, SDL_JOYBUTTONDOWN);
            EXPECT_EQ(out[0].jbutton.button, expected[pad]);
            EXPECT_EQ(out[0].jbutton.state, SDL_PRESSED);
        }
    }
}

TEST(Gamepads, TheLeftStickPressesAndReleasesDirectionsOutsideItsDeadZone)
{
    // The translator remembers which direction each axis holds from one call to the next. The
    // steps below therefore need a cleared start and must run in the order given.
    ResetPads();
    struct Step {
        Uint8 axis;
        Sint16 value;
        std::vector<std::pair<Uint8, int>> produced; // (event type, button)
    };
    // A direction begins at half throw: -16384 presses Up, while -16383 already counts as the
    // centre. When the stick jumps across, the release comes before the press, so opposite
    // directions are not held together. Each row's result depends on the rows before it.
    const Step steps[] = {
        {1, 8000, {}},                                       // resting near the centre
        {1, -16384, {{SDL_JOYBUTTONDOWN, ButtonUp}}},        // up at half throw
        {1, -32768, {}},                                     // further up: still the same press
        {1, 32767, {{SDL_JOYBUTTONUP, ButtonUp}, {SDL_JOYBUTTONDOWN, ButtonDown}}}, // across in one move
        {0, 20000, {{SDL_JOYBUTTONDOWN, ButtonRight}}},      // the other axis on its own
        {1, -16383, {{SDL_JOYBUTTONUP, ButtonDown}}},        // back inside the dead zone
        {0, -20000, {{SDL_JOYBUTTONUP, ButtonRight}, {SDL_JOYBUTTONDOWN, ButtonLeft}}},
        {0, 0, {{SDL_JOYBUTTONUP, ButtonLeft}}},
        {2, 32767, {}},                                      // the right stick means nothing
        {5, 32767, {}},                                      // nor a trigger
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        SDL_Event motion{};
        motion.jaxis.type = SDL_JOYAXISMOTION;
        motion.jaxis.axis = step.axis;
        motion.jaxis.value = step.value;
        // One motion can end a direction and begin the opposite one, so the translator needs room
        // for two events.
        SDL_Event out[2];
        const int count = TranslatePadEvent(motion, out);
        // The loop below indexes produced by count, so a wrong count has to stop the test before
        // it reads past the end.
        ASSERT_EQ(count, static_cast<int>(step.produced.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(out[i].type, step.produced[i].first);
            EXPECT_EQ(out[i].jbutton.button, step.produced[i].second);
            EXPECT_EQ(out[i].jbutton.which, 0);
        }
    }
}

TEST_F(EngineTest, ButtonsNoOpenedPadSentPassThroughUntouched)
{
    // What a program pushes (these tests, for one) is not a pad's: a button keeps the handheld's
    // number; an axis means nothing to the screens, which read buttons only.
    ASSERT_FALSE(SDL_JoystickOpened(0));
    PushButton(SDL_JOYBUTTONDOWN, ButtonDown);
    SDL_Event axis{};
    axis.jaxis.type = SDL_JOYAXISMOTION;
    // Axis 1 at 30000 is past half throw and would press ButtonDown if an opened pad had sent it.
    // Here it must vanish from between the press and the release.
    axis.jaxis.axis = 1;
    axis.jaxis.value = 30000;
    ASSERT_EQ(SDL_PushEvent(&axis), 0) << SDL_GetError();
    PushButton(SDL_JOYBUTTONUP, ButtonDown);

    SDL_Event event;
    ASSERT_TRUE(PollControlEvent(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(event.jbutton.button, ButtonDown);
    ASSERT_TRUE(PollControlEvent(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONUP);
    EXPECT_EQ(event.jbutton.button, ButtonDown);
    EXPECT_FALSE(PollControlEvent(&event));
}

TEST(Platform, SdlHintsAreSetBeforeSdlStartsAndAChosenScaleIsKept)
{
    // The test environment already chose a scale of 1 for the dummy driver.
    ASSERT_STREQ(std::getenv("SDL12COMPAT_WINDOW_SCALING"), "1");
    // Both variables are cleared so that the values found later come from PreparePlatform and not
    // from the shell that started the tests. The environment belongs to the whole process, so what
    // is set here outlasts this test.
    unsetenv("SDL12COMPAT_SCALE_METHOD");
    unsetenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
    PreparePlatform();
    EXPECT_STREQ(std::getenv("SDL12COMPAT_SCALE_METHOD"), "nearest");
    EXPECT_STREQ(std::getenv("SDL12COMPAT_USE_GAME_CONTROLLERS"), "1");
    PrepareVideoMode(320, 240);
    EXPECT_STREQ(std::getenv("SDL12COMPAT_WINDOW_SCALING"), "1");
}
