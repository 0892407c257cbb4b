// A millisecond stopwatch on SDL's tick counter, used by the screens to pace their frames.
#pragma once

#include <SDL.h>

class CTimer {
public:
    // (Re)starts the measurement from now, whatever the timer's state.
    void Start();
    // Stops the timer; GetTicks reads 0 until the next Start.
    void Stop();
    // Freezes the elapsed time of a running timer.
    void Pause();
    // Lets a paused timer run on from its frozen time; the paused interval is not counted.
    void Unpause();
    // Milliseconds measured: 0 when stopped, the frozen value when paused. Correct across the
    // wrap-around of SDL's 32-bit tick counter.
    int GetTicks() const;
    bool IsStarted() const { return started; }
    bool IsPaused() const { return paused; }

    Uint32 startTicks = 0;  // ticks at Start, moved on by Unpause
    Uint32 pausedTicks = 0; // elapsed time frozen by Pause
    bool paused = false;
    bool started = false;
};

// Ends a frame that began with frameTimer.Start(): sleeps for what is left of frameLength
// milliseconds, reading the timer once; returns at once when the frame already took that long,
// and never waits longer than one frame, even when the tick counter has gone backwards.
void WaitOutFrame(const CTimer& frameTimer, int frameLength);
