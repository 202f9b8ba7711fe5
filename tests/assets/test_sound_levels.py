#!/usr/bin/env python3
"""The shipped sounds are one balanced set: none clips, the music lies under the effects, every
win is heard above a reel stop and each tier of win above the one before.

Run: python3 tests/assets/test_sound_levels.py [assets]
"""

import math
import os
import struct
import sys
import json
import unittest
import wave

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
SOUNDS = os.path.join(ASSETS, "sounds")
FULL = 32767


def read(name):
    with wave.open(os.path.join(SOUNDS, name + ".wav"), "rb") as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, 44100):
            raise AssertionError("%s.wav is not 16-bit mono 44.1 kHz" % name)
        n = w.getnframes()
        return struct.unpack("<%dh" % n, w.readframes(n))


def loudness_db(samples, window=0.05):
    """The RMS of the loudest 50 ms in dBFS."""
    n = max(1, min(len(samples), int(window * 44100)))
    sq = [s * s for s in samples]
    acc = sum(sq[:n])
    best = acc
    for i in range(n, len(sq)):
        acc += sq[i] - sq[i - n]
        best = max(best, acc)
    return 20 * math.log10(max(math.sqrt(best / n), 1) / FULL)


def music_volumes():
    """Each background music's clip and the volume its scene plays it at."""
    found = {}

    def walk(node):
        if isinstance(node, dict):
            if node.get("type") == "BackgroundMusic":
                found[os.path.basename(node["clip"])[:-4]] = float(node.get("volume", 1))
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    for scene in os.listdir(os.path.join(ASSETS, "scenes")):
        if scene.endswith(".json"):
            with open(os.path.join(ASSETS, "scenes", scene)) as f:
                walk(json.load(f))
    return found


class SoundLevels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        names = sorted(f[:-4] for f in os.listdir(SOUNDS) if f.endswith(".wav"))
        cls.samples = {n: read(n) for n in names}
        cls.loud = {n: loudness_db(s) for n, s in cls.samples.items()}

    def heard(self, name):
        self.assertIn(name, self.loud, "assets/sounds/%s.wav is missing" % name)
        return self.loud[name]

    def test_no_sound_clips_or_is_silent(self):
        for name, s in self.samples.items():
            peak = max(abs(v) for v in s)
            # A sample at full scale is a clipped one; -1 dBFS leaves the mixer headroom.
            self.assertLessEqual(peak, FULL * 10 ** (-0.9 / 20), name)
            self.assertGreater(self.loud[name], -40, name + " is all but silent")

    def test_wins_climb_above_the_reels(self):
        ladder = ["reel_stop", "win_small", "win_medium", "celebration"]
        for quieter, louder in zip(ladder, ladder[1:]):
            self.assertGreater(self.heard(louder), self.heard(quieter) + 1.5,
                               "%s is not heard above %s" % (louder, quieter))
        for win in ("win_small", "free_spins", "bonus_end"):
            self.assertGreater(self.heard(win), self.heard("reel_stop"), win)

    def test_the_reels_mechanics_sit_together_under_the_wins(self):
        mechanics = [self.heard(n) for n in ("spin_start", "reel_stop", "click", "coin_count")]
        # One family: no more than 4 dB apart, so no click startles and no stop is lost.
        self.assertLessEqual(max(mechanics) - min(mechanics), 4)
        self.assertLess(max(mechanics), self.heard("win_small"))

    def test_music_is_heard_under_every_effect(self):
        music = music_volumes()
        self.assertEqual(sorted(music), ["music_drop", "music_lobby", "music_reels"])
        effects = [n for n in self.loud if not n.startswith("music_") and n != "bonus_music"]
        quietest = min(self.loud[n] for n in effects)
        for name, volume in music.items():
            # As the player hears it: the file's level at the volume its scene gives it.
            heard = self.heard(name) + 20 * math.log10(volume)
            self.assertLess(heard, quietest, name)
            self.assertGreater(heard, quietest - 12, name + " is lost under the effects")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
