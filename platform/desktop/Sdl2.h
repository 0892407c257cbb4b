// The SDL2 beneath sdl12-compat: what the SDL 1.2 interface cannot ask of it.
#pragma once

// SDL2's SDL_Rect, as its display calls fill it.
struct Sdl2Rect {
    int x, y, w, h;
};

// Whether the SDL 1.2 in use is sdl12-compat (the SDL 1.2 interface over SDL2) rather than the
// classic library.
bool RunsOnSdl12Compat();

// A function of the SDL2 that sdl12-compat has loaded, or null: on the classic SDL 1.2 (which is
// never made to bring an SDL2 in), before SDL's video is open, or when this SDL2 lacks it.
void* Sdl2Function(const char* name);

// The SDL2 window sdl12-compat shows the video mode in, or null (on the classic SDL 1.2, or
// before the video mode is set).
void* Sdl12CompatWindow();
