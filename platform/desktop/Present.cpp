#include "platform/desktop/Present.h"

#include "platform/desktop/Sdl2.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <strings.h>
#include <vector>

// The screens clear, draw and flip every frame, though most frames of a screen nobody touches
// are the frame before. On sdl12-compat a flip is a scaled present through SDL2's renderer, which
// costs milliseconds where the scaling has no GPU (a virtual machine, a remote desktop, Mesa's
// software OpenGL) and battery on a handheld. There the window keeps the frame it shows
// until the frame changes or SDL2 says the window may have lost it. The classic SDL 1.2 presents
// every frame as before: its flip is an unscaled copy handed to the X server in shared memory,
// under a tenth of a millisecond of the game's time, and with no SDL2 below it the platform would
// not hear the window's events. Video back ends that never say a window lost its content (a
// handheld's KMSDRM after a suspend, a console switch or the firmware's overlay) have the frame
// presented again at least once a second.

namespace {

// SDL2's event, as far as it is read here: its type and, for a window event, which one.
struct Sdl2WindowEvent {
    Uint32 type;
    Uint32 timestamp;
    Uint32 windowID;
    Uint8 event;
};
using Sdl2EventFilter = int (*)(void* userdata, void* event);
using EventWatchCall = void (*)(Sdl2EventFilter filter, void* userdata);
using VideoDriverCall = const char* (*)();

// SDL2's numbers for the events after which a window may no longer show what was presented.
const Uint32 Sdl2WindowEventType = 0x200;
const Uint32 Sdl2RenderTargetsReset = 0x2000;
const Uint32 Sdl2RenderDeviceReset = 0x2001;
enum : Uint8 {
    WindowShown = 1,
    WindowExposed = 3,
    WindowResized = 5,
    WindowSizeChanged = 6,
    WindowMaximized = 8,
    WindowRestored = 9,
    WindowFocusGained = 12,
    WindowDisplayChanged = 18,
};

// SDL2's video back ends that report a window's lost content as window events.
const char* const driversReportingLoss[] = {"x11", "wayland", "windows", "cocoa"};
// How long an unchanged frame stays on a back end that reports nothing, in milliseconds.
const Uint32 RepresentEvery = 1000;

// The last frame presented: a copy of its pixels, row after row, the screen it came from and
// when it was presented (SDL's ticks).
struct ShownFrame {
    const SDL_Surface* screen = nullptr;
    Uint32 presentedAt = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int bytesPerPixel = 0;
    std::vector<Uint8> pixels;
};

ShownFrame shown;
// Set by SDL2's event thread or the game's: the next flip is presented whatever it holds.
std::atomic<bool> windowMayBeLost{true};
bool listenChecked = false;
bool listening = false;
bool reportsLoss = false;

int NoteWindowEvent(void*, void* event)
{
    const auto* window = static_cast<const Sdl2WindowEvent*>(event);
    if (window->type == Sdl2RenderTargetsReset || window->type == Sdl2RenderDeviceReset) {
        windowMayBeLost = true;
    } else if (window->type == Sdl2WindowEventType) {
        switch (window->event) {
        case WindowShown:
        case WindowExposed:
        case WindowResized:
        case WindowSizeChanged:
        case WindowMaximized:
        case WindowRestored:
        case WindowFocusGained:
        case WindowDisplayChanged:
            windowMayBeLost = true;
            break;
        }
    }
    return 1;
}

// Has SDL2 report the window's events to NoteWindowEvent; false when the SDL 1.2 in use is not
// sdl12-compat (the classic library presents every frame) or SDL2 cannot be asked.
bool ListenToWindow()
{
    if (!RunsOnSdl12Compat())
        return false;
    const auto add = reinterpret_cast<EventWatchCall>(Sdl2Function("SDL_AddEventWatch"));
    const auto remove = reinterpret_cast<EventWatchCall>(Sdl2Function("SDL_DelEventWatch"));
    if (add == nullptr || remove == nullptr)
        return false;
    // Once only, though SDL2 may have kept the watch of an earlier start.
    remove(NoteWindowEvent, nullptr);
    add(NoteWindowEvent, nullptr);
    return true;
}

// Whether SDL2's video back end reports a window's lost content as window events.
bool BackEndReportsLoss()
{
    const auto videoDriver = reinterpret_cast<VideoDriverCall>(Sdl2Function("SDL_GetCurrentVideoDriver"));
    const char* driver = videoDriver != nullptr ? videoDriver() : nullptr;
    if (driver == nullptr)
        return false;
    for (const char* reporting : driversReportingLoss) {
        if (strcasecmp(driver, reporting) == 0)
            return true;
    }
    return false;
}

// Whether the screen holds the frame last presented, pixel for pixel.
bool HoldsShownFrame(const SDL_Surface* screen)
{
    if (screen != shown.screen || screen->w != shown.width || screen->h != shown.height ||
        screen->pitch != shown.pitch || screen->format->BytesPerPixel != shown.bytesPerPixel)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(shown.width) * shown.bytesPerPixel;
    const auto* row = static_cast<const Uint8*>(screen->pixels);
    const Uint8* copy = shown.pixels.data();
    for (int y = 0; y < shown.height; ++y, row += shown.pitch, copy += rowBytes) {
        if (std::memcmp(row, copy, rowBytes) != 0)
            return false;
    }
    return true;
}

// Keeps a copy of the frame about to be presented (the buffer grows only when the screen does).
void RememberShown(const SDL_Surface* screen)
{
    shown.screen = screen;
    shown.presentedAt = SDL_GetTicks();
    shown.width = screen->w;
    shown.height = screen->h;
    shown.pitch = screen->pitch;
    shown.bytesPerPixel = screen->format->BytesPerPixel;
    const std::size_t rowBytes = static_cast<std::size_t>(shown.width) * shown.bytesPerPixel;
    shown.pixels.resize(rowBytes * shown.height);
    const auto* row = static_cast<const Uint8*>(screen->pixels);
    Uint8* copy = shown.pixels.data();
    for (int y = 0; y < shown.height; ++y, row += shown.pitch, copy += rowBytes)
        std::memcpy(copy, row, rowBytes);
}

// Whether the frame on the window's screen must reach the window; remembers it if so.
bool MustPresent(SDL_Surface* screen)
{
    if (!listenChecked) {
        listening = ListenToWindow();
        reportsLoss = listening && BackEndReportsLoss();
        listenChecked = true;
    }
    // A palettised screen can change its picture without a pixel changing.
    if (!listening || screen->format->palette != nullptr)
        return true;

    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0) {
        shown.screen = nullptr;
        return true;
    }
    const bool stale = !reportsLoss && SDL_GetTicks() - shown.presentedAt >= RepresentEvery;
    const bool lost = windowMayBeLost.exchange(false) || stale;
    const bool unchanged = !lost && HoldsShownFrame(screen);
    if (!unchanged)
        RememberShown(screen);
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    return !unchanged;
}

} // namespace

extern "C" int __real_SDL_Flip(SDL_Surface* screen);

void PreparePresentation()
{
    shown.screen = nullptr;
    windowMayBeLost = true;
    listenChecked = false;
}

void RepaintWindow()
{
    windowMayBeLost = true;
}

extern "C" int __wrap_SDL_Flip(SDL_Surface* screen)
{
    // Any surface but the window's screen goes to SDL as it is.
    if (screen == nullptr || screen != SDL_GetVideoSurface())
        return __real_SDL_Flip(screen);
    if (!MustPresent(screen))
        return 0;
    const int result = __real_SDL_Flip(screen);
    // A frame that did not reach the window is not the one it shows.
    if (result < 0)
        shown.screen = nullptr;
    return result;
}
