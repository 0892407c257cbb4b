# The handheld platform: its sources, added to the game library.
set(platform_sources
  platform/handheld/Controls.cpp
  platform/posix/Handover.cpp
)
