// The desktop window: the game's screen shown a whole number of times larger, and fullscreen.
#pragma once

// The largest whole factor, at most 3, by which a width x height screen fits in the usable
// area; 1 when not even that fits or the area is unknown (0).
int WindowScaleFor(int usableWidth, int usableHeight, int width, int height);

// Called before SDL starts: asks sdl12-compat for nearest-neighbour scaling, so that every
// pixel of the game becomes a square block, unless SDL12COMPAT_SCALE_METHOD already says otherwise.
void PrepareWindow();

// Called just before the video mode is set: asks sdl12-compat to show it scaled by the factor
// that fits the display, unless SDL12COMPAT_WINDOW_SCALING already gives one.
void ScaleWindowToDisplay(int width, int height);

// Switches the window to fullscreen (aspect kept, black bars) or back. Called on F11 and Alt+Enter.
void ToggleFullscreen();
