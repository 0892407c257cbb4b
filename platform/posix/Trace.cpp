#include "platform/posix/Trace.h"

#include <cstdio>

void WriteTraceByLine()
{
    // Written to a pipe or a file, standard output would otherwise hold the trace back until the
    // game ends; a game ended by a signal would lose it.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}
