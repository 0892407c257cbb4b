// A small libretro frontend of the project's own: loads a core by path, runs it frame by frame
// with a RetroPad the test holds, and keeps what the core shows, logs and asks of it.
#pragma once

#include <libretro.h>

#include <cstdint>
#include <string>
#include <vector>

class Frontend {
public:
    // Opens the core library at path, or with an empty path the core linked into this program
    // itself (the fuzz target's, whose retro_* it exports); ok() tells whether it and every
    // retro_* function were found.
    explicit Frontend(const std::string& path);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    bool ok() const { return error.empty(); }
    std::string error;

    // Whether the frontend lets the core repeat a frame by sending none (GET_CAN_DUPE).
    bool allowDupes = true;
    // Whether it gives the core a log (GET_LOG_INTERFACE).
    bool offerLog = true;
    // Pictures still to leave undrawn: the next this many the core sends are dropped, as Kodi's
    // game.libretro drops those that come before its renderer is ready (a repeat never changes
    // the picture here).
    int dropPictures = 0;
    // Whether it gives all the RetroPad's buttons in one call (GET_INPUT_BITMASKS), as RetroArch
    // does; every frontend answers each button on its own too.
    bool offerBitmasks = true;

    // retro_init and retro_load_game with no content; false when the core refuses.
    bool Start();
    // retro_unload_game and retro_deinit.
    void Stop();
    // What RetroArch does while a game runs when it reads the core's system info: hands the core
    // an environment that answers only SET_SUPPORT_NO_GAME, then its own again while it answers
    // nothing at all.
    void ReadSystemInfoAgain();

    // Runs n frames. Before each, the frame time callback (when the core set one) gets frameTime
    // microseconds, or none when it is 0.
    void Run(int frames = 1);
    retro_usec_t frameTime = 0;

    // The RetroPad on port 0: hold or let go of a button (RETRO_DEVICE_ID_JOYPAD_*).
    void Hold(unsigned id) { pad |= 1u << id; }
    void Release(unsigned id) { pad &= ~(1u << id); }
    // Held for one frame, let go for the next.
    void Tap(unsigned id);
    // The RetroPad's left stick (RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT): where it
    // rests, -32768 to 32767 on each axis, up and left negative.
    void Tilt(int x, int y)
    {
        stickX = static_cast<std::int16_t>(x);
        stickY = static_cast<std::int16_t>(y);
    }

    // What the core showed: the picture of the last frame that sent one, XRGB8888 320x240.
    std::vector<std::uint32_t> picture;
    std::uint32_t Pixel(int x, int y) const { return picture[static_cast<std::size_t>(y) * 320 + x] & 0xFFFFFF; }
    int frames = 0;        // frames run since Start
    int dupes = 0;         // of those, frames sent as a dupe (no picture)
    int newPictures = 0;   // of those, frames whose picture differs from the one before
    int lastChange = -1;   // the frame whose picture last differed
    long audioFrames = 0;  // stereo sample frames received
    int refreshes = 0;     // video_refresh calls

    // What the core asked for through its environment.
    std::vector<std::string> log;
    bool shutdownAsked = false;
    bool noGameSupported = false;
    int pixelFormat = -1;
    bool frameTimeCallbackSet = false;
    retro_usec_t frameTimeReference = 0;
    // Each as "PORT DEVICE INDEX ID DESCRIPTION".
    std::vector<std::string> descriptors;

    // The core's own entry points.
    size_t (*serializeSize)() = nullptr;
    bool (*serialize)(void*, size_t) = nullptr;
    bool (*unserialize)(const void*, size_t) = nullptr;
    void (*reset)() = nullptr;
    void (*getSystemInfo)(retro_system_info*) = nullptr;
    void (*getAvInfo)(retro_system_av_info*) = nullptr;

    // A state of the core, or an empty one when it would not give it.
    std::vector<std::uint8_t> Save();
    bool Load(const std::vector<std::uint8_t>& state);

private:
    void* library = nullptr;
    std::uint32_t pad = 0;
    std::int16_t stickX = 0, stickY = 0;
    retro_frame_time_callback_t frameTimeCallback = nullptr;
    bool started = false;
    bool answering = true;  // false while every environment call is turned down

    void (*init)() = nullptr;
    void (*deinit)() = nullptr;
    void (*setEnvironment)(retro_environment_t) = nullptr;
    void (*setVideoRefresh)(retro_video_refresh_t) = nullptr;
    void (*setAudioSample)(retro_audio_sample_t) = nullptr;
    void (*setAudioSampleBatch)(retro_audio_sample_batch_t) = nullptr;
    void (*setInputPoll)(retro_input_poll_t) = nullptr;
    void (*setInputState)(retro_input_state_t) = nullptr;
    bool (*loadGame)(const retro_game_info*) = nullptr;
    void (*unloadGame)() = nullptr;
    void (*run)() = nullptr;
    unsigned (*apiVersion)() = nullptr;

    static Frontend* current;
    static bool Environment(unsigned command, void* data);
    static bool SystemInfoEnvironment(unsigned command, void* data);
    static void VideoRefresh(const void* data, unsigned width, unsigned height, size_t pitch);
    static void AudioSample(int16_t left, int16_t right);
    static size_t AudioSampleBatch(const int16_t* data, size_t frames);
    static void InputPoll();
    static int16_t InputState(unsigned port, unsigned device, unsigned index, unsigned id);
    static void Log(enum retro_log_level level, const char* format, ...);
};
