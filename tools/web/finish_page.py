#!/usr/bin/env python3
"""Finishes the browser build after the link: the app's icons and manifest beside the page, the
offline worker (sw.js) with the build's version and the hash of each of its files, and a gzip copy
of each large file for servers that send files precompressed (tools/web/serve.py does).

usage: finish_page.py BUILD_FOLDER PAGE_SOURCES ICON_SVG
BUILD_FOLDER holds index.html, .js, .wasm and .data; PAGE_SOURCES holds sw.js and
manifest.webmanifest. Run again on a changed folder, it writes a new version; the version is made
of the files' contents only, so the same files always give the same version.
"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

PAGE = ["index.html", "index.js", "index.wasm", "index.data"]
ICONS = {"icon-192.png": 192, "icon-512.png": 512}
MANIFEST = "manifest.webmanifest"
# Small files gain little and cost a request's worth of bookkeeping.
PRECOMPRESS = ["index.js", "index.wasm", "index.data"]


def fail(why):
    sys.exit(f"finish_page.py: {why}")


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def newer(target, source):
    return os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source)


def make_icons(build, svg):
    for name, size in ICONS.items():
        out = os.path.join(build, name)
        if newer(out, svg):
            continue
        tool = shutil.which("rsvg-convert")
        if not tool:
            fail("rsvg-convert is missing to draw the app's icons (Debian package librsvg2-bin)")
        r = subprocess.run([tool, "-w", str(size), "-h", str(size), "-o", out, svg],
                           capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"cannot draw {name} from {svg}: {r.stderr.strip()}")


def precompress(build, name):
    source = os.path.join(build, name)
    target = source + ".gz"
    tmp = target + ".part"
    # mtime 0 and no file name: the same file always gives the same bytes.
    with open(source, "rb") as f, open(tmp, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as z:
            shutil.copyfileobj(f, z, 1 << 20)
    os.replace(tmp, target)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    build, sources, svg = sys.argv[1:]
    for name in PAGE:
        if not os.path.isfile(os.path.join(build, name)):
            fail(f"{build} has no {name} (link the page first)")
    for name in ["sw.js", MANIFEST]:
        if not os.path.isfile(os.path.join(sources, name)):
            fail(f"{sources} has no {name}")
    if not os.path.isfile(svg):
        fail(f"the icon's picture {svg} does not exist")

    make_icons(build, svg)
    shutil.copyfile(os.path.join(sources, MANIFEST), os.path.join(build, MANIFEST))
    files = {name: sha256(os.path.join(build, name)) for name in PAGE + [MANIFEST] + list(ICONS)}
    version = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]

    with open(os.path.join(sources, "sw.js")) as f:
        worker = f.read()
    placeholder = "const BUILD = null;"
    if worker.count(placeholder) != 1:
        fail(f"{sources}/sw.js must hold the line \"{placeholder}\" once")
    build_line = "const BUILD = " + json.dumps({"version": version, "files": files}) + ";"
    tmp = os.path.join(build, "sw.js.part")
    with open(tmp, "w") as f:
        f.write(worker.replace(placeholder, build_line))
    os.replace(tmp, os.path.join(build, "sw.js"))

    for name in PRECOMPRESS:
        precompress(build, name)
    print(f"browser build {version}: " + ", ".join(
        f"{n} {os.path.getsize(os.path.join(build, n + '.gz')) / 1e6:.2f} MB gzip"
        for n in PRECOMPRESS))


if __name__ == "__main__":
    main()
