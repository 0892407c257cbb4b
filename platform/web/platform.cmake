# The browser platform: the game compiled to WebAssembly by emscripten (configure with emcmake,
# as scripts/web does), on emscripten's own SDL 1.2, with the desktop's keys, the page's gamepads
# and touch controls, glibc's rand sequence and a text layer that draws as the desktop does.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "TANGLEWAY_PLATFORM=web needs emscripten's toolchain: configure with emcmake cmake (scripts/web does)")
endif()

set(platform_sources
  platform/shared/Keyboard.cpp
  platform/web/Controls.cpp
  platform/web/Page.cpp
  platform/shared/GlibcRandom.cpp
)

# Emscripten's SDL 1.2, SDL_ttf and SDL_image are JavaScript built into it: there is nothing for
# pkg-config to find, so the target the game links stands for them.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES INTERFACE_COMPILE_OPTIONS "-sUSE_SDL=1")

set(web_dir "${CMAKE_CURRENT_LIST_DIR}")
set(platform_link_options
  -sUSE_SDL=1
  # SDL_Delay yields to the browser, so the game's own loop and frame pacing stay as they are.
  -sASYNCIFY
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sFILESYSTEM=0
  -sEXPORTED_RUNTIME_METHODS=addRunDependency,removeRunDependency
  "SHELL:--js-library ${web_dir}/library_ttf.js"
  "SHELL:--js-library ${web_dir}/library_page.js"
  "SHELL:--js-library ${web_dir}/library_surface.js"
)
set(platform_link_depends "${web_dir}/library_ttf.js" "${web_dir}/library_page.js" "${web_dir}/library_surface.js")
