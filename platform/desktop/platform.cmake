# The desktop platform: its sources, added to the game library.
set(platform_sources
  platform/desktop/Controls.cpp
  platform/desktop/Keyboard.cpp
  platform/desktop/Window.cpp
  platform/posix/Handover.cpp
)
