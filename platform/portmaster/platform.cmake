# The PortMaster port: the desktop platform (keys, pads through sdl12-compat's game-controller
# layer, the largest whole factor that fits, the hand-over that finds no menu program and
# returns), run by the port's launcher on a handheld's SDL2, fullscreen from the start.
include(${CMAKE_CURRENT_LIST_DIR}/../desktop/platform.cmake)
# ... but fullscreen from the start, as a panel shows it.
list(REMOVE_ITEM platform_sources platform/desktop/StartMode.cpp)
list(APPEND platform_sources platform/portmaster/StartMode.cpp)

# No RUNPATH: the launcher puts the port's libs.<arch>/ (sdl12-compat as libSDL-1.2.so.0, the
# SDL 1.2 add-ons and what they need) first on LD_LIBRARY_PATH.
set(platform_runtime_dirs "")
message(STATUS "SDL 1.2 at run time: the port's bundled sdl12-compat, through the launcher's LD_LIBRARY_PATH")

