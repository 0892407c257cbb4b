// The game's main loop and program entry, kept in the library so tests drive the same code.
#pragma once

class CGameEngine;

// Makes passes of PollInput, Update and Draw while the engine is running.
// The flag is tested only between passes, so a pass that has begun always makes all three calls.
void RunMainLoop(CGameEngine* engine);

// The whole program: init, menu, main loop, cleanup and hand-over. Returns the exit status,
// non-zero only when the engine could not start.
int RunTangleway();
