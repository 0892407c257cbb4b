/*
 * Creates SDL2 virtual joysticks through functions looked up by name in the library handle that
 * Attach opens, so Attach has to come before the other methods. It starts SDL2's subsystem, adds
 * and maps a pad, then opens it, and the setters act on that open pad alone. AttachAnother repeats
 * only the adding and mapping.
 */
#include "support/VirtualPad.h"

// SDL2's declarations only: its functions are reached through dlsym, from the same library
// sdl12-compat loads, so no SDL2 symbol meets SDL 1.2's in this process.
#include <SDL2/SDL.h>

#include <dlfcn.h>

namespace {

// Callers pass decltype of an SDL2 declaration, which gives the pointer its exact signature
// without linking to the function.
template <typename Function>
Function* Find(void* library, const char* name)
{
    return reinterpret_cast<Function*>(dlsym(library, name));
}

} // namespace

bool VirtualPad::Attach(std::string* error)
{
    // Opening a library the process already holds gives the same instance, so the pad lands in the
    // joystick state that sdl12-compat sees.
    sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (sdl2 == nullptr) {
        *error = std::string("dlopen libSDL2-2.0.so.0: ") + dlerror();
        return false;
    }
    const auto init = Find<decltype(SDL_InitSubSystem)>(sdl2, "SDL_InitSubSystem");
    const auto getError = Find<decltype(SDL_GetError)>(sdl2, "SDL_GetError");
    if (init(SDL_INIT_GAMECONTROLLER) < 0) {
        *error = std::string("SDL2 SDL_InitSubSystem(GAMECONTROLLER): ") + getError();
        return false;
    }
    if (!AttachOne(error))
        return false;
    // Takes device index 0, which is the new pad only while SDL2 knows no other joystick.
    joystick = Find<decltype(SDL_JoystickOpen)>(sdl2, "SDL_JoystickOpen")(0);
    if (joystick == nullptr) {
        *error = std::string("SDL2 SDL_JoystickOpen: ") + getError();
        return false;
    }
    return true;
}

bool VirtualPad::AttachAnother(std::string* error)
{
    return AttachOne(error);
}

bool VirtualPad::AttachOne(std::string* error)
{
    const auto getError = Find<decltype(SDL_GetError)>(sdl2, "SDL_GetError");

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // These counts have to cover the mapping below: it reads axes a0 to a3 and buttons up to b12.
    desc.naxes = Axes;
    desc.nbuttons = RawButtons;
    desc.nhats = 1;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = "Test Pad";
    const int index = Find<decltype(SDL_JoystickAttachVirtualEx)>(sdl2, "SDL_JoystickAttachVirtualEx")(&desc);
    if (index < 0) {
        *error = std::string("SDL2 SDL_JoystickAttachVirtualEx: ") + getError();
        return false;
    }

    // The pad's entry in the game-controller database, as a community mapping would give it.
    char guid[64];
    const SDL_JoystickGUID id = Find<decltype(SDL_JoystickGetDeviceGUID)>(sdl2, "SDL_JoystickGetDeviceGUID")(index);
    Find<decltype(SDL_JoystickGetGUIDString)>(sdl2, "SDL_JoystickGetGUIDString")(id, guid, sizeof guid);
    // SDL finds a mapping by GUID. a:b11 ties A to RawSouth, and dpright:h0.2 means hat 0 with bit
    // 2, the value of HatRight.
    const std::string mapping = std::string(guid) +
                                ",Test Pad,a:b11,b:b12,x:b0,y:b1,back:b6,start:b4,"
                                "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,"
                                "rightx:a2,righty:a3,platform:Linux,";
    // SDL returns 1 for a new mapping and 0 for an updated one, so a further pad with the same
    // GUID passes too.
    if (Find<decltype(SDL_GameControllerAddMapping)>(sdl2, "SDL_GameControllerAddMapping")(mapping.c_str()) < 0) {
        *error = std::string("SDL2 SDL_GameControllerAddMapping: ") + getError();
        return false;
    }
    return true;
}

void VirtualPad::SetButton(int raw, bool pressed)
{
    Find<decltype(SDL_JoystickSetVirtualButton)>(sdl2, "SDL_JoystickSetVirtualButton")(
        static_cast<SDL_Joystick*>(joystick), raw, pressed ? SDL_PRESSED : SDL_RELEASED);
}

// The value replaces the whole hat: up and right together are 1 | 2 = 3, and HatCentred lets go of
// every direction.
void VirtualPad::SetHat(int hat)
{
    Find<decltype(SDL_JoystickSetVirtualHat)>(sdl2, "SDL_JoystickSetVirtualHat")(
        static_cast<SDL_Joystick*>(joystick), 0, static_cast<Uint8>(hat));
}

void VirtualPad::SetAxis(int axis, std::int16_t value)
{
    Find<decltype(SDL_JoystickSetVirtualAxis)>(sdl2, "SDL_JoystickSetVirtualAxis")(
        static_cast<SDL_Joystick*>(joystick), axis, value);
}
