// The desktop window: the game's screen shown a whole number of times larger, and fullscreen.
#pragma once

// The largest whole factor, at most 3, by which a window showing a width x height screen fits in
// the usable area with room left for its frame (title bar and borders); 1 when not even that fits
// or the area is unknown (0).
int WindowScaleFor(int usableWidth, int usableHeight, int width, int height);

// Called before SDL starts: asks sdl12-compat for nearest-neighbour scaling, so that every
// pixel of the game becomes a square block, unless SDL12COMPAT_SCALE_METHOD already says otherwise.
void PrepareWindow();

// Called just before the video mode is set: asks sdl12-compat to show it scaled by the factor
// that fits the display, unless SDL12COMPAT_WINDOW_SCALING already gives one.
void ScaleWindowToDisplay(int width, int height);

// Called once the video mode is set: whatever size the window or screen takes, the game's screen
// shows at the largest whole factor that fits, centred on black; and the window goes fullscreen
// at once where the platform starts so.
void ShowWindow();

// Whether the window starts fullscreen: each platform that uses this window says (the desktop
// starts in a window, a handheld's port fullscreen, as its panel shows any window anyway).
bool StartsFullscreen();

// Switches the window to fullscreen (a whole factor, black bars) or back. Called on F11 and Alt+Enter.
void ToggleFullscreen();
