#!/usr/bin/env bash
# Static checks of the built PortMaster port, without running it, against what PortMaster's port
# repository takes: the folder's layout; port.json in the generator's version 4, its architectures
# the port's and its min_glibc what the ELF files need; the README's three sections (a thank-you
# line and the source in Notes, a Button/Action table, a shell block) with the right factor for
# each panel; gameinfo.xml's name the title; a 640x480 gameplay screenshot and a cover under
# 100 KB; every ELF file's architecture and the newest glibc and libstdc++ versions it needs (read
# with readelf); every library needed the device's or bundled, nothing bundled that a system
# gives or that nothing uses; one flat licence per component; the launcher (mode 644 here,
# #!/bin/bash, LF, the standard steps in order and nothing more, shellcheck); the zip's entries,
# bytes and modes. Prints each check's faults and exits 1 if any check failed.
# Usage: tests/portmaster/static_check.sh [PORT_FOLDER [ZIP]]
#   (default: dist/portmaster/tangleway and dist/portmaster/tangleway.zip, as scripts/portmaster
#   builds them)
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
port=$(readlink -m "${1:-dist/portmaster/tangleway}")
zip=$(readlink -m "${2:-dist/portmaster/tangleway.zip}")
game=$port/tangleway

# The newest versions the oldest firmware (ArkOS: glibc 2.30, GCC 9's libstdc++) gives; a port
# whose files need no newer glibc leaves port.json's min_glibc empty.
glibc_limit=2.30 glibcxx_limit=3.4.26 cxxabi_limit=1.3.12
# What every system gives: the C library, libstdc++, libgcc, zlib and SDL2.
system_libraries=" libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 libresolv.so.2 ld-linux-aarch64.so.1 ld-linux-armhf.so.3 ld-linux-x86-64.so.2 libstdc++.so.6 libgcc_s.so.1 libz.so.1 libSDL2-2.0.so.0 "
architectures=(aarch64 armhf x86_64)
# The launcher may be this long at most: about a comparable native port's, with a line to say
# what is missing without PortMaster and a comment for each step that differs from the standard.
launcher_lines=40

passed=0 failed=0
# Runs one check (a function that prints its faults and returns non-zero on any) and tallies it.
check() {
  local name=$1 output
  shift
  if output=$("$@" 2>&1); then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '       %s\n' "${output//$'\n'/$'\n'       }"
  fi
}

# The ELF files of the port's folder for one architecture: its executable and its libraries.
elf_files_of() {
  echo "$game/tangleway.$1"
  find "$game/libs.$1" -type f | LC_ALL=C sort
}

# The newest GLIBC_ version any ELF file of the port needs.
newest_glibc_needed() {
  local arch
  for arch in "${architectures[@]}"; do
    elf_files_of "$arch" | while read -r file; do readelf -VW "$file"; done
  done | sed -n 's/.*Name: GLIBC_\([0-9.]*\) .*/\1/p' | sort -V | tail -n 1
}

check_layout() {
  local bad=0 entry arch
  for entry in port.json README.md screenshot.png cover.png gameinfo.xml Tangleway.sh tangleway; do
    [ -e "$port/$entry" ] || { echo "missing $entry"; bad=1; }
  done
  local extra
  extra=$(find "$port" -mindepth 1 -maxdepth 1 -printf '%f\n' |
    grep -vxE 'port\.json|README\.md|screenshot\.png|cover\.png|gameinfo\.xml|Tangleway\.sh|tangleway' || true)
  [ -z "$extra" ] || { echo "unexpected beside the launcher: $extra"; bad=1; }
  for entry in fonts/visitor2.ttf cover.png; do
    [ -s "$game/$entry" ] || { echo "missing or empty tangleway/$entry"; bad=1; }
  done
  for arch in "${architectures[@]}"; do
    [ -x "$game/tangleway.$arch" ] || { echo "tangleway/tangleway.$arch is missing or not executable"; bad=1; }
    for entry in libSDL-1.2.so.0 libSDL_ttf-2.0.so.0; do
      [ -s "$game/libs.$arch/$entry" ] || { echo "missing tangleway/libs.$arch/$entry"; bad=1; }
    done
  done
  extra=$(find "$game" -mindepth 1 -maxdepth 1 -printf '%f\n' |
    grep -vxE 'tangleway\.(aarch64|armhf|x86_64)|libs\.(aarch64|armhf|x86_64)|fonts|licenses|cover\.png' || true)
  [ -z "$extra" ] || { echo "unexpected in tangleway/: $extra"; bad=1; }
  return $bad
}

# Version 4, as PortMaster's generator writes it: every field, with the port's values; arch
# names the architectures the port carries; min_glibc empty while no file needs a newer glibc
# than the oldest system's, else that newer version.
check_port_json() {
  local newest expected_min carried
  newest=$(newest_glibc_needed)
  expected_min=""
  [ "$(printf '%s\n%s\n' "$newest" "$glibc_limit" | sort -V | tail -n 1)" = "$glibc_limit" ] || expected_min=$newest
  carried=$(find "$game" -maxdepth 1 -name 'tangleway.*' -type f -printf '%f\n' | sed 's/^tangleway\.//' | LC_ALL=C sort | jq -R . | jq -sc .)
  jq -e --arg min "$expected_min" --argjson carried "$carried" '
    (keys == ["attr", "items", "items_opt", "name", "version"])
    and .version == 4 and .name == "tangleway.zip" and .items == ["Tangleway.sh", "tangleway"]
    and .items_opt == []
    and (.attr | keys == ["arch", "availability", "desc", "desc_md", "exp", "genres", "image", "inst",
                           "inst_md", "min_glibc", "porter", "reqs", "rtr", "runtime", "store", "title"])
    and (.attr.title | type == "string" and length > 0)
    and (.attr.porter | type == "array" and length > 0 and all(type == "string"))
    and (.attr.desc | type == "string" and length > 0) and .attr.desc_md == null
    and .attr.inst == "Ready to run." and .attr.inst_md == null
    and (.attr.genres | index("puzzle")) != null and .attr.image == null
    and .attr.rtr == true and .attr.exp == false and .attr.runtime == [] and .attr.store == []
    and .attr.availability == "free" and .attr.reqs == []
    and .attr.arch == ["aarch64", "armhf", "x86_64"] and .attr.arch == $carried
    and .attr.min_glibc == $min' "$port/port.json" >/dev/null && return 0
  echo "port.json is not valid JSON or differs from version 4 with the port's values (the port carries $carried; its files need GLIBC_$newest, so min_glibc \"$expected_min\"):"
  jq . "$port/port.json" 2>&1
  return 1
}

# The README in the generator's three sections: Notes with a thank-you line for the game's
# authors and where its source is, and the factor the game shows at on each panel; Controls as a
# Button/Action table; Compile as a shell block. gptokeyb is said to be PortMaster's.
check_readme() {
  python3 - "$port/README.md" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
faults = []
headings = re.findall(r"^(#{1,6}) (.*)$", re.sub(r"^```.*?^```$", "", text, flags=re.M | re.S), re.M)
if [h for h in headings] != [("##", "Notes"), ("##", "Controls"), ("##", "Compile")]:
    faults.append(f"the headings are {['{} {}'.format(*h) for h in headings]}, not ## Notes, ## Controls, ## Compile")
sections = dict(re.findall(r"^## (Notes|Controls|Compile)\n(.*?)(?=^## |\Z)", text, re.M | re.S))
notes, controls, compile_ = (sections.get(name, "") for name in ("Notes", "Controls", "Compile"))
if not re.search(r"Thank[^.]*TANGLEWAY authors", notes):
    faults.append("Notes: no thank-you line for the TANGLEWAY authors")
if not re.search(r"source.{0,80}?(repository|https?://)", notes, re.I | re.S):
    faults.append("Notes: it does not say where the game's source is")
if not re.search(r"gptokeyb[^.]*PortMaster's", notes):
    faults.append("Notes: it does not say that gptokeyb is PortMaster's")
# Every panel the port is asked to show on, with the largest whole k for 320k x 240k inside it.
panels = [(480, 320), (640, 480), (720, 720), (960, 544), (1024, 768), (1280, 720), (1920, 1152)]
rows = {(int(w), int(h)): int(k) for w, h, k in re.findall(r"^\| *(\d+)×(\d+)[^|]*\| *(\d+)× *\|", notes, re.M)}
for width, height in panels:
    factor = min(width // 320, height // 240)
    if (width, height) not in rows:
        faults.append(f"Notes: no factor for a {width}×{height} panel")
    elif rows[(width, height)] != factor:
        faults.append(f"Notes: {width}×{height} says {rows[(width, height)]}×, but the largest whole factor is {factor}×")
for (width, height), said in rows.items():
    if said != min(width // 320, height // 240):
        faults.append(f"Notes: {width}×{height} says {said}×, but the largest whole factor is {min(width // 320, height // 240)}×")
table = re.search(r"^\| *Button *\| *Action *\|\n\|[-: |]+\|\n((?:\|.*\|\n)+)", controls, re.M)
if not table:
    faults.append("Controls: no | Button | Action | table with rows")
if not re.search(r"^```(sh|bash)\n(.*\n)*?.*scripts/portmaster.*\n(.*\n)*?```$", compile_, re.M):
    faults.append("Compile: no shell block running scripts/portmaster")
if faults:
    print("\n".join(faults))
sys.exit(1 if faults else 0)
EOF
}

# gameinfo.xml is one EmulationStation game whose launcher and picture are in the port and whose
# name is port.json's title; the screenshot is a 640 x 480 PNG of play and the cover one under
# 100 KB.
check_gameinfo_and_pictures() {
  python3 - "$port" <<'EOF'
import json, os, re, struct, sys, zlib
import xml.etree.ElementTree as ET
port = sys.argv[1]
faults = []

def read_rgb(path):
    """The rows of an 8-bit RGB or RGBA PNG file as (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or colour_type not in (2, 6):
        sys.exit(f"{path}: not 8-bit RGB or RGBA")
    size = 4 if colour_type == 6 else 3
    raw, stride, rows, previous = zlib.decompress(idat), width * size, [], bytearray(width * size)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - size] if i >= size else 0
            up, corner = previous[i], previous[i - size] if i >= size else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * size:x * size + 3]) for x in range(width)])
        previous = line
    return rows

try:
    root = ET.parse(os.path.join(port, "gameinfo.xml")).getroot()
except ET.ParseError as error:
    sys.exit(f"gameinfo.xml is not well-formed (XML characters unescaped?): {error}")
games = root.findall("game")
if root.tag != "gameList" or len(games) != 1:
    sys.exit("gameinfo.xml is not a gameList with one game")
game = games[0]
fields = {f: (game.findtext(f) or "").strip() for f in
          ("path", "name", "desc", "releasedate", "developer", "publisher", "genre", "image")}
for name, value in fields.items():
    if not value:
        faults.append(f"gameinfo.xml: no {name}")
try:
    title = json.load(open(os.path.join(port, "port.json")))["attr"]["title"]
except (ValueError, KeyError, TypeError) as error:
    title = None
    faults.append(f"port.json has no attr.title to compare gameinfo.xml's name with: {error}")
if title is not None and fields["name"] != title:
    faults.append(f"gameinfo.xml: name {fields['name']!r} is not port.json's title {title!r}")
if fields["path"] != "./Tangleway.sh":
    faults.append(f"gameinfo.xml: path {fields['path']!r} is not ./Tangleway.sh")
if not re.fullmatch(r"\d{8}T000000", fields["releasedate"]):
    faults.append(f"gameinfo.xml: releasedate {fields['releasedate']!r} is not YYYYMMDDT000000")
# The frontend reads the image from the ports folder, where the port's folder is installed.
if not fields["image"].startswith("./tangleway/") or not os.path.isfile(os.path.join(port, fields["image"])):
    faults.append(f"gameinfo.xml: image {fields['image']!r} is not a file of the port's folder")
for picture in ("screenshot.png", "cover.png", "tangleway/cover.png"):
    path = os.path.join(port, picture)
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        faults.append(f"{picture} is not a PNG file")
        continue
    width, height = struct.unpack(">II", head[16:24])
    if (width, height) != (640, 480):
        faults.append(f"{picture} is {width}x{height}, not 640x480")
        continue
    if picture != "screenshot.png" and os.path.getsize(path) >= 100_000:
        faults.append(f"{picture} is {os.path.getsize(path)} bytes, not under 100 KB")
    # Play at an exact 2x: every 2 x 2 block one colour, with the walls' white, the player's red
    # and the heads-up line's texts; gold items on the screenshot, the open exit's green on the cover.
    pixels = read_rgb(path)
    if any(pixels[y][x] != pixels[y - y % 2][x - x % 2] for y in range(height) for x in range(width)):
        faults.append(f"{picture} is not a picture enlarged 2x by pixel replication")
    colours = {pixel for row in pixels for pixel in row}
    wanted = {"white": (255, 255, 255), "red": (255, 0, 0)}
    if picture == "screenshot.png":
        wanted["gold"] = (255, 215, 0)
    else:
        wanted["green"] = (0, 255, 0)
    for name, colour in wanted.items():
        if colour not in colours:
            faults.append(f"{picture} shows no {name}: not a maze being played")
    if not any(pixels[y][x] != (0, 0, 0) for y in range(0, 30) for x in range(width)):
        faults.append(f"{picture} has no heads-up line")
if faults:
    print("\n".join(faults))
sys.exit(1 if faults else 0)
EOF
}

# AArch64 for aarch64; 32-bit ARM, EABI version 5, hard-float for armhf; x86-64 for x86_64; no
# ELF file elsewhere.
check_architectures() {
  local bad=0 arch file header
  for arch in "${architectures[@]}"; do
    while read -r file; do
      if ! header=$(readelf -hW "$file" 2>/dev/null); then
        echo "${file#"$port"/}: not an ELF file"; bad=1; continue
      fi
      case "$arch" in
        aarch64) grep -q 'Machine: *AArch64' <<<"$header" && grep -q 'Class: *ELF64' <<<"$header" ;;
        armhf) grep -q 'Machine: *ARM$' <<<"$header" && grep -q 'Class: *ELF32' <<<"$header" &&
          grep -q 'Flags:.*Version5 EABI.*hard-float ABI' <<<"$header" ;;
        x86_64) grep -q 'Machine: *Advanced Micro Devices X86-64' <<<"$header" && grep -q 'Class: *ELF64' <<<"$header" ;;
      esac || { echo "${file#"$port"/}: not $arch: $(grep -E 'Class|Machine|Flags' <<<"$header" | tr -s ' ' | tr '\n' ';')"; bad=1; }
    done < <(elf_files_of "$arch")
  done
  while read -r file; do
    case "$file" in "$game"/tangleway.aarch64 | "$game"/tangleway.armhf | "$game"/tangleway.x86_64 | "$game"/libs.*/*) continue ;; esac
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
      echo "${file#"$port"/}: an ELF file outside the executables and libs.<arch>/"; bad=1
    fi
  done < <(find "$port" -type f)
  return $bad
}

# True when version $1 is no newer than $2.
no_newer() {
  [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$2" ]
}

# The newest GLIBC_, GLIBCXX_ and CXXABI_ versions any ELF file needs, from its version needs.
check_version_limits() {
  local bad=0 arch file need family version limit
  for arch in "${architectures[@]}"; do
    while read -r file; do
      while read -r need; do
        family=${need%%_*} version=${need#*_}
        case "$family" in
          GLIBC) limit=$glibc_limit ;;
          GLIBCXX) limit=$glibcxx_limit ;;
          CXXABI) limit=$cxxabi_limit ;;
        esac
        no_newer "$version" "$limit" || { echo "${file#"$port"/} needs $need (newer than ${family}_$limit)"; bad=1; }
      done < <(readelf -VW "$file" | sed -n '/Version needs section/,$p' |
        sed -n 's/.*Name: \(\(GLIBC\|GLIBCXX\|CXXABI\)_[0-9.]*\).*/\1/p' | sort -u)
    done < <(elf_files_of "$arch")
  done
  return $bad
}

# Every library an ELF file needs is the system's own or bundled beside it; nothing bundled is
# one a system gives; every bundled library is reached from the game through needed libraries,
# and every needed library gives the file that needs it at least one symbol it uses.
check_needed_libraries() {
  local bad=0 arch
  for arch in "${architectures[@]}"; do
    python3 - "$game" "$arch" "$system_libraries" <<'EOF' || bad=1
import os, re, subprocess, sys
game, arch, system = sys.argv[1], sys.argv[2], sys.argv[3].split()
libs = os.path.join(game, f"libs.{arch}")
faults = []

def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True, capture_output=True, text=True).stdout

def needed(path):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", readelf("-d", path))

def symbols(path):
    """The dynamic symbols the file imports and those it defines, without versions."""
    imported, defined = set(), set()
    for line in readelf("--dyn-syms", path).splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[0].endswith(":") and fields[7]:
            name = fields[7].split("@")[0]
            (imported if fields[6] == "UND" else defined).add(name)
    return imported, defined

bundled = sorted(os.listdir(libs))
for name in bundled:
    if name in system:
        faults.append(f"libs.{arch}/{name}: a library every system gives, bundled")
reached, pending = set(), [os.path.join(game, f"tangleway.{arch}")]
while pending:
    path = pending.pop()
    imported = symbols(path)[0]
    for name in needed(path):
        if name in system:
            continue
        library = os.path.join(libs, name)
        where = os.path.relpath(path, game)
        if not os.path.isfile(library):
            faults.append(f"{where} needs {name}: neither the system's nor in libs.{arch}/")
            continue
        if not imported & symbols(library)[1]:
            faults.append(f"{where} needs libs.{arch}/{name} but uses none of its symbols")
        if name not in reached:
            reached.add(name)
            pending.append(library)
for name in bundled:
    if name not in reached:
        faults.append(f"libs.{arch}/{name}: bundled, but nothing the game loads needs it")
if faults:
    print("\n".join(faults))
sys.exit(1 if faults else 0)
EOF
  done
  return $bad
}

# licenses/ is flat, one LICENSE.<component>.txt each: the game's (its LICENSE as in the source),
# the font's, and for every bundled library one licence naming it, with what it covers.
check_licences() {
  local bad=0 arch file name covering
  [ -z "$(find "$game/licenses" -mindepth 1 ! -type f)" ] || { echo "licenses/ is not flat: $(find "$game/licenses" -mindepth 1 ! -type f)"; bad=1; }
  for file in "$game"/licenses/*; do
    [[ "${file##*/}" =~ ^LICENSE\.[A-Za-z0-9._+-]+\.txt$ ]] || { echo "licenses/${file##*/} is not named LICENSE.<component>.txt"; bad=1; }
    [ -s "$file" ] || { echo "licenses/${file##*/} is empty"; bad=1; }
  done
  cmp -s "$top/LICENSE" "$game/licenses/LICENSE.tangleway.txt" || { echo "licenses/LICENSE.tangleway.txt is not the game's LICENSE"; bad=1; }
  grep -q 'fonts/visitor2.ttf' "$game/licenses/LICENSE.proggytiny.txt" 2>/dev/null ||
    { echo "licenses/LICENSE.proggytiny.txt is missing or does not say it covers fonts/visitor2.ttf"; bad=1; }
  for arch in "${architectures[@]}"; do
    while read -r name; do
      covering=$(grep -l "^  libs\.$arch/$name: " "$game"/licenses/LICENSE.*.txt || true)
      if [ -z "$covering" ]; then
        echo "libs.$arch/$name: no licence in licenses/ says it covers it"; bad=1
      elif [ "$(wc -l <<<"$covering")" -ne 1 ]; then
        echo "libs.$arch/$name: more than one licence covers it: $(echo $covering)"; bad=1
      fi
    done < <(find "$game/libs.$arch" -type f -printf '%f\n' | LC_ALL=C sort)
    grep -q "^  libs\.$arch/libSDL-1\.2\.so\.0: " "$game/licenses/LICENSE.sdl12-compat.txt" 2>/dev/null ||
      { echo "licenses/LICENSE.sdl12-compat.txt is missing or does not cover libs.$arch/libSDL-1.2.so.0"; bad=1; }
  done
  # Every licence of a bundled component covers something that is there.
  for file in "$game"/licenses/LICENSE.*.txt; do
    case "${file##*/}" in LICENSE.tangleway.txt | LICENSE.proggytiny.txt) continue ;; esac
    while read -r name; do
      [ -f "$game/${name%:}" ] || { echo "licenses/${file##*/} covers ${name%:}, which is not in the port"; bad=1; }
    done < <(sed -n 's/^  \(libs\.[^ ]*:\) .*/\1/p' "$file")
    grep -q '^  libs\.' "$file" || { echo "licenses/${file##*/} covers no bundled file"; bad=1; }
  done
  return $bad
}

# The launcher as the port repository takes it: without its run bit, #!/bin/bash, LF line ends,
# the standard steps in their order (the game's run bit healed just before it runs, pm_finish
# last), no trap, pkill or wait of its own, no longer than comparable ports', and shellcheck
# clean (control.txt, which it sources, sets the variables shellcheck cannot see).
check_launcher() {
  local launcher=$port/Tangleway.sh bad=0
  [ "$(stat -c %a "$launcher")" = 644 ] || { echo "Tangleway.sh has mode $(stat -c %a "$launcher"), not 644"; bad=1; }
  [ "$(head -n 1 "$launcher")" = '#!/bin/bash' ] || { echo "Tangleway.sh starts with '$(head -n 1 "$launcher")', not #!/bin/bash"; bad=1; }
  ! grep -q $'\r' "$launcher" || { echo "Tangleway.sh has CR line ends"; bad=1; }
  [ "$(wc -l <"$launcher")" -le "$launcher_lines" ] || { echo "Tangleway.sh has $(wc -l <"$launcher") lines, more than $launcher_lines"; bad=1; }
  python3 - "$launcher" <<'EOF' || bad=1
import re, sys
lines = [line.strip() for line in open(sys.argv[1], encoding="utf-8", errors="replace")]
code = [(number, line) for number, line in enumerate(lines, 1) if line and not line.startswith("#")]
steps = [
    ("the control folder", r'^XDG_DATA_HOME=\$\{XDG_DATA_HOME:-\$HOME/\.local/share\}$'),
    ("/opt/system/Tools/PortMaster", r'^if \[ -d "/opt/system/Tools/PortMaster/" \]; then$'),
    ("/opt/tools/PortMaster", r'^elif \[ -d "/opt/tools/PortMaster/" \]; then$'),
    ("$XDG_DATA_HOME/PortMaster", r'^elif \[ -d "\$XDG_DATA_HOME/PortMaster/" \]; then$'),
    ("/roms/ports/PortMaster", r'^controlfolder="/roms/ports/PortMaster"$'),
    ("control.txt", r'^source "\$controlfolder/control\.txt"$'),
    ("the firmware's mod file", r'^\[ -f "\$controlfolder/mod_\$\{CFW_NAME\}\.txt" \] && source "\$controlfolder/mod_\$\{CFW_NAME\}\.txt"$'),
    ("get_controls", r'^get_controls$'),
    ("GAMEDIR", r'^GAMEDIR="/\$directory/ports/tangleway"$'),
    ("log.txt", r'^exec > >\(tee "\$GAMEDIR/log\.txt"\) 2>&1$'),
    ("the libraries, with no empty entry", r'^export LD_LIBRARY_PATH="\$GAMEDIR/libs\.\$\{DEVICE_ARCH\}\$\{LD_LIBRARY_PATH:\+:\$LD_LIBRARY_PATH\}"$'),
    ("the pad mapping", r'^export SDL_GAMECONTROLLERCONFIG="\$sdl_controllerconfig"$'),
    ("$GPTOKEYB", r'^\$GPTOKEYB "tangleway\.\$\{DEVICE_ARCH\}" &$'),
    ("pm_platform_helper", r'^pm_platform_helper "\$GAMEDIR/tangleway\.\$\{DEVICE_ARCH\}"$'),
    ("the game's run bit", r'^\$ESUDO chmod \+x "\$GAMEDIR/tangleway\.\$\{DEVICE_ARCH\}"$'),
    ("the game", r'^"\./tangleway\.\$\{DEVICE_ARCH\}"$'),
    ("pm_finish", r'^pm_finish$'),
]
faults, after, previous = [], 0, None
for name, pattern in steps:
    found = [number for number, line in code if re.match(pattern, line)]
    if not found:
        faults.append(f"Tangleway.sh: no line for {name} ({pattern})")
    elif found[0] < after:
        faults.append(f"Tangleway.sh: {name} (line {found[0]}) comes before {previous} (line {after}), not after it")
    else:
        after, previous = found[0], name
if code and not re.match(r"^pm_finish$", code[-1][1]):
    faults.append(f"Tangleway.sh: its last line is {code[-1][1]!r}, not pm_finish")
for number, line in code:
    if re.search(r"\b(trap|pkill|killall|wait)\b", line):
        faults.append(f"Tangleway.sh line {number}: {line!r} (pm_finish stops what the port started)")
if faults:
    print("\n".join(faults))
sys.exit(1 if faults else 0)
EOF
  bash -n "$launcher" || bad=1
  shellcheck -e SC1090,SC1091,SC2154 "$launcher" || bad=1
  return $bad
}

# The zip holds, sorted and made on Unix with one fixed time, Tangleway.sh and tangleway/ with
# port.json: the folder's files with their bytes and modes, the launcher and the games executable.
check_zip() {
  python3 - "$zip" "$port" <<'EOF'
import os, stat, sys, zipfile
zip_path, port = sys.argv[1], sys.argv[2]
faults = []
executable = {"Tangleway.sh", "tangleway/tangleway.aarch64", "tangleway/tangleway.armhf", "tangleway/tangleway.x86_64"}
with zipfile.ZipFile(zip_path) as archive:
    entries = archive.infolist()
    names = [e.filename for e in entries]
    if names != sorted(names):
        faults.append("the entries are not sorted")
    if len({e.date_time for e in entries}) != 1:
        faults.append("the entries do not share one time")
    expected = {"Tangleway.sh": os.path.join(port, "Tangleway.sh"),
                "tangleway/port.json": os.path.join(port, "port.json")}
    for folder, _, files in os.walk(os.path.join(port, "tangleway")):
        for name in files:
            path = os.path.join(folder, name)
            expected[os.path.relpath(path, port)] = path
    files = {e.filename: e for e in entries if not e.is_dir()}
    for name in sorted(set(files) - set(expected)):
        faults.append(f"{name}: in the zip but not in the port")
    for name in sorted(set(expected) - set(files)):
        faults.append(f"{name}: missing from the zip")
    for name in sorted(set(files) & set(expected)):
        entry, path = files[name], expected[name]
        mode = entry.external_attr >> 16
        wanted = 0o755 if name in executable else stat.S_IMODE(os.stat(path).st_mode)
        if entry.create_system != 3 or not stat.S_ISREG(mode):
            faults.append(f"{name}: no Unix file mode")
        elif stat.S_IMODE(mode) != wanted:
            faults.append(f"{name}: mode {stat.S_IMODE(mode):o} in the zip, not {wanted:o}")
        with open(path, "rb") as f:
            if archive.read(entry) != f.read():
                faults.append(f"{name}: bytes differ from the port's")
if faults:
    print("\n".join(faults))
sys.exit(1 if faults else 0)
EOF
}

check "layout of the port's folder" check_layout
check "port.json (version 4, arch, min_glibc)" check_port_json
check "README.md (Notes, Controls, Compile; the factor on each panel)" check_readme
check "gameinfo.xml, screenshot.png and cover.png" check_gameinfo_and_pictures
check "ELF architectures (AArch64; ARM EABI5 hard-float; x86-64)" check_architectures
check "needs no newer than GLIBC_$glibc_limit, GLIBCXX_$glibcxx_limit, CXXABI_$cxxabi_limit" check_version_limits
check "every needed library the system's or bundled, and nothing more bundled" check_needed_libraries
check "licences (flat, one LICENSE.<component>.txt each)" check_licences
check "the launcher (mode, #!/bin/bash, LF, standard steps, length, shellcheck)" check_launcher
check "the zip's entries, bytes and modes" check_zip
echo "static_check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
