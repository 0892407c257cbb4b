// The end of a run: the handheld's own menu program takes over the process.
#pragma once

// Changes to "/usr/gp2x" and replaces the process with "/usr/gp2x/gp2xmenu".
// Returns only when that program cannot be started (always so on a desktop).
void HandOverToPlatformMenu();
