# The GP2X platform: its sources, added to the game library; it runs on the console's SDL.
set(platform_sources
  platform/gp2x/Controls.cpp
  platform/posix/Handover.cpp
  platform/posix/Trace.cpp
)
set(platform_libraries "")
set(platform_runtime_dirs "")
