#include "gfx/Timer.h"

void CTimer::Start()
{
    started = true;
    paused = false;
    startTicks = SDL_GetTicks();
}

void CTimer::Stop()
{
    paused = false;
    started = false;
}

void CTimer::Pause()
{
    if (started && !paused) {
        paused = true;
        pausedTicks = SDL_GetTicks() - startTicks;
    }
}

void CTimer::Unpause()
{
    if (paused) {
        paused = false;
        startTicks = SDL_GetTicks() - pausedTicks;
        pausedTicks = 0;
    }
}

int CTimer::GetTicks() const
{
    if (!started)
        return 0;
    // Unsigned subtraction wraps with the counter; the result is read as a signed count.
    const Uint32 elapsed = paused ? pausedTicks : SDL_GetTicks() - startTicks;
    return static_cast<int>(elapsed);
}

void WaitOutFrame(const CTimer& frameTimer, int frameLength)
{
    const int elapsed = frameTimer.GetTicks();
    if (elapsed > frameLength - 1)
        return;
    // A tick counter that stepped back reads as a negative time: wait one whole frame, never
    // the length of the step.
    const int waited = elapsed < 0 ? 0 : elapsed;
    SDL_Delay(static_cast<Uint32>(frameLength - waited));
}
