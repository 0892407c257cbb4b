#include "platform/Platform.h"

// The desktop window shows the game's screen as it is.

void PreparePlatform()
{
}

void PrepareVideoMode(int, int)
{
}
