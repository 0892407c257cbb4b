# The libretro core: the game as tangleway_libretro.so (or .dll), for RetroArch and the other
# frontends that load cores. Two layers: the core itself here (the retro_* calls, save states,
# the game's platform calls), and under sdl/ the SDL 1.2, SDL_ttf and SDL_image it gives the
# game, drawing into memory with no SDL beneath; the font is built in, texts are
# rasterised by stb_truetype and images decoded by stb_image (Debian's libstb-dev); the game's
# rand is glibc's sequence on every system, and its time() counts from the second the game loaded
# on the core's own clock.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# On Linux, glibc's checked variants of the string and printf functions where the compiler knows
# the buffer's size (_FORTIFY_SOURCE, which needs optimisation), as Debian's hardening asks.
if(NOT WIN32)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
set(platform_no_program ON)

# Headers the core builds against, copied beside the build so that a cross build, whose sysroot
# has none of this machine's headers, finds them too: libretro.h from Debian's retroarch-dev, and
# stb_truetype and stb_image from libstb-dev.
set(libretro_include "${CMAKE_BINARY_DIR}/libretro-include")
foreach(header libretro-common/libretro.h stb/stb_truetype.h stb/stb_image.h)
  if(NOT EXISTS "/usr/include/${header}")
    message(FATAL_ERROR "/usr/include/${header} not found: install Debian's retroarch-dev and libstb-dev (scripts/install-deps libretro does)")
  endif()
  get_filename_component(header_name "${header}" NAME)
  configure_file("/usr/include/${header}" "${libretro_include}/${header_name}" COPYONLY)
endforeach()

# The game font as a byte array, compiled into the core.
set(libretro_font_source "${CMAKE_BINARY_DIR}/GameFont.cpp")
add_custom_command(
  OUTPUT "${libretro_font_source}"
  COMMAND ${CMAKE_COMMAND} -DFONT=${TANGLEWAY_FONT} -DOUT=${libretro_font_source}
          -P "${CMAKE_CURRENT_LIST_DIR}/sdl/embed-font.cmake"
  DEPENDS "${TANGLEWAY_FONT}" "${CMAKE_CURRENT_LIST_DIR}/sdl/embed-font.cmake"
  COMMENT "Building the game font into the core"
  VERBATIM)

set(platform_sources
  # The core's side of the game: its platform calls and its save states.
  platform/libretro/Platform.cpp
  platform/libretro/SaveState.cpp
  # The SDL 1.2 the game runs on inside the core.
  platform/libretro/sdl/Clock.cpp
  platform/libretro/sdl/Events.cpp
  platform/libretro/sdl/Image.cpp
  platform/libretro/sdl/Surface.cpp
  platform/libretro/sdl/Text.cpp
  "${libretro_font_source}"
  platform/shared/GlibcRandom.cpp
)
# glibc's generator under the names the link gives the game's srand and rand (below).
set_source_files_properties(platform/shared/GlibcRandom.cpp PROPERTIES
  COMPILE_DEFINITIONS "GLIBC_SRAND=__wrap_srand;GLIBC_RAND=__wrap_rand")

# The game's SDL: these headers, and the sources above in the game library.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/sdl/include;${libretro_include}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${libretro_include}"
  INTERFACE_COMPILE_DEFINITIONS "TANGLEWAY_VERSION=\"${PROJECT_VERSION}\"")

# The game's calls to the C library that the core answers itself: its trace goes to the
# frontend's log, its rand is glibc's and its time() is the core's.
set(libretro_wrapped puts printf srand rand time)
if(WIN32)
  # mingw-w64's headers make time() an inline call of msvcrt.dll's _time64 through its import
  # pointer __imp__time64, and printf and fprintf inline calls of __mingw_vfprintf (Clock.cpp and
  # Platform.cpp answer those).
  list(APPEND libretro_wrapped _time64 __imp__time64 __mingw_vfprintf)
endif()
list(TRANSFORM libretro_wrapped PREPEND "-Wl,--wrap=" OUTPUT_VARIABLE platform_game_link_options)

# The core itself, once the game library exists.
function(tangleway_platform_targets)
  add_library(tangleway_libretro SHARED platform/libretro/Core.cpp)
  target_link_libraries(tangleway_libretro PRIVATE tangleway_game)
  set_target_properties(tangleway_libretro PROPERTIES PREFIX "" OUTPUT_NAME tangleway_libretro)
  if(WIN32)
    # Only Windows' own DLLs: the C++ and GCC runtimes and winpthreads linked in.
    target_link_options(tangleway_libretro PRIVATE -static-libgcc -static-libstdc++ -static -Wl,--no-undefined)
  else()
    # Only retro_* leave the core, and it needs nothing from its frontend's process; the C++ and
    # GCC runtimes are linked in, so it needs only libc, libm and their kind, except in the
    # Debian package (TANGLEWAY_DEB), which uses the system's libstdc++ as Debian's packages do.
    # Its relocations are all made as it loads and then made read-only (-z now and -z relro), as
    # Debian's hardening asks of a packaged library.
    set(map "${PROJECT_SOURCE_DIR}/platform/libretro/libretro.map")
    set(runtime -static-libgcc -static-libstdc++)
    if(TANGLEWAY_DEB)
      set(runtime)
    endif()
    target_link_options(tangleway_libretro PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined
                        ${runtime} -Wl,--gc-sections -Wl,-z,relro -Wl,-z,now)
    set_property(TARGET tangleway_libretro APPEND PROPERTY LINK_DEPENDS "${map}")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/platform/libretro/tangleway_libretro.info.in"
                 "${CMAKE_BINARY_DIR}/tangleway_libretro.info" @ONLY)
endfunction()
