#include "platform/Platform.h"
#include "platform/web/PageBridge.h"

#include <cstdio>

// The page owns the canvas: it scales the 320 x 240 screen and loads the font before the game
// starts, so nothing is needed before SDL opens.

void PreparePlatform()
{
}

void PrepareVideoMode(int, int)
{
}

void FinishVideoMode()
{
}

// No handheld menu to hand over to in a browser: the page says the game has ended instead.
void HandOverToPlatformMenu()
{
    // The life-cycle lines reach the console before the page changes.
    std::fflush(stdout);
    tangleway_page_game_ended();
}
