#!/usr/bin/env python3
"""Writes the build into a web site's service worker (SITE/sw.js): the name of its cache, made
from the contents of every file a visit loads and of the service worker's own code, and those
files with their SHA-256 (subresource integrity). With --list, prints each file of SITE with its
kind instead ("KIND PATH" a line, sorted), the one list of what a visit loads that scripts/web and
scripts/web-perf read too:
  game    what every visit loads
  app     the manifest, the service worker and the icons, which browsers load as they need them
  linked  the licences the page links, never loaded
The service worker keeps the game's and the app's files but itself.
Usage: web-offline.py [--list] SITE"""
import base64
import hashlib
import json
import os
import re
import sys


def kind(path):
    """What the file at PATH (from the site's top, with /) is to a visit."""
    if "LICENSE" in path.rsplit("/", 1)[-1] or path.startswith("licenses/"):
        return "linked"
    if path in ("sw.js", "manifest.webmanifest") or path.startswith("icons/"):
        return "app"
    return "game"


def site_files(site):
    """Every file of SITE, by its path from the top with /, sorted."""
    return sorted(os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
                  for folder, _, names in os.walk(site) for name in names)


def main():
    args = sys.argv[1:]
    list_only = args[:1] == ["--list"]
    if list_only:
        args = args[1:]
    if len(args) != 1:
        sys.exit("usage: web-offline.py [--list] SITE")
    site = args[0]
    if list_only:
        for path in site_files(site):
            print(kind(path), path)
        return
    worker = os.path.join(site, "sw.js")
    files = []
    for path in site_files(site):
        if path == "sw.js" or kind(path) == "linked":
            continue
        with open(os.path.join(site, path), "rb") as f:
            digest = hashlib.sha256(f.read()).digest()
        files.append((path, "sha256-" + base64.b64encode(digest).decode()))
    with open(worker, encoding="utf-8") as f:
        text = f.read()
    build_line = re.compile(r"^const Build = .*;$", re.M)
    if len(build_line.findall(text)) != 1:
        sys.exit(f"web-offline.py: {worker} has no line 'const Build = ...;'")
    # The name changes with every file, and with the service worker's own code too.
    listing = "".join(f"{p} {h}\n" for p, h in files) + build_line.sub("", text)
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]
    line = "const Build = " + json.dumps({"version": version, "files": files}, separators=(",", ":")) + ";"
    text = build_line.sub(lambda _: line, text)
    with open(worker, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"web: the service worker keeps {len(files)} files as build {version}")


if __name__ == "__main__":
    main()
