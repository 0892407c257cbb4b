// What the game's platform calls reach in the frontend: its log, and its end.
#pragma once

namespace frontend {

// Writes one line of the game's trace to the frontend's log (standard output without one).
void WriteLine(const char* line);
// The game has ended: asks the frontend to close, unless it is unloading the game itself.
void EndGame();

} // namespace frontend
