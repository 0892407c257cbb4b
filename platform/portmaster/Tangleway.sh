#!/bin/bash
# PortMaster launcher for TANGLEWAY: finds PortMaster's control folder, reads the device's
# controls from it, and runs the game for the device's architecture from the port's folder with
# its bundled libraries (sdl12-compat as libSDL-1.2.so.0 over the device's SDL2) and the pad
# described to SDL's game-controller layer; gptokeyb, started without a mapping, gives the
# firmware's exit hotkey. Everything it writes (log.txt) stays in the port's folder.
# Usage: Tangleway.sh   (the firmware's frontend runs it from its Ports list)
#
# No "set -eu": control.txt and the firmware's mod files are written for a plain shell; each step
# below that must work checks for itself.
# control.txt, read at run time, defines directory, ESUDO, GPTOKEYB, get_controls (which sets
# DEVICE_ARCH and sdl_controllerconfig), pm_platform_helper and pm_finish.
# shellcheck disable=SC1090,SC1091,SC2154

# 1. PortMaster's control folder, where each firmware puts it.
XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -d "/opt/system/Tools/PortMaster/" ]; then
  controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
  controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
  controlfolder="$XDG_DATA_HOME/PortMaster"
else
  controlfolder="/roms/ports/PortMaster"
fi
if [ ! -f "$controlfolder/control.txt" ]; then
  echo "Tangleway.sh: PortMaster's control.txt is missing: looked in /opt/system/Tools/PortMaster," \
    "/opt/tools/PortMaster, $XDG_DATA_HOME/PortMaster and /roms/ports/PortMaster. Install PortMaster first." >&2
  exit 1
fi

# 2. and 3. PortMaster's functions and settings, the firmware's own additions, the device's controls.
source "$controlfolder/control.txt"
[ -f "$controlfolder/mod_${CFW_NAME}.txt" ] && source "$controlfolder/mod_${CFW_NAME}.txt"
get_controls

# 4. The port's folder, where the game finds fonts/; everything said from here on goes to log.txt.
GAMEDIR="/$directory/ports/tangleway"
cd "$GAMEDIR" || { echo "Tangleway.sh: cannot enter the port's folder $GAMEDIR" >&2; exit 1; }
: >"$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1
log_writer=$!
game="tangleway.${DEVICE_ARCH}"
if [ ! -f "$GAMEDIR/$game" ]; then
  echo "Tangleway.sh: no $game in $GAMEDIR for this device's architecture '$DEVICE_ARCH'"
  exit 1
fi
# Kept executable even where the port was unpacked without its file modes.
[ -x "$GAMEDIR/$game" ] || $ESUDO chmod +x "$GAMEDIR/$game"

# 5. The bundled libraries first (and no empty entry, which would mean the current folder); the
# device's controls as an SDL game-controller mapping.
export LD_LIBRARY_PATH="$GAMEDIR/libs.${DEVICE_ARCH}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"

# 6. The game reads the pad itself: gptokeyb without a mapping only watches for the exit hotkey.
$GPTOKEYB "$game" &

# 7. The game, then PortMaster's tidying up, which stops gptokeyb; the game's status is the script's.
pm_platform_helper "$GAMEDIR/$game"
"./$game"
status=$?
pm_finish
echo "Tangleway.sh: the game ended with status $status"

# log.txt is whole before the frontend comes back.
exec >&- 2>&-
wait "$log_writer" 2>/dev/null
exit "$status"
