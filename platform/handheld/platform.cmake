# The handheld platform: its sources, added to the game library; it runs on the device's SDL.
set(platform_sources
  platform/handheld/Controls.cpp
  platform/posix/Handover.cpp
  platform/posix/Trace.cpp
)
set(platform_libraries "")
set(platform_runtime_dirs "")
