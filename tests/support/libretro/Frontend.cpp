/*
 * Loads a libretro core, gives it static callbacks, steps it frame by frame and records what it
 * sends back. The callbacks carry no user pointer, so they find their object through current,
 * which Start, Stop, Run and ReadSystemInfoAgain set before calling the core. Save, Load and the
 * public entry points leave current as it is. The order is constructor, ok(), Start, Run, then
 * Stop, which the destructor calls if the core is still started.
 */
#include "Frontend.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

Frontend* Frontend::current = nullptr;

namespace {

void* OpenLibrary(const std::string& path, std::string& error)
{
#ifdef _WIN32
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr)
        error = "LoadLibrary(" + path + ") failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
#else
    // Kept loaded once opened, as RetroArch keeps a core: every test after the first runs on a
    // core that has already been loaded, played and unloaded in this process.
    void* handle = dlopen(path.empty() ? nullptr : path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr)
        error = std::string("dlopen failed: ") + dlerror();
    return handle;
#endif
}

void* Symbol(void* library, const char* name)
{
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

void CloseLibrary(void* library)
{
#ifdef _WIN32
    // Windows keeps a count of loads: one stays, so the core stays loaded as above.
    static void* kept = nullptr;
    if (kept == nullptr)
        kept = library;
    else
        FreeLibrary(reinterpret_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

// Records only the first missing name, as later ones find error already filled. The lookups still
// go on, so every pointer gets its result.
template <typename Function>
void Find(void* library, const char* name, Function& function, std::string& error)
{
    function = reinterpret_cast<Function>(Symbol(library, name));
    if (function == nullptr && error.empty())
        error = std::string("the core has no ") + name;
}

} // namespace

Frontend::Frontend(const std::string& path)
{
    library = OpenLibrary(path, error);
    // The entry points stay null here, and Start calls them unchecked, so ok() has to be asked
    // first.
    if (library == nullptr)
        return;
    Find(library, "retro_init", init, error);
    Find(library, "retro_deinit", deinit, error);
    Find(library, "retro_set_environment", setEnvironment, error);
    Find(library, "retro_set_video_refresh", setVideoRefresh, error);
    Find(library, "retro_set_audio_sample", setAudioSample, error);
    Find(library, "retro_set_audio_sample_batch", setAudioSampleBatch, error);
    Find(library, "retro_set_input_poll", setInputPoll, error);
    Find(library, "retro_set_input_state", setInputState, error);
    Find(library, "retro_load_game", loadGame, error);
    Find(library, "retro_unload_game", unloadGame, error);
    Find(library, "retro_run", run, error);
    Find(library, "retro_api_version", apiVersion, error);
    Find(library, "retro_serialize_size", serializeSize, error);
    Find(library, "retro_serialize", serialize, error);
    Find(library, "retro_unserialize", unserialize, error);
    Find(library, "retro_reset", reset, error);
    Find(library, "retro_get_system_info", getSystemInfo, error);
    Find(library, "retro_get_system_av_info", getAvInfo, error);
}

Frontend::~Frontend()
{
    // Stop calls into the core, so it has to come before the library is closed.
    if (started)
        Stop();
    if (library != nullptr)
        CloseLibrary(library);
}

bool Frontend::Start()
{
    current = this;
    // Checked before the core is given anything; on a mismatch started stays false and the
    // destructor leaves deinit alone.
    if (apiVersion() != RETRO_API_VERSION) {
        error = "the core's API version is " + std::to_string(apiVersion());
        return false;
    }
    // libretro wants the environment set before retro_init, and a core may already call it from
    // inside this call, which is why current is set first.
    setEnvironment(&Environment);
    setVideoRefresh(&VideoRefresh);
    setAudioSample(&AudioSample);
    setAudioSampleBatch(&AudioSampleBatch);
    setInputPoll(&InputPoll);
    setInputState(&InputState);
    init();
    // Set before loading, so the destructor still runs Stop when the core refuses to load.
    started = true;
    // Comparison starts from an all-zero picture, so a first picture of all zeros does not count
    // as new. The log, the descriptors and the error are not cleared here.
    picture.assign(320 * 240, 0);
    frames = dupes = newPictures = refreshes = 0;
    lastChange = -1;
    audioFrames = 0;
    return loadGame(nullptr);
}

void Frontend::Stop()
{
    current = this;
    unloadGame();
    deinit();
    started = false;
    // The pointer leads into the core's last session; the core has to set it again after the next
    // Start.
    frameTimeCallback = nullptr;
}

void Frontend::ReadSystemInfoAgain()
{
    current = this;
    setEnvironment(&SystemInfoEnvironment);
    // Refuses only what the core asks while the next setEnvironment call runs; Environment then
    // stays in place and answers as before.
    answering = false;
    setEnvironment(&Environment);
    answering = true;
}

void Frontend::Run(int count)
{
    current = this;
    for (int i = 0; i < count; ++i) {
        if (frameTimeCallback != nullptr && frameTime > 0)
            frameTimeCallback(frameTime);
        run();
        // Counted after the run, so callbacks during the first frame see 0, and a lastChange of -1
        // means no picture has differed yet.
        ++frames;
    }
}

void Frontend::Tap(unsigned id)
{
    Hold(id);
    Run();
    Release(id);
    Run();
}

std::vector<std::uint8_t> Frontend::Save()
{
    std::vector<std::uint8_t> state(serializeSize());
    // A size of 0 skips serialize, and a refusal drops the buffer, so both come back as an empty
    // vector.
    if (state.empty() || !serialize(state.data(), state.size()))
        state.clear();
    return state;
}

bool Frontend::Load(const std::vector<std::uint8_t>& state)
{
    return unserialize(state.data(), state.size());
}

bool Frontend::SystemInfoEnvironment(unsigned command, void*)
{
    return command == RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME;
}

bool Frontend::Environment(unsigned command, void* data)
{
    Frontend& f = *current;
    if (!f.answering)
        return false;
    switch (command) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
        f.noGameSupported = *static_cast<const bool*>(data);
        return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        if (!f.offerLog)
            return false;
        static_cast<retro_log_callback*>(data)->log = &Log;
        return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        f.pixelFormat = *static_cast<const int*>(data);
        // Other formats are recorded but refused, because VideoRefresh copies four bytes a pixel.
        return f.pixelFormat == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
        *static_cast<bool*>(data) = f.allowDupes;
        return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        // A new list replaces the old one and ends at the entry with no description. Button A on
        // port 0 described as "Jump" becomes "0 1 0 8 Jump".
        f.descriptors.clear();
        for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description != nullptr; ++d)
            f.descriptors.push_back(std::to_string(d->port) + " " + std::to_string(d->device) + " " +
                                    std::to_string(d->index) + " " + std::to_string(d->id) + " " + d->description);
        return true;
    case RETRO_ENVIRONMENT_SET_FRAME_TIME_CALLBACK: {
        const auto* callback = static_cast<const retro_frame_time_callback*>(data);
        f.frameTimeCallback = callback->callback;
        f.frameTimeReference = callback->reference;
        f.frameTimeCallbackSet = true;
        return true;
    }
    case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS:
        // RetroArch answers true and leaves the flag alone.
        return f.offerBitmasks;
    case RETRO_ENVIRONMENT_SHUTDOWN:
        // Only noted: Run goes on until its count is done, and the test decides what follows.
        f.shutdownAsked = true;
        return true;
    default:
        return false;
    }
}

void Frontend::VideoRefresh(const void* data, unsigned width, unsigned height, size_t pitch)
{
    Frontend& f = *current;
    ++f.refreshes;
    // A repeat leaves the picture alone and returns before dropPictures is looked at, so it does
    // not use up a drop.
    if (data == nullptr) {
        ++f.dupes;
        return;
    }
    // The pitch is in bytes and may exceed the 1280 that a row of 320 pixels needs. A wrong shape
    // sets error, which also turns ok() false.
    if (width != 320 || height != 240 || pitch < 320 * 4) {
        f.error = "a picture of " + std::to_string(width) + "x" + std::to_string(height);
        return;
    }
    if (f.dropPictures > 0) {
        --f.dropPictures;
        return;
    }
    bool changed = false;
    for (unsigned y = 0; y < height; ++y) {
        // Goes row by row because rows may be padded: with a pitch of 1536, row 2 starts at byte
        // 3072 but goes to pixel 640 of the picture. The comparison includes each pixel's unused
        // top byte, which Pixel() masks off.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(data) + y * pitch);
        std::uint32_t* to = &f.picture[y * 320];
        if (std::memcmp(to, row, 320 * 4) != 0) {
            std::memcpy(to, row, 320 * 4);
            changed = true;
        }
    }
    if (changed) {
        ++f.newPictures;
        f.lastChange = f.frames;
    }
}

void Frontend::AudioSample(int16_t, int16_t)
{
    ++current->audioFrames;
}

size_t Frontend::AudioSampleBatch(const int16_t*, size_t frames)
{
    current->audioFrames += static_cast<long>(frames);
    // Tells the core that the whole batch was taken, so it has nothing to send again.
    return frames;
}

// Nothing to fetch: Hold, Release and Tilt change the state that InputState reads directly.
void Frontend::InputPoll() {}

// As RetroArch answers: the RetroPad's buttons one by one, or all at once for
// RETRO_DEVICE_ID_JOYPAD_MASK where bitmasks are offered (a frontend without them knows no such
// button); the left stick's axes from RETRO_DEVICE_ANALOG; nothing on other ports or devices.
int16_t Frontend::InputState(unsigned port, unsigned device, unsigned index, unsigned id)
{
    const Frontend& f = *current;
    if (port != 0)
        return 0;
    if (device == RETRO_DEVICE_JOYPAD) {
        // Bit n stands for button n, so right (7) and A (8) held together give 0x180. Button 15
        // sets the sign bit, so the result can be negative.
        if (id == RETRO_DEVICE_ID_JOYPAD_MASK)
            return f.offerBitmasks ? static_cast<int16_t>(f.pad & 0xFFFFu) : 0;
        // The range check comes first, so a large id never reaches the shift.
        return id < 16 && ((f.pad >> id) & 1u) != 0 ? 1 : 0;
    }
    if (device == RETRO_DEVICE_ANALOG && index == RETRO_DEVICE_INDEX_ANALOG_LEFT) {
        if (id == RETRO_DEVICE_ID_ANALOG_X)
            return f.stickX;
        if (id == RETRO_DEVICE_ID_ANALOG_Y)
            return f.stickY;
    }
    return 0;
}

void Frontend::Log(enum retro_log_level, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Cuts a message to 1023 characters instead of overrunning the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::string text = line;
    // Drops the line ends, so each log entry holds the bare message.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    current->log.push_back(text);
}
