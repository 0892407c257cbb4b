#!/bin/bash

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

# Without PortMaster nothing below can work: say so rather than fail line by line.
[ -f "$controlfolder/control.txt" ] || { echo "Tangleway.sh: no PortMaster control.txt in $controlfolder: install PortMaster" >&2; exit 1; }
source "$controlfolder/control.txt"
[ -f "$controlfolder/mod_${CFW_NAME}.txt" ] && source "$controlfolder/mod_${CFW_NAME}.txt"
get_controls

GAMEDIR="/$directory/ports/tangleway"
cd "$GAMEDIR" || exit 1
exec > >(tee "$GAMEDIR/log.txt") 2>&1

# The port's libraries first; the firmware's path after them only if it has one, since an empty
# entry would have the loader search the current folder, the port's own on a card anyone can write.
export LD_LIBRARY_PATH="$GAMEDIR/libs.${DEVICE_ARCH}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"

# The game reads the pad itself: gptokeyb, without a mapping, only gives the exit hotkey.
$GPTOKEYB "tangleway.${DEVICE_ARCH}" &
pm_platform_helper "$GAMEDIR/tangleway.${DEVICE_ARCH}"
# Unpacking the zip may have dropped the game's run bit.
$ESUDO chmod +x "$GAMEDIR/tangleway.${DEVICE_ARCH}"
"./tangleway.${DEVICE_ARCH}"
pm_finish
