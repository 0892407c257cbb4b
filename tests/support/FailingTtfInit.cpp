// Linked into a copy of the game in place of SDL_ttf's TTF_Init: it fails as SDL_ttf's does when
// FreeType cannot start, with SDL_ttf's own message.
#include <SDL_ttf.h>

int TTF_Init()
{
    TTF_SetError("Couldn't init FreeType engine");
    return -1;
}
