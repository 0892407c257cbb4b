#include "platform/Platform.h"
#include "platform/posix/Trace.h"

// The GP2X's joystick 0 already reports the game's button numbers, and its screen is the
// game's screen: everything passes through untouched.

void PreparePlatform()
{
    WriteTraceByLine();
}

void PrepareVideoMode(int, int)
{
}

void FinishVideoMode()
{
}

int PollControlEvent(SDL_Event* event)
{
    return SDL_PollEvent(event);
}
