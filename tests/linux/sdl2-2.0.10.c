/* A stand-in for SDL2 2.0.10, as Ubuntu 20.04 has it, for the tests of the Linux tarball's start
   script and its probe: built as a libSDL2-2.0.so.0, its SDL_GetVersion reports 2.0.10. */
typedef struct { unsigned char major, minor, patch; } SDL_version;
void SDL_GetVersion(SDL_version *version) { version->major = 2; version->minor = 0; version->patch = 10; }
