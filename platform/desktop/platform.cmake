# The desktop platform: its sources, added to the game library, and the SDL 1.2 it runs on.
set(platform_sources
  platform/desktop/Controls.cpp
  platform/desktop/Display.cpp
  platform/desktop/Gamepad.cpp
  platform/shared/Keyboard.cpp
  platform/desktop/Present.cpp
  platform/desktop/Sdl2.cpp
  platform/desktop/Start.cpp
  platform/desktop/StartMode.cpp
  platform/desktop/Window.cpp
  platform/posix/Handover.cpp
  platform/posix/Trace.cpp
)
set(platform_libraries ${CMAKE_DL_LIBS})
# Every executable that links the game: the game's SDL_Flip calls go to the platform's
# __wrap_SDL_Flip (Present.cpp), which presents a frame only when the window needs it.
set(platform_game_link_options -Wl,--wrap=SDL_Flip)

# sdl12-compat (the SDL 1.2 interface over SDL2, which scales the window and knows gamepads)
# sits in a folder of its own beside the classic library; executables built here find it there
# at load time through their RUNPATH. Without it they run on the classic library, unscaled.
find_path(TANGLEWAY_SDL12_COMPAT_DIR libSDL-1.2.so.0
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/sdl12-compat /usr/lib64/sdl12-compat /usr/lib/sdl12-compat
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(TANGLEWAY_SDL12_COMPAT_DIR AND NOT CMAKE_CROSSCOMPILING)
  set(platform_runtime_dirs "${TANGLEWAY_SDL12_COMPAT_DIR}")
  message(STATUS "SDL 1.2 at run time: sdl12-compat from ${TANGLEWAY_SDL12_COMPAT_DIR}")
elseif(CMAKE_CROSSCOMPILING)
  # The target system's, wherever its loader finds it: no folder of this machine's applies there.
  set(platform_runtime_dirs "")
  message(STATUS "SDL 1.2 at run time: the target system's (cross-compiling: no RUNPATH)")
else()
  set(platform_runtime_dirs "")
  message(STATUS "SDL 1.2 at run time: the system's (no sdl12-compat folder found: the window is not scaled)")
endif()
