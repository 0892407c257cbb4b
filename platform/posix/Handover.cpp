#include "platform/Platform.h"

#include <cstdio>
#include <unistd.h>

void HandOverToPlatformMenu()
{
    static const char menuProgram[] = "/usr/gp2x/gp2xmenu";

    // Whatever the game wrote must reach its reader before the process image is replaced.
    std::fflush(stdout);

    if (chdir("/usr/gp2x") != 0) {
        // The menu program is started all the same; its own path is absolute.
    }
    execl(menuProgram, menuProgram, static_cast<char*>(nullptr));
}
