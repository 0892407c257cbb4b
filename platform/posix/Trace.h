// The game's trace on standard output, as a log or a pipe reads it.
#pragma once

// Has standard output pass each line on as soon as it is written, so that a launcher's log holds
// the trace while the game runs, and keeps it when the game is killed. Called before any output.
void WriteTraceByLine();
