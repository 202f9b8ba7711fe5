#!/usr/bin/env python3
"""The desktop package, unpacked into a scratch root with dpkg -x: its files and declared
dependencies, and the installed game run from there under X, whose picture after 120 frames
must be the lobby the game from the build shows for the same seed.

usage: test_package.py PACKAGE_FOLDER SLOTS_BINARY
Exits 77, with a one-line reason, when the folder has no golden-reels_*.deb or no display.
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

PACKAGE_DIR = SLOTS = DEB = None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read_png(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is no PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"{path}: only 8-bit RGB or RGBA is read here")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        f, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                cur[i] = (cur[i] + a) & 0xFF
            elif f == 2:
                cur[i] = (cur[i] + b) & 0xFF
            elif f == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(cur))
        prev = cur
    return width, height, rows, channels


def share_alike(a, b, tolerance=12):
    """The share of pixels whose colours differ by at most `tolerance` in every channel."""
    wa, ha, ra, ca = a
    wb, hb, rb, cb = b
    if (wa, ha) != (wb, hb):
        return 0.0
    same = 0
    for y in range(ha):
        for x in range(wa):
            pa, pb = ra[y][x * ca:x * ca + 3], rb[y][x * cb:x * cb + 3]
            if all(abs(pa[i] - pb[i]) <= tolerance for i in range(3)):
                same += 1
    return same / (wa * ha)


class InstalledGame(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="golden-reels-package-")
        self.root = os.path.join(self.scratch, "root")
        subprocess.run(["dpkg", "-x", DEB, self.root], check=True)

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run_game(self, command, name):
        env = {k: v for k, v in os.environ.items() if k != "SLOTS_ASSETS"}
        env["SDL_AUDIODRIVER"] = "dummy"
        shot = os.path.join(self.scratch, name + ".png")
        r = subprocess.run(command + ["--frames", "120", "--screenshot", shot, "--seed", "7",
                                      "--data-dir", os.path.join(self.scratch, name + "-data")],
                           env=env, capture_output=True, text=True, cwd=self.scratch, timeout=300)
        self.assertEqual(r.returncode, 0, f"{name}: {r.stdout}{r.stderr}")
        return read_png(shot)

    def test_the_package_holds_the_game_its_menu_entry_and_icon(self):
        for f in ["usr/bin/golden-reels", "usr/lib/golden-reels/slots",
                  "usr/share/golden-reels/assets/scenes/Lobby.json",
                  "usr/share/applications/golden-reels.desktop",
                  "usr/share/icons/hicolor/scalable/apps/golden-reels.svg"]:
            self.assertTrue(os.path.isfile(os.path.join(self.root, f)), f"the package has {f}")
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin/golden-reels"), os.X_OK))
        with open(os.path.join(self.root, "usr/share/applications/golden-reels.desktop")) as f:
            entry = f.read()
        self.assertIn("\nExec=golden-reels\n", entry)
        self.assertIn("\nIcon=golden-reels\n", entry)
        depends = subprocess.run(["dpkg-deb", "-f", DEB, "Depends"], capture_output=True,
                                 text=True, check=True).stdout
        for package in ["libsdl2-2.0-0", "libsdl2-image", "libsdl2-ttf", "libsdl2-mixer",
                        "libbox2d", "libsqlite3", "fonts-dejavu-core"]:
            self.assertIn(package, depends, "declared dependencies: " + depends)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", DEB, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_the_version_names_the_project_version_and_the_commit(self):
        version = self.field("Version")
        with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
            project = re.search(r"project\(slots VERSION ([0-9.]+)", f.read()).group(1)
        m = re.fullmatch(r"([0-9.]+)\+([0-9]+)\.g([0-9a-f]{7,40})(\.dirty[0-9]{14})?", version)
        self.assertIsNotNone(m, f"version {version} is VERSION+COUNT.gCOMMIT[.dirtyTIME]")
        self.assertEqual(m.group(1), project)
        self.assertIn(f"_{version}_", os.path.basename(DEB), "the file is named after it")
        git = ["git", "-C", SOURCE]
        if subprocess.run(git + ["rev-parse", "--git-dir"], capture_output=True).returncode == 0:
            count = subprocess.run(git + ["rev-list", "--count", m.group(3)], capture_output=True,
                                   text=True, check=True).stdout.strip()
            self.assertEqual(count, m.group(2), "the count is that of the commit named")
        # A plain `apt install` replaces what is older: the fixed version packages had before,
        # and a package of the commit before this one.
        older = [project, f"{project}+{int(m.group(2)) - 1}.gffffffffff"]
        if m.group(4):  # uncommitted changes: after the package of their commit
            older.append(f"{project}+{m.group(2)}.g{m.group(3)}")
        for old in older:
            r = subprocess.run(["dpkg", "--compare-versions", version, "gt", old])
            self.assertEqual(r.returncode, 0, f"{version} sorts after {old}")

    def test_every_library_the_game_needs_is_a_dependency_by_name(self):
        depends = self.field("Depends")
        names = {d.strip().split()[0] for part in depends.split(",") for d in part.split("|")}
        game = os.path.join(self.root, "usr/lib/golden-reels/slots")
        dynamic = subprocess.run(["readelf", "-d", game], capture_output=True, text=True,
                                 check=True).stdout
        needed = re.findall(r"\(NEEDED\).*\[(.+)\]", dynamic)
        self.assertTrue(needed, "the game links shared libraries")
        self.assertFalse([n for n in needed if "spdlog" in n],
                         "spdlog is compiled in (its soname differs between Debian and Ubuntu)")
        known = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
        for soname in needed:
            path = re.search(r"\s" + re.escape(soname) + r" \(.*x86-64.*\) => (\S+)", known)
            self.assertIsNotNone(path, f"{soname} is installed here")
            owner = subprocess.run(["dpkg", "-S", os.path.realpath(path.group(1))],
                                   capture_output=True, text=True)
            if owner.returncode != 0:  # the path through /lib rather than /usr/lib
                owner = subprocess.run(["dpkg", "-S", path.group(1)], capture_output=True,
                                       text=True)
            package = owner.stdout.split(":")[0]
            self.assertIn(package, names, f"{soname} comes from {package}: Depends: {depends}")

    def test_the_installed_game_shows_the_lobby(self):
        installed = self.run_game([os.path.join(self.root, "usr/bin/golden-reels")], "installed")
        built = self.run_game([SLOTS, "play"], "built")
        self.assertEqual(installed[:2], (1280, 720))
        colours = {installed[2][y][x * installed[3]:x * installed[3] + 3]
                   for y in range(0, 720, 8) for x in range(0, 1280, 8)}
        self.assertGreater(len(colours), 100, "the picture is no blank window")
        alike = share_alike(installed, built)
        self.assertGreater(alike, 0.98, f"the installed game's picture matches the lobby of the "
                                        f"build in only {alike:.1%} of its pixels")


def main():
    global PACKAGE_DIR, SLOTS, DEB
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    PACKAGE_DIR, SLOTS = sys.argv[1], sys.argv[2]
    debs = sorted(glob.glob(os.path.join(PACKAGE_DIR, "golden-reels_*.deb")))
    if not debs:
        print(f"skipped: no golden-reels_*.deb in {PACKAGE_DIR} (./dev package makes it)")
        sys.exit(77)
    if not os.environ.get("DISPLAY"):
        print("skipped: no X display to run the installed game on (./dev test starts Xvfb)")
        sys.exit(77)
    DEB = debs[-1]
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
