// The desktop's controls: keys and pads become the handheld's buttons, and nothing else reaches the game.
#pragma once

// Called before SDL starts: pads reported in the game-controller layout, and nothing held.
void PrepareControls();

// Called once SDL's video is open: SDL stops queueing the events the game never acts on (the
// mouse's, the window's), so that they cannot crowd the controls out of its queue.
void QueueOnlyControls();
