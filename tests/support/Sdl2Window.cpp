/*
 * Lets a test inspect and disturb the SDL2 window that lies behind SDL 1.2's screen. Find must
 * succeed first: it fills the shared table of function pointers and the window handle, which the
 * other methods use without checking. Mark paints the whole window in a colour the game does not
 * draw, and MarkedPixels then tells how much of it has not been painted over. Send and Resize
 * supply the window events and size changes to try in between.
 */
#include "support/Sdl2Window.h"

// SDL2's declarations only: its functions are reached through dlsym, from the same library
// sdl12-compat loads, so no SDL2 symbol meets SDL 1.2's in this process.
#include <SDL2/SDL.h>

#include <dlfcn.h>

namespace {

// The SDL2 functions used here, looked up once.
struct Sdl2Calls {
    decltype(SDL_GetWindowSurface)* getWindowSurface;
    decltype(SDL_GetWindowID)* getWindowId;
    decltype(SDL_SetWindowSize)* setWindowSize;
    decltype(SDL_PushEvent)* pushEvent;
    decltype(SDL_MapRGB)* mapRgb;
    decltype(SDL_GetRGB)* getRgb;
    decltype(SDL_FillRect)* fillRect;
    decltype(SDL_GetClipRect)* getClipRect;
    decltype(SDL_SetClipRect)* setClipRect;
};
Sdl2Calls calls;

// The type of the pointer comes from the caller's variable, which for the SDL2 calls is declared
// from SDL2's own header, so dlsym's untyped address gets the right signature.
template <typename Function>
bool Look(void* library, const char* name, Function** function)
{
    *function = reinterpret_cast<Function*>(dlsym(library, name));
    return *function != nullptr;
}

// No frame of the game has this colour: it draws in black, white, red, gold and green.
const Uint8 MarkRed = 0x12, MarkGreen = 0x34, MarkBlue = 0x56;

// Asked for afresh at each use, because resizing a window makes the surface SDL2 gave out earlier
// invalid.
SDL_Surface* Surface(void* window)
{
    return calls.getWindowSurface(static_cast<SDL_Window*>(window));
}

} // namespace

bool Sdl2Window::Find(std::string* error)
{
    // RTLD_NOLOAD yields a handle only when the library is already in the process. Without it this
    // call could load SDL2 itself and would no longer show whether SDL 1.2 is using it.
    sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl2 == nullptr) {
        *error = "SDL2 is not loaded: the SDL 1.2 in use is not sdl12-compat";
        return false;
    }
    // The chain stops at the first name not found, so dlerror describes that one.
    if (!Look(sdl2, "SDL_GetWindowSurface", &calls.getWindowSurface) || !Look(sdl2, "SDL_GetWindowID", &calls.getWindowId) ||
        !Look(sdl2, "SDL_SetWindowSize", &calls.setWindowSize) || !Look(sdl2, "SDL_PushEvent", &calls.pushEvent) ||
        !Look(sdl2, "SDL_MapRGB", &calls.mapRgb) || !Look(sdl2, "SDL_GetRGB", &calls.getRgb) ||
        !Look(sdl2, "SDL_FillRect", &calls.fillRect) || !Look(sdl2, "SDL_GetClipRect", &calls.getClipRect) ||
        !Look(sdl2, "SDL_SetClipRect", &calls.setClipRect)) {
        *error = std::string("an SDL2 function is missing: ") + dlerror();
        return false;
    }
    // sdl12-compat's own extension: the SDL2 window behind SDL 1.2's video surface.
    SDL_Window* (*getWindow)() = nullptr;
    // RTLD_DEFAULT searches the process's global symbols, since this function belongs to the SDL
    // 1.2 library and not to SDL2.
    if (!Look(RTLD_DEFAULT, "SDL12COMPAT_GetWindow", &getWindow)) {
        *error = "sdl12-compat has no SDL12COMPAT_GetWindow";
        return false;
    }
    window = getWindow();
    // Rgb reads pixels as 32-bit words, so a surface of another depth is refused here.
    if (window == nullptr || Surface(window) == nullptr || Surface(window)->format->BytesPerPixel != 4) {
        *error = "sdl12-compat has no window with a 32-bit surface open";
        return false;
    }
    return true;
}

int Sdl2Window::Width()
{
    return Surface(window)->w;
}

int Sdl2Window::Height()
{
    return Surface(window)->h;
}

std::uint32_t Sdl2Window::Rgb(int x, int y)
{
    const SDL_Surface* surface = Surface(window);
    // The pitch counts bytes, so the row is found through a byte pointer, and only then does x
    // count 32-bit pixels.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint8 r, g, b;
    calls.getRgb(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

void Sdl2Window::Mark()
{
    // All of it: SDL2's software renderer clips the surface to where the picture goes.
    SDL_Surface* surface = Surface(window);
    SDL_Rect clip;
    calls.getClipRect(surface, &clip);
    calls.setClipRect(surface, nullptr);
    calls.fillRect(surface, nullptr, calls.mapRgb(surface->format, MarkRed, MarkGreen, MarkBlue));
    // Puts the earlier clip back, so that marking does not change where later frames may draw.
    calls.setClipRect(surface, &clip);
}

long Sdl2Window::MarkedPixels()
{
    // Packed the way Rgb packs its result, so the two compare directly: 0x12, 0x34 and 0x56 give
    // 0x123456.
    const std::uint32_t mark = static_cast<std::uint32_t>(MarkRed) << 16 | MarkGreen << 8 | MarkBlue;
    long marked = 0;
    const int width = Width();
    const int height = Height();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            marked += Rgb(x, y) == mark;
    return marked;
}

void Sdl2Window::Send(Event which)
{
    SDL_Event event{};
    switch (which) {
    case RenderTargetsReset:
        event.type = SDL_RENDER_TARGETS_RESET;
        break;
    case RenderDeviceReset:
        event.type = SDL_RENDER_DEVICE_RESET;
        break;
    // The remaining kinds are window events and must carry the window's id. A kind not named in
    // the chain below is sent as a display change.
    default:
        event.window.type = SDL_WINDOWEVENT;
        event.window.windowID = calls.getWindowId(static_cast<SDL_Window*>(window));
        event.window.event = which == Shown         ? SDL_WINDOWEVENT_SHOWN
                             : which == Exposed     ? SDL_WINDOWEVENT_EXPOSED
                             : which == Maximized   ? SDL_WINDOWEVENT_MAXIMIZED
                             : which == Restored    ? SDL_WINDOWEVENT_RESTORED
                             : which == FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                                                    : SDL_WINDOWEVENT_DISPLAY_CHANGED;
        break;
    }
    calls.pushEvent(&event);
}

void Sdl2Window::Resize(int width, int height)
{
    calls.setWindowSize(static_cast<SDL_Window*>(window), width, height);
}
