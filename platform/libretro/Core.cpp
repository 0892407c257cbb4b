// TANGLEWAY as a libretro core: the frontend calls retro_run once a frame, and the game's passes
// (PollInput, Update, Draw) run whenever their time has come on the core's clock.
#include "engine/GameEngine.h"
#include "gfx/Screen.h"
#include "platform/Buttons.h"
#include "platform/libretro/sdl/Clock.h"
#include "platform/libretro/sdl/Events.h"
#include "platform/libretro/Frontend.h"
#include "platform/libretro/SaveState.h"
#include "platform/libretro/sdl/Video.h"
#include "states/MenuState.h"

#include <SDL_ttf.h>
#include <libretro.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The frontend's callbacks.
retro_environment_t environment = nullptr;
retro_video_refresh_t videoRefresh = nullptr;
retro_audio_sample_t audioSample = nullptr;
retro_audio_sample_batch_t audioBatch = nullptr;
retro_input_poll_t inputPoll = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t logPrintf = nullptr;

constexpr double FramesPerSecond = 60.0;
constexpr int SampleRate = 44100;
// One frame's silence: 44100 Hz at 60 frames a second, in stereo.
constexpr int SamplesPerFrame = SampleRate / 60;
const std::int16_t silence[SamplesPerFrame * 2] = {};
// The time of a frame, as the frontend's frame time callback last gave it; 1/60 s otherwise.
constexpr retro_usec_t FrameMicroseconds = 1000000 / 60;
// Rounded up, so that a pass due at a whole number of frames comes in that frame.
constexpr std::int64_t FrameNanoseconds = (1000000000 + 59) / 60;
retro_usec_t nextFrameMicroseconds = 0;

bool canDupe = false;
// Repeats still to send as the whole picture. A frontend may not draw every picture it is sent:
// Kodi's game.libretro drops the pictures that come before its renderer is ready (for up to a
// second after the start on a busy machine) and ignores repeats, so a picture sent once and then
// only repeated would never show there. After a start, a reset and a loaded state the picture
// goes out whole in place of the next 180 repeats (three seconds); then a repeat costs nothing
// again.
constexpr int WholePictureFrames = 180;
int wholePictureFrames = 0;
// Whether the frontend gives all the RetroPad's buttons in one input_state call.
bool padBitmasks = false;
bool loaded = false;
bool unloading = false;

CGameEngine engine;
savestate::CoreState core{};

// The RetroPad's buttons that the handheld has, in the order their changes are queued.
struct PadButton {
    unsigned id;
    int button;
};
const PadButton PadButtons[] = {
    {RETRO_DEVICE_ID_JOYPAD_UP, ButtonUp},       {RETRO_DEVICE_ID_JOYPAD_DOWN, ButtonDown},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, ButtonLeft},   {RETRO_DEVICE_ID_JOYPAD_RIGHT, ButtonRight},
    {RETRO_DEVICE_ID_JOYPAD_B, ButtonB},         {RETRO_DEVICE_ID_JOYPAD_START, ButtonStart},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, ButtonSelect},
};
constexpr int PadButtonCount = sizeof PadButtons / sizeof PadButtons[0];

// The RetroPad's buttons the game reads, as RETRO_DEVICE_ID_JOYPAD_MASK reports them.
constexpr unsigned PadBit(unsigned id) { return 1u << id; }
constexpr unsigned ReadPadBits = PadBit(RETRO_DEVICE_ID_JOYPAD_UP) | PadBit(RETRO_DEVICE_ID_JOYPAD_DOWN) |
                                 PadBit(RETRO_DEVICE_ID_JOYPAD_LEFT) | PadBit(RETRO_DEVICE_ID_JOYPAD_RIGHT) |
                                 PadBit(RETRO_DEVICE_ID_JOYPAD_B) | PadBit(RETRO_DEVICE_ID_JOYPAD_A) |
                                 PadBit(RETRO_DEVICE_ID_JOYPAD_START) | PadBit(RETRO_DEVICE_ID_JOYPAD_SELECT);

const retro_input_descriptor Descriptors[] = {
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "B (choose)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "B (choose)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Start (back to the menu from a completed maze)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Select (abandon the maze)"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Left and right (past half way)"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y, "Up and down (past half way)"},
    {0, 0, 0, 0, nullptr},
};

void RETRO_CALLCONV FrameTime(retro_usec_t usec)
{
    nextFrameMicroseconds = usec;
}

// The RetroPad's buttons on the first port, one bit per RETRO_DEVICE_ID_JOYPAD_*, with the left
// stick's directions as the D-pad's.
unsigned ReadRetroPad()
{
    unsigned pad = 0;
    if (padBitmasks) {
        pad = static_cast<std::uint16_t>(inputState(0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK));
    } else {
        for (unsigned id = 0; id < 16; ++id)
            if ((ReadPadBits & PadBit(id)) != 0 && inputState(0, RETRO_DEVICE_JOYPAD, 0, id) != 0)
                pad |= PadBit(id);
    }
    const int x = StickDirection(inputState(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X));
    const int y = StickDirection(inputState(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y));
    if (x != 0)
        pad |= PadBit(x < 0 ? RETRO_DEVICE_ID_JOYPAD_LEFT : RETRO_DEVICE_ID_JOYPAD_RIGHT);
    if (y != 0)
        pad |= PadBit(y < 0 ? RETRO_DEVICE_ID_JOYPAD_UP : RETRO_DEVICE_ID_JOYPAD_DOWN);
    return pad;
}

// The buttons held on the first port, one bit per PadButtons entry: a direction while the D-pad or
// the stick holds it; B while B or A is held.
std::uint16_t ReadPad()
{
    std::uint16_t held = 0;
    if (inputState == nullptr)
        return held;
    unsigned pad = ReadRetroPad();
    if ((pad & PadBit(RETRO_DEVICE_ID_JOYPAD_A)) != 0)
        pad |= PadBit(RETRO_DEVICE_ID_JOYPAD_B);
    for (int i = 0; i < PadButtonCount; ++i)
        if ((pad & PadBit(PadButtons[i].id)) != 0)
            held |= static_cast<std::uint16_t>(1u << i);
    return held;
}

// Queues every press and release since the last frame, for the game's passes to take in order:
// the releases first, so that a direction let go as another is taken (a stick swept across, a
// thumb rolled on the D-pad) leaves the new one held. A change the full queue cannot take is
// tried again next frame, so that no release is lost.
void QueuePadChanges(std::uint16_t held)
{
    for (const bool pressed : {false, true})
        for (int i = 0; i < PadButtonCount; ++i) {
            const std::uint16_t bit = static_cast<std::uint16_t>(1u << i);
            if (((held ^ core.padHeld) & bit) == 0 || ((held & bit) != 0) != pressed)
                continue;
            SDL_Event event = HandheldButtonEvent(PadButtons[i].button, pressed);
            if (SDL_PushEvent(&event) == 0)
                core.padHeld ^= bit;
        }
}

// Starts the game as the program does: the engine, then the menu.
bool StartGame()
{
    coreclock::Start();
    events::Reset();
    video::Reset();
    core = savestate::CoreState{};
    engine = CGameEngine{};
    engine.Init("TANGLEWAY", ScreenWidth, ScreenHeight, 0, false);
    if (!engine.running)
        return false;
    engine.SwitchState(CMenuState::Instance());
    return true;
}

} // namespace

namespace frontend {

void WriteLine(const char* line)
{
    // Without a log, standard output; through fputs, which the link leaves to the C library (its
    // puts and printf come here).
    if (logPrintf != nullptr) {
        logPrintf(RETRO_LOG_INFO, "%s\n", line);
    } else {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
    }
}

void EndGame()
{
    if (!unloading && environment != nullptr)
        environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
}

} // namespace frontend

RETRO_API void retro_set_environment(retro_environment_t callback)
{
    environment = callback;
    bool noGame = true;
    environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
    // RetroArch sets the environment again while the game runs, whenever it reads the core's
    // system info, and then answers nothing: the log it gave before stays.
    retro_log_callback log{};
    if (environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log))
        logPrintf = log.log;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) { videoRefresh = callback; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t callback) { audioSample = callback; }
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) { audioBatch = callback; }
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) { inputPoll = callback; }
RETRO_API void retro_set_input_state(retro_input_state_t callback) { inputState = callback; }

RETRO_API void retro_init(void)
{
    loaded = false;
    unloading = false;
}

RETRO_API void retro_deinit(void)
{
    // A frontend that did not unload the game first: its screens end all the same.
    retro_unload_game();
    // The frontend may load the core again in the same process: nothing of this run stays.
    TTF_Quit();
    SDL_Quit();
    padBitmasks = false;
    engine = CGameEngine{};
    core = savestate::CoreState{};
    events::Reset();
    video::Reset();
    loaded = false;
    unloading = false;
    canDupe = false;
    wholePictureFrames = 0;
    nextFrameMicroseconds = 0;
    logPrintf = nullptr;
}

RETRO_API unsigned retro_api_version(void)
{
    return RETRO_API_VERSION;
}

RETRO_API void retro_get_system_info(retro_system_info* info)
{
    std::memset(info, 0, sizeof *info);
    info->library_name = "TANGLEWAY";
    info->library_version = TANGLEWAY_VERSION;
    info->valid_extensions = "";
    info->need_fullpath = false;
    info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info)
{
    std::memset(info, 0, sizeof *info);
    info->geometry.base_width = video::Width;
    info->geometry.base_height = video::Height;
    info->geometry.max_width = video::Width;
    info->geometry.max_height = video::Height;
    info->geometry.aspect_ratio = 4.0f / 3.0f;
    info->timing.fps = FramesPerSecond;
    info->timing.sample_rate = SampleRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned)
{
    // The game reads a RetroPad on the first port, whatever the frontend plugs in.
}

RETRO_API void retro_reset(void)
{
    // Back to the menu with a new demo maze, as if the game had just started.
    if (!loaded)
        return;
    if (engine.running) {
        unloading = true;
        engine.Cleanup();
        unloading = false;
    }
    StartGame();
    wholePictureFrames = WholePictureFrames;
}

RETRO_API bool retro_load_game(const retro_game_info*)
{
    // The game needs no content; a frontend may still pass some (or a zeroed info): it is ignored.
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        if (logPrintf)
            logPrintf(RETRO_LOG_ERROR, "TANGLEWAY: the frontend cannot show XRGB8888 pictures\n");
        return false;
    }
    // All the RetroPad's buttons in one call where the frontend can (RetroArch can); a frontend
    // that answers may leave the flag alone or set it.
    bool bitmasks = true;
    padBitmasks = environment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, &bitmasks) && bitmasks;
    environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(Descriptors));
    canDupe = false;
    if (!environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &canDupe))
        canDupe = false;
    retro_frame_time_callback frameTime{FrameTime, FrameMicroseconds};
    environment(RETRO_ENVIRONMENT_SET_FRAME_TIME_CALLBACK, &frameTime);
    nextFrameMicroseconds = 0;
    unloading = false;

    if (!StartGame()) {
        if (logPrintf)
            logPrintf(RETRO_LOG_ERROR, "TANGLEWAY: the game could not start: %s\n", SDL_GetError());
        return false;
    }
    loaded = true;
    wholePictureFrames = WholePictureFrames;
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t)
{
    return false;
}

RETRO_API void retro_unload_game(void)
{
    // The frontend ends the game: its screens clean up, but it asks nothing of the frontend.
    if (loaded && engine.running) {
        unloading = true;
        engine.Cleanup();
    }
    loaded = false;
    unloading = false;
}

RETRO_API void retro_run(void)
{
    if (inputPoll)
        inputPoll();
    if (loaded && engine.running)
        QueuePadChanges(ReadPad());

    // This frame's time: what the frontend measured (no more than nanoseconds can count), or 1/60 s.
    constexpr retro_usec_t LongestFrame = std::numeric_limits<std::int64_t>::max() / 1000;
    const std::int64_t frame =
        nextFrameMicroseconds > 0 ? std::min(nextFrameMicroseconds, LongestFrame) * 1000 : FrameNanoseconds;
    nextFrameMicroseconds = 0;

    if (loaded && engine.running) {
        coreclock::CatchUp();
        // The passes whose time has come, each paced by its own SDL_Delay.
        while (engine.running && coreclock::PassDue()) {
            engine.PollInput();
            engine.Update();
            engine.Draw();
        }
        coreclock::AdvanceFrame(frame);
        // EXIT, or a quit: the screens clean up and the frontend is asked to close.
        if (!engine.running) {
            engine.Cleanup();
            core.ended = true;
        }
    }

    const bool news = video::TakeNewPicture();
    if (videoRefresh) {
        if (news || !canDupe) {
            videoRefresh(video::Picture(), video::Width, video::Height, video::Pitch);
        } else if (wholePictureFrames > 0) {
            --wholePictureFrames;
            videoRefresh(video::Picture(), video::Width, video::Height, video::Pitch);
        } else {
            videoRefresh(nullptr, video::Width, video::Height, video::Pitch);
        }
    }
    if (audioBatch)
        audioBatch(silence, SamplesPerFrame);
}

RETRO_API size_t retro_serialize_size(void)
{
    return savestate::Size();
}

RETRO_API bool retro_serialize(void* data, size_t size)
{
    return loaded && savestate::Save(engine, core, data, size);
}

RETRO_API bool retro_unserialize(const void* data, size_t size)
{
    if (!loaded || !savestate::Load(engine, core, data, size))
        return false;
    wholePictureFrames = WholePictureFrames;
    return true;
}

RETRO_API void retro_cheat_reset(void) {}

RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API unsigned retro_get_region(void)
{
    return RETRO_REGION_NTSC;
}

RETRO_API void* retro_get_memory_data(unsigned)
{
    return nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned)
{
    return 0;
}
