// The part of SDL 1.2's interface the game calls, as the libretro core supplies it: a 320 x 240
// screen in memory, surfaces, fills, blits, an event queue and a clock that the frontend drives.
#pragma once

#include <cstdint>

typedef std::uint8_t Uint8;
typedef std::uint16_t Uint16;
typedef std::uint32_t Uint32;
typedef std::int16_t Sint16;
typedef std::int32_t Sint32;

// Subsystems and surface flags, with SDL 1.2's values.
#define SDL_INIT_VIDEO 0x00000020u
#define SDL_INIT_JOYSTICK 0x00000200u
#define SDL_SWSURFACE 0x00000000u
#define SDL_SRCCOLORKEY 0x00001000u
#define SDL_RLEACCEL 0x00004000u
#define SDL_SRCALPHA 0x00010000u
#define SDL_FULLSCREEN 0x80000000u

typedef struct SDL_Rect {
    Sint16 x, y;
    Uint16 w, h;
} SDL_Rect;

typedef struct SDL_Color {
    Uint8 r, g, b, unused;
} SDL_Color;

// Surfaces here are always 32 bits a pixel: the screen is XRGB8888, texts and images ARGB8888.
typedef struct SDL_PixelFormat {
    void* palette;
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint8 Rloss, Gloss, Bloss, Aloss;
    Uint8 Rshift, Gshift, Bshift, Ashift;
    Uint32 Rmask, Gmask, Bmask, Amask;
    Uint32 colorkey;
    Uint8 alpha;
} SDL_PixelFormat;

typedef struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat* format;
    int w, h;
    Uint16 pitch;
    void* pixels;
    int offset;
    void* hwdata;
    SDL_Rect clip_rect;
    Uint32 unused1;
    Uint32 locked;
    void* map;
    unsigned int format_version;
    int refcount;
} SDL_Surface;

// Events: the handheld's buttons come as joystick 0's, and the frontend's end as a quit.
enum {
    SDL_NOEVENT = 0,
    SDL_JOYBUTTONDOWN = 10,
    SDL_JOYBUTTONUP = 11,
    SDL_QUIT = 12,
};
enum {
    SDL_RELEASED = 0,
    SDL_PRESSED = 1,
};

typedef struct SDL_JoyButtonEvent {
    Uint8 type;
    Uint8 which;
    Uint8 button;
    Uint8 state;
} SDL_JoyButtonEvent;

typedef struct SDL_QuitEvent {
    Uint8 type;
} SDL_QuitEvent;

typedef union SDL_Event {
    Uint8 type;
    SDL_JoyButtonEvent jbutton;
    SDL_QuitEvent quit;
} SDL_Event;

typedef struct _SDL_Joystick SDL_Joystick;

extern "C" {

// Starting up and errors.
int SDL_Init(Uint32 flags);
Uint32 SDL_WasInit(Uint32 flags);
void SDL_Quit(void);
const char* SDL_GetError(void);
void SDL_SetError(const char* fmt, ...);

// The screen and surfaces.
SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
int SDL_Flip(SDL_Surface* screen);
SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 Rmask, Uint32 Gmask,
                                  Uint32 Bmask, Uint32 Amask);
void SDL_FreeSurface(SDL_Surface* surface);
SDL_Surface* SDL_DisplayFormatAlpha(SDL_Surface* surface);
int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 colour);
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
#define SDL_BlitSurface SDL_UpperBlit
int SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key);
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);

// The window's caption and the pointer: nothing to show in a core.
void SDL_WM_SetCaption(const char* title, const char* icon);
int SDL_ShowCursor(int toggle);

// Events and the joystick.
int SDL_PollEvent(SDL_Event* event);
int SDL_PushEvent(SDL_Event* event);
SDL_Joystick* SDL_JoystickOpen(int index);

// The clock: milliseconds on the core's clock, which SDL_Delay moves on instead of sleeping.
Uint32 SDL_GetTicks(void);
void SDL_Delay(Uint32 ms);

} // extern "C"
