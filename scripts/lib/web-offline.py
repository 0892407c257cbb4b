#!/usr/bin/env python3
"""Writes the build into a web site's service worker (SITE/sw.js): the name of its cache, made
from the contents of every file a visit loads and of the service worker's own code, and those
files with their SHA-256 (subresource integrity). The files a visit loads are all but sw.js and the licences the page links.
Usage: web-offline.py SITE"""
import base64
import hashlib
import json
import os
import re
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: web-offline.py SITE")
    site = sys.argv[1]
    worker = os.path.join(site, "sw.js")
    files = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if path == "sw.js" or "LICENSE" in name or path.startswith("licenses/"):
                continue
            with open(os.path.join(site, path), "rb") as f:
                digest = hashlib.sha256(f.read()).digest()
            files.append((path, "sha256-" + base64.b64encode(digest).decode()))
    files.sort()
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
