#!/usr/bin/env bash
# Static checks of the built PortMaster port, without running it: the folder's layout, port.json
# and gameinfo.xml, the pictures' size, every ELF file's architecture and the newest glibc and
# libstdc++ versions it needs (read with readelf), that every library needed is the device's or
# bundled, a licence for every bundled library, the zip's entries, bytes and file modes, and the
# launcher through shellcheck. Prints each check's faults and exits 1 if any check failed.
# Usage: tests/portmaster/static_check.sh [PORT_FOLDER [ZIP]]
#   (default: dist/portmaster/tangleway and dist/portmaster/tangleway.zip, as scripts/portmaster
#   builds them)
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
port=$(readlink -m "${1:-dist/portmaster/tangleway}")
zip=$(readlink -m "${2:-dist/portmaster/tangleway.zip}")
game=$port/tangleway

# The newest versions the oldest firmware (ArkOS: glibc 2.30, GCC 9's libstdc++) gives.
glibc_limit=2.30 glibcxx_limit=3.4.26 cxxabi_limit=1.3.12
# What every device's system gives: the C library, libstdc++, libgcc, zlib and SDL2.
system_libraries=" libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 libresolv.so.2 ld-linux-aarch64.so.1 ld-linux-armhf.so.3 libstdc++.so.6 libgcc_s.so.1 libz.so.1 libSDL2-2.0.so.0 "
architectures=(aarch64 armhf)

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

check_layout() {
  local bad=0 entry
  for entry in port.json README.md screenshot.png cover.png gameinfo.xml Tangleway.sh tangleway; do
    [ -e "$port/$entry" ] || { echo "missing $entry"; bad=1; }
  done
  local extra
  extra=$(find "$port" -mindepth 1 -maxdepth 1 -printf '%f\n' |
    grep -vxE 'port\.json|README\.md|screenshot\.png|cover\.png|gameinfo\.xml|Tangleway\.sh|tangleway' || true)
  [ -z "$extra" ] || { echo "unexpected beside the launcher: $extra"; bad=1; }
  for entry in tangleway.aarch64 tangleway.armhf fonts/visitor2.ttf cover.png licenses/LICENSE \
    licenses/visitor2.LICENSE.txt licenses/LIBRARIES; do
    [ -s "$game/$entry" ] || { echo "missing or empty tangleway/$entry"; bad=1; }
  done
  for entry in libSDL-1.2.so.0 libSDL_ttf-2.0.so.0 libSDL_image-1.2.so.0; do
    for arch in "${architectures[@]}"; do
      [ -s "$game/libs.$arch/$entry" ] || { echo "missing tangleway/libs.$arch/$entry"; bad=1; }
    done
  done
  for entry in "$port/Tangleway.sh" "$game/tangleway.aarch64" "$game/tangleway.armhf"; do
    [ -x "$entry" ] || { echo "not executable: ${entry#"$port"/}"; bad=1; }
  done
  return $bad
}

check_port_json() {
  jq -e '
    .version == 2 and .name == "tangleway.zip" and .items == ["Tangleway.sh", "tangleway"]
    and has("items_opt") and .items_opt == null
    and (.attr.title | type == "string" and length > 0)
    and (.attr.desc | type == "string" and length > 0)
    and .attr.inst == "Ready to run." and (.attr.genres | index("puzzle")) != null
    and (.attr.porter | type == "array" and length > 0) and .attr.image == {}
    and .attr.rtr == true and .attr.runtime == null and .attr.reqs == []
    and (.attr.arch | sort) == ["aarch64", "armhf"]
    and (.attr | has("min_glibc") | not)' "$port/port.json" >/dev/null ||
    { echo "port.json is not valid JSON or lacks what PortMaster reads:"; jq . "$port/port.json" 2>&1; return 1; }
}

# gameinfo.xml is one EmulationStation game whose launcher and picture are in the port; the
# screenshot and the cover are PNG files of at least 640 x 480.
check_gameinfo_and_pictures() {
  python3 - "$port" <<'EOF'
import os, re, struct, sys, zlib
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
    sys.exit(f"gameinfo.xml is not well-formed: {error}")
games = root.findall("game")
if root.tag != "gameList" or len(games) != 1:
    sys.exit("gameinfo.xml is not a gameList with one game")
game = games[0]
fields = {f: (game.findtext(f) or "").strip() for f in
          ("path", "name", "desc", "releasedate", "developer", "publisher", "genre", "image")}
for name, value in fields.items():
    if not value:
        faults.append(f"gameinfo.xml: no {name}")
if fields["path"] != "./Tangleway.sh":
    faults.append(f"gameinfo.xml: path {fields['path']!r} is not ./Tangleway.sh")
if not re.fullmatch(r"\d{8}T000000", fields["releasedate"]):
    faults.append(f"gameinfo.xml: releasedate {fields['releasedate']!r} is not YYYYMMDDT000000")
# The frontend reads the image from the ports folder, where the port's folder is installed.
if not fields["image"].startswith("./tangleway/") or not os.path.isfile(os.path.join(port, fields["image"])):
    faults.append(f"gameinfo.xml: image {fields['image']!r} is not a file of the port's folder")
for picture in ("screenshot.png", "cover.png", "tangleway/cover.png"):
    with open(os.path.join(port, picture), "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        faults.append(f"{picture} is not a PNG file")
        continue
    width, height = struct.unpack(">II", head[16:24])
    if width < 640 or height < 480:
        faults.append(f"{picture} is {width}x{height}, smaller than 640x480")
        continue
    # Play at an exact 2x: every 2 x 2 block one colour, with the walls' white, the player's red
    # and the heads-up line's texts; gold items on the screenshot, the open exit's green on the cover.
    pixels = read_rgb(os.path.join(port, picture))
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
print("\n".join(faults))
sys.exit(1 if faults else 0)
EOF
}

# AArch64 for aarch64; 32-bit ARM, EABI version 5, hard-float for armhf; no ELF file elsewhere.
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
      esac || { echo "${file#"$port"/}: not $arch: $(grep -E 'Class|Machine|Flags' <<<"$header" | tr -s ' ' | tr '\n' ';')"; bad=1; }
    done < <(elf_files_of "$arch")
  done
  while read -r file; do
    case "$file" in "$game"/tangleway.aarch64 | "$game"/tangleway.armhf | "$game"/libs.aarch64/* | "$game"/libs.armhf/*) continue ;; esac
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

# Every library an ELF file needs is the device's own or bundled beside it.
check_needed_libraries() {
  local bad=0 arch file name
  for arch in "${architectures[@]}"; do
    while read -r file; do
      for name in $(readelf -dW "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
        [[ "$system_libraries" == *" $name "* ]] && continue
        [ -f "$game/libs.$arch/$name" ] || { echo "${file#"$port"/} needs $name: neither the device's nor in libs.$arch/"; bad=1; }
      done
    done < <(elf_files_of "$arch")
  done
  return $bad
}

# licenses/ holds the game's licence as in the source, the font's, and for each bundled library
# a line of LIBRARIES naming a copyright file that is there.
check_licences() {
  local bad=0 arch file line licence
  cmp -s "$top/LICENSE" "$game/licenses/LICENSE" || { echo "licenses/LICENSE is not the game's LICENSE"; bad=1; }
  for arch in "${architectures[@]}"; do
    while read -r file; do
      line=$(grep "^libs.$arch/${file##*/} " "$game/licenses/LIBRARIES" || true)
      licence=${line##* }
      if [ -z "$line" ]; then
        echo "libs.$arch/${file##*/}: no line in licenses/LIBRARIES"; bad=1
      elif [ ! -s "$game/licenses/$licence" ]; then
        echo "libs.$arch/${file##*/}: its licence licenses/$licence is missing or empty"; bad=1
      fi
    done < <(find "$game/libs.$arch" -type f | LC_ALL=C sort)
  done
  return $bad
}

# The zip holds, sorted and made on Unix with one fixed time, Tangleway.sh and tangleway/ with
# port.json: the folder's files with their bytes and modes.
check_zip() {
  python3 - "$zip" "$port" <<'EOF'
import os, stat, sys, zipfile
zip_path, port = sys.argv[1], sys.argv[2]
faults = []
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
        if entry.create_system != 3 or not stat.S_ISREG(mode):
            faults.append(f"{name}: no Unix file mode")
        elif stat.S_IMODE(mode) != stat.S_IMODE(os.stat(path).st_mode):
            faults.append(f"{name}: mode {stat.S_IMODE(mode):o}, the port's {stat.S_IMODE(os.stat(path).st_mode):o}")
        with open(path, "rb") as f:
            if archive.read(entry) != f.read():
                faults.append(f"{name}: bytes differ from the port's")
    for name in ("Tangleway.sh", "tangleway/tangleway.aarch64", "tangleway/tangleway.armhf"):
        if name in files and stat.S_IMODE(files[name].external_attr >> 16) != 0o755:
            faults.append(f"{name}: not 755 in the zip")
print("\n".join(faults))
sys.exit(1 if faults else 0)
EOF
}

check_launcher() {
  bash -n "$port/Tangleway.sh" && shellcheck "$port/Tangleway.sh"
}

check "layout of the port's folder" check_layout
check "port.json" check_port_json
check "gameinfo.xml, screenshot.png and cover.png" check_gameinfo_and_pictures
check "ELF architectures (AArch64; ARM EABI5 hard-float)" check_architectures
check "needs no newer than GLIBC_$glibc_limit, GLIBCXX_$glibcxx_limit, CXXABI_$cxxabi_limit" check_version_limits
check "every needed library the device's or bundled" check_needed_libraries
check "licences" check_licences
check "the zip's entries, bytes and modes" check_zip
check "the launcher (bash -n, shellcheck)" check_launcher
echo "static_check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
