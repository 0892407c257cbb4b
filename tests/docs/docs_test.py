#!/usr/bin/env python3
"""What the documents name exists: every relative link and its anchor, every path of the source
tree, script (by its path or its file name alone), test command phase, CMake preset and CMake
option that README.md and docs/*.md name; and every CMake option of the project is named in
docs/BUILDING.md. Paths the builds write inside the tree's folders (the Debian packages' trees of
CMakePresets.json, debhelper's debian/tmp and each package's staging folder) are outputs, not
sources, and are taken as they are.

Usage: docs_test.py [SOURCE_DIR]   (default: the tree this file is in)
Prints one line for each name that points at nothing, with the document and line that names it,
and exits 1 if there is any.
"""

import json
import os
import re
import subprocess
import sys
import unicodedata

top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
documents = ["README.md"] + sorted(
    os.path.join("docs", name) for name in os.listdir(os.path.join(top, "docs")) if name.endswith(".md"))

# The first folder or file of a path in the source tree. Paths that start elsewhere are the
# artefacts' own (build/, dist/, a port's libs/, fonts/ beside an executable) or another system's.
tree_roots = {"engine", "maze", "gfx", "states", "platform", "scripts", "tests", "tools", "packaging",
              "debian", "docs", "cmake", "bench", ".ci"}
tree_files = {"CMakeLists.txt", "CMakePresets.json", "LICENSE", "README.md", ".gitattributes", ".gitignore"}

skipped_folders = {"build", "dist", ".git", "node_modules"}


def tree_files_all():
    """Every file of the source tree, as a path relative to its top."""
    found = set()
    for folder, subfolders, files in os.walk(top):
        subfolders[:] = [name for name in subfolders if name not in skipped_folders]
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), top))
    return found


def generated_paths():
    """Folders the builds write inside the source tree's own folders (build/ and dist/ are outside
    tree_roots anyway): each configure preset's binaryDir there, debhelper's debian/tmp and its
    bookkeeping, and the staging folder debhelper makes for each package of debian/control."""
    paths = {"debian/tmp", "debian/.debhelper", "debian/files", "debian/debhelper-build-stamp"}
    presets_file = os.path.join(top, "CMakePresets.json")
    if os.path.exists(presets_file):
        with open(presets_file, encoding="utf-8") as file:
            for preset in json.load(file).get("configurePresets", []):
                folder = preset.get("binaryDir", "").replace("${presetName}", preset["name"])
                if folder.startswith("${sourceDir}/"):
                    paths.add(folder[len("${sourceDir}/"):])
    control = os.path.join(top, "debian", "control")
    if os.path.exists(control):
        with open(control, encoding="utf-8") as file:
            paths.update("debian/" + name for name in re.findall(r"^Package:\s*(\S+)", file.read(), re.M))
    return paths


faults = []


def fault(document, number, text):
    faults.append(f"{document}:{number}: {text}")


def slug(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"[`*]", "", heading.strip().lower())
    text = "".join(c for c in text if c in " -_" or unicodedata.category(c)[0] in "LN")
    return text.replace(" ", "-")


def anchors(path):
    found, seen = set(), {}
    with open(path, encoding="utf-8") as file:
        fenced = False
        for line in file:
            if line.startswith("```"):
                fenced = not fenced
            match = None if fenced else re.match(r"#+ (.*)", line)
            if match:
                base = slug(match.group(1))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
    return found


def phases():
    listing = subprocess.run(["bash", os.path.join(top, "scripts", "test"), "--list"], capture_output=True,
                             text=True, check=True).stdout
    return {line.split()[0] for line in listing.splitlines() if line.strip()}


def presets():
    path = os.path.join(top, "CMakePresets.json")
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as file:
        data = json.load(file)
    return {preset["name"] for kind in ("configurePresets", "buildPresets", "testPresets", "workflowPresets")
            for preset in data.get(kind, [])}


def cmake_options():
    """TANGLEWAY_* cache settings of the project's CMake files: option() and set(... CACHE ...)."""
    names = set()
    for folder, subfolders, files in os.walk(top):
        subfolders[:] = [name for name in subfolders if name not in {"build", "dist", ".git", "node_modules"}]
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                with open(os.path.join(folder, name), encoding="utf-8") as file:
                    text = file.read()
                names.update(re.findall(r"\boption\(\s*(TANGLEWAY_\w+)", text))
                names.update(re.findall(r"\bset\(\s*(TANGLEWAY_\w+)\s[^)]*\bCACHE\b", text))
    return names


def mentioned_in_code(name):
    """Whether a TANGLEWAY_* name is read or set anywhere in the project but its documents."""
    pattern = re.compile(rf"\b{name}\b")
    for path in all_files:
        if path.endswith(".md"):
            continue
        try:
            with open(os.path.join(top, path), encoding="utf-8") as file:
                if pattern.search(file.read()):
                    return True
        except (UnicodeDecodeError, OSError):
            continue
    return False


def check_path(document, number, path):
    path = path.rstrip(".,:;")
    # Placeholders (NAME, <arch>, ..., a glob) stand for any name: the fixed part before them must exist.
    parts = []
    for part in path.split("/"):
        if re.search(r"[<>*…]|\.\.\.|^[A-Z][A-Z_]+(\.[a-z]+)?$", part):
            break
        parts.append(part)
    fixed = "/".join(parts)
    if any(fixed == output or fixed.startswith(output + "/") for output in generated):
        return
    if parts and not os.path.lexists(os.path.join(top, *parts)):
        fault(document, number, f"names {path}, which is not in the source tree")


# Files a build writes that the documents name by their file name alone.
generated_names = {"tangleway.js"}  # emscripten's loader of the game's wasm, in dist/web/


def check_file_name(document, number, name):
    """A script or source named by its file name alone must be a file of the tree."""
    if name not in file_names and name not in generated_names:
        fault(document, number, f"names {name}, which no file of the source tree is called")


def preset_spans(line):
    """The code spans a line calls presets: "the `a`, `b` and `c` presets", "preset `a`"."""
    names = []
    for group in re.findall(r"((?:`[^`]+`(?:, | and | or )?)+) presets?\b", line):
        names += code_span.findall(group)
    names += re.findall(r"\bpresets? `([^`]+)`", line)
    return names


all_files = tree_files_all()
file_names = {os.path.basename(path) for path in all_files}
generated = generated_paths()
phase_names = phases()
preset_names = presets()
option_names = cmake_options()
code_span = re.compile(r"`([^`]+)`")
link = re.compile(r"\]\(([^)\s]+)\)")
script_name = re.compile(r"[\w.-]+\.(?:sh|py|cmake|cpp|js)$")

for document in documents:
    folder = os.path.dirname(os.path.join(top, document))
    with open(os.path.join(top, document), encoding="utf-8") as file:
        lines = file.read().splitlines()
    fenced = False
    preset_column = None
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        # Presets: those a line calls presets, and a table's column headed "presets".
        named_presets = [] if fenced else preset_spans(line)
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if cells is None:
            preset_column = None
        elif (preset_column is None and number < len(lines) and re.fullmatch(r"\|[\s:|-]+", lines[number].strip())
              and any("preset" in cell.lower() for cell in cells)):
            preset_column = next(index for index, cell in enumerate(cells) if "preset" in cell.lower())
        elif preset_column is not None and preset_column < len(cells):
            named_presets += code_span.findall(cells[preset_column])
        for name in named_presets:
            if re.fullmatch(r"[a-z0-9][a-z0-9_-]*", name) and name not in preset_names:
                fault(document, number, f"names the preset {name}, which CMakePresets.json does not hold")
        # Links to other documents and files, and their anchors.
        for target in link.findall(line) if not fenced else []:
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(folder, path)) if path else os.path.join(top, document)
            if not os.path.lexists(resolved):
                fault(document, number, f"links {target}, which does not exist")
            elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                fault(document, number, f"links {target}: {os.path.relpath(resolved, top)} has no heading #{anchor}")
        # What code spans and command lines name.
        spans = [line] if fenced else code_span.findall(line)
        for span in spans:
            words = span.split()
            for index, word in enumerate(words):
                word = word.strip("\"'()[],;")
                first = word.split("/")[0]
                if (first in tree_roots and "/" in word) or word in tree_files:
                    check_path(document, number, word)
                elif "/" not in word and script_name.match(word):
                    check_file_name(document, number, word)
                if word.startswith("--preset"):
                    name = word.partition("=")[2] or (words[index + 1] if index + 1 < len(words) else "")
                    if name and not re.match(r"<|[A-Z][A-Z_]*$", name) and name not in preset_names:
                        fault(document, number, f"names the preset {name}, which CMakePresets.json does not hold")
                for option in re.findall(r"-D(TANGLEWAY_\w+)", word):
                    if option not in option_names:
                        fault(document, number, f"sets -D{option}, which is no CMake option of the project")
                for name in re.findall(r"\b(TANGLEWAY_[A-Z0-9_]+)\b", word):
                    if name not in option_names and not mentioned_in_code(name):
                        fault(document, number, f"names {name}, which nothing in the project reads or sets")
            # The test command's phases: `bash scripts/test PHASE...`.
            match = re.search(r"\bscripts/test((?: +[a-z][a-z0-9-]*)+)", span)
            if match:
                for name in match.group(1).split():
                    if name not in phase_names:
                        fault(document, number, f"names the phase {name}, which scripts/test --list does not give")

# Every CMake option is told in BUILDING.md, with what it does.
with open(os.path.join(top, "docs", "BUILDING.md"), encoding="utf-8") as file:
    building = file.read()
for option in sorted(option_names):
    if not re.search(rf"\b{option}\b", building):
        fault("docs/BUILDING.md", 1, f"does not name the CMake option {option}")

for line in faults:
    print(line)
if faults:
    print(f"docs_test: {len(faults)} name(s) in the documents point at nothing (above)", file=sys.stderr)
    sys.exit(1)
print(f"docs_test: every name in {', '.join(documents)} exists")
