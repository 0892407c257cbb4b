#include "platform/Platform.h"

#include "platform/desktop/Controls.h"
#include "platform/desktop/Present.h"
#include "platform/desktop/Window.h"
#include "platform/posix/Trace.h"

// The desktop's part in the engine's start: SDL's settings before it opens, the window's scale
// before the video mode is set, and how the window shows the screen once it is.

void PreparePlatform()
{
    WriteTraceByLine();
    PrepareWindow();
    PreparePresentation();
    PrepareControls();
}

void PrepareVideoMode(int width, int height)
{
    ScaleWindowToDisplay(width, height);
}

void FinishVideoMode()
{
    QueueOnlyControls();
    ShowWindow();
}
