#!/usr/bin/env python3
"""The desktop package, unpacked into a scratch root with dpkg -x: its files and declared
dependencies, and the installed game run from there under X, whose picture after 120 frames
must be the lobby the game from the build shows for the same seed.

usage: test_package.py PACKAGE_FOLDER SLOTS_BINARY
Exits 77, with a one-line reason, when the folder has no golden-reels_*.deb or no display.
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

PACKAGE_DIR = SLOTS = DEB = None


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
