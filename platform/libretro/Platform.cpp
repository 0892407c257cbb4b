// The platform calls of the game as a libretro core: the frontend owns the window, the pad and
// the end of the run, and the game's trace goes to the frontend's log.
#include "platform/Platform.h"

#include "platform/libretro/Frontend.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

Uint32 started = 0;

// Writes a printf line of the game's to the frontend's log; gives what printf would.
int WriteFormattedLine(const char* format, va_list args)
{
    char line[512];
    const int length = std::vsnprintf(line, sizeof line, format, args);
    // The log takes whole lines: the one trailing newline goes.
    const std::size_t end = std::strlen(line);
    if (end > 0 && line[end - 1] == '\n')
        line[end - 1] = '\0';
    frontend::WriteLine(line);
    return length;
}

} // namespace

void PreparePlatform()
{
    // The frontend has set up its video, input and audio before a game is loaded.
}

void PrepareVideoMode(int, int)
{
    // The frontend scales the picture as its player set it up.
}

void FinishVideoMode()
{
    // Every flipped picture reaches the frontend by the frame that follows it.
}

int PollControlEvent(SDL_Event* event)
{
    // The core queues only the RetroPad's buttons, already as the handheld's.
    return SDL_PollEvent(event);
}

void HandOverToPlatformMenu()
{
    frontend::EndGame();
}

extern "C" {

int SDL_Init(Uint32 flags)
{
    started |= flags & (SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    return 0;
}

Uint32 SDL_WasInit(Uint32 flags)
{
    return started & flags;
}

void SDL_Quit(void)
{
    started = 0;
}

// The game's trace lines, sent to the frontend's log instead of standard output (the link sends
// the game's puts and printf here).
int __wrap_puts(const char* line)
{
    frontend::WriteLine(line);
    return 1;
}

int __wrap_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = WriteFormattedLine(format, args);
    va_end(args);
    return length;
}

#ifdef _WIN32
// mingw-w64's printf and fprintf are inline functions of its headers that call __mingw_vfprintf,
// so the link sends that here: what goes to standard output goes to the log, the rest on its way.
int __real___mingw_vfprintf(FILE* stream, const char* format, va_list args);
int __wrap___mingw_vfprintf(FILE* stream, const char* format, va_list args)
{
    if (stream != stdout)
        return __real___mingw_vfprintf(stream, format, args);
    return WriteFormattedLine(format, args);
}
#endif

} // extern "C"
