#include "platform/Platform.h"

#include "platform/desktop/Controls.h"
#include "platform/desktop/Display.h"
#include "platform/desktop/Present.h"
#include "platform/desktop/Window.h"
#include "platform/posix/Trace.h"

#include <cstdlib>

// The desktop's part in the engine's start: SDL's settings before it opens, a display to show the
// game on and the window's scale before the video mode is set, and how the window shows the
// screen once it is.

void PreparePlatform()
{
    WriteTraceByLine();
    PrepareWindow();
    PreparePresentation();
    PrepareControls();
}

void PrepareVideoMode(int width, int height)
{
    // Without a display the game ends here, with status 1, before any window: HasDisplay has said
    // why, and the engine has started nothing that needs ending.
    if (!HasDisplay()) {
        SDL_Quit();
        std::exit(EXIT_FAILURE);
    }
    ScaleWindowToDisplay(width, height);
}

void FinishVideoMode()
{
    QueueOnlyControls();
    ShowWindow();
}
