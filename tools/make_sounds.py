#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/ as 16-bit mono 44.1 kHz WAV files.

Run from anywhere: python3 tools/make_sounds.py
Every random draw comes from a generator seeded per sound, so the output is identical on every run.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100
PEAK = 0.89  # about -1 dBFS: loud enough, never clipped
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
TAU = 2 * math.pi


def note(name):
    """Frequency of a note such as "C5" or "F#4" (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    return 440.0 * 2 ** ((semis + (int(rest) - 4) * 12) / 12.0)


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(buf, sound, at, gain=1.0, wrap=False):
    start = int(round(at * RATE))
    n = len(buf)
    for i, v in enumerate(sound):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        buf[j] += v * gain


def env_perc(n, attack, decay):
    """Fast attack, exponential decay (decay = seconds to fall to about 1/e)."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        t = i / RATE
        e = i / a if i < a else math.exp(-(t - attack) / decay)
        out.append(e)
    return out


def fade_tail(sound, seconds):
    n = min(len(sound), int(seconds * RATE))
    for k in range(n):
        sound[len(sound) - n + k] *= 1.0 - (k + 1) / n
    return sound


def osc(freq, seconds, shape="sine", harmonics=None, vibrato=0.0, vib_rate=5.5, glide_to=None):
    """A tone whose pitch may glide linearly to glide_to; harmonics is a list of (multiple, weight)."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if glide_to is None else freq + (glide_to - freq) * i / max(1, n - 1)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * vib_rate * t)
        phase += f / RATE
        p = phase % 1.0
        if harmonics:
            v = sum(w * math.sin(TAU * m * phase) for m, w in harmonics)
        elif shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        else:  # saw
            v = 2 * p - 1
        out.append(v)
    return out


def shaped(sound, envelope):
    return [s * e for s, e in zip(sound, envelope)]


def noise(rnd, seconds, cutoff_from, cutoff_to=None):
    """White noise through a one-pole low-pass whose cutoff sweeps from cutoff_from to cutoff_to."""
    n = int(seconds * RATE)
    cutoff_to = cutoff_from if cutoff_to is None else cutoff_to
    y = 0.0
    out = []
    for i in range(n):
        fc = cutoff_from + (cutoff_to - cutoff_from) * i / max(1, n - 1)
        a = 1.0 - math.exp(-TAU * fc / RATE)
        y += a * (rnd.uniform(-1, 1) - y)
        out.append(y)
    return out


def highpass(sound, cutoff):
    a = math.exp(-TAU * cutoff / RATE)
    out, prev_x, prev_y = [], 0.0, 0.0
    for x in sound:
        y = a * (prev_y + x - prev_x)
        out.append(y)
        prev_x, prev_y = x, y
    return out


def bell(freq, seconds, decay, bright=0.5):
    tone = osc(freq, seconds, harmonics=[(1, 1.0), (2, 0.35 * bright), (3, 0.12 * bright), (4.2, 0.08 * bright)])
    return shaped(tone, env_perc(len(tone), 0.003, decay))


def brass(freq, seconds, attack=0.03, release=0.12, vibrato=0.0):
    tone = osc(freq, seconds, harmonics=[(1, 1.0), (2, 0.6), (3, 0.4), (4, 0.25), (5, 0.15), (6, 0.08)],
               vibrato=vibrato)
    n = len(tone)
    a, r = int(attack * RATE), int(release * RATE)
    env = []
    for i in range(n):
        e = min(1.0, i / max(1, a))
        if i > n - r:
            e *= (n - i) / r
        env.append(e * (0.85 + 0.15 * math.exp(-i / (0.08 * RATE))))
    return shaped(tone, env)


def loudness(buf, window=0.05):
    """The RMS of the loudest 50 ms, as a share of full scale: how loud a sound is heard."""
    n = max(1, min(len(buf), int(window * RATE)))
    acc = sum(v * v for v in buf[:n])
    best = acc
    for i in range(n, len(buf)):
        acc += buf[i] * buf[i] - buf[i - n] * buf[i - n]
        best = max(best, acc)
    return math.sqrt(max(best, 0.0) / n)


def write(name, buf, level, loop=False):
    """Writes buf scaled so that its loudness is `level` dBFS, or lower where that would put a
    peak above PEAK: a sound is never clipped to be loud."""
    if not loop:
        # Short ramps at both ends keep the speaker from clicking.
        ramp = int(0.002 * RATE)
        for i in range(min(ramp, len(buf))):
            buf[i] *= i / ramp
        fade_tail(buf, 0.004)
    peak = max(abs(v) for v in buf) or 1.0
    scale = min(10 ** (level / 20.0) / (loudness(buf) or 1.0), PEAK / peak)
    data = struct.pack("<%dh" % len(buf), *[int(round(v * scale * 32767)) for v in buf])
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    return path, 20 * math.log10(loudness(buf) * scale), 20 * math.log10(peak * scale)


# ----------------------------------------------------------------------------- the sounds


def spin_start():
    rnd = random.Random(101)
    dur = 0.6
    buf = silence(dur)
    hum = osc(70, dur, harmonics=[(1, 1.0), (2, 0.5), (3, 0.3)], glide_to=150)
    mix_into(buf, hum, 0, 0.35)
    whirr = noise(rnd, dur, 1500, 4000)
    # The strip's symbols ticking past the window, faster as the reels wind up.
    phase = 0.0
    for i in range(len(whirr)):
        t = i / RATE
        phase += (18 + 40 * t / dur) / RATE
        whirr[i] *= 0.35 + 0.65 * (0.5 + 0.5 * math.cos(TAU * phase)) ** 4
    mix_into(buf, whirr, 0, 0.8)
    for i in range(len(buf)):
        t = i / RATE
        buf[i] *= min(1.0, t / 0.05) * min(1.0, (dur - t) / 0.12)
    return buf


def reel_stop():
    rnd = random.Random(102)
    dur = 0.15
    buf = silence(dur)
    body = osc(150, dur, harmonics=[(1, 1.0), (2.7, 0.3)], glide_to=70)
    mix_into(buf, shaped(body, env_perc(len(body), 0.001, 0.035)), 0, 1.0)
    click = noise(rnd, 0.03, 3000, 800)
    mix_into(buf, shaped(click, env_perc(len(click), 0.0005, 0.008)), 0, 0.9)
    return buf


def free_spins():
    dur = 1.2
    buf = silence(dur)
    notes = ["C5", "E5", "G5", "C6", "E6", "G6", "C7"]
    for i, n in enumerate(notes):
        mix_into(buf, bell(note(n), 0.5, 0.16, 0.8), i * 0.09, 0.5)
    for n in ("C6", "E6", "G6", "C7"):
        mix_into(buf, bell(note(n), dur - 0.66, 0.3, 0.6), 0.65, 0.3)
    shimmer = osc(note("C7") * 2, dur - 0.65, vibrato=0.01, vib_rate=11)
    mix_into(buf, shaped(shimmer, env_perc(len(shimmer), 0.05, 0.2)), 0.65, 0.08)
    return fade_tail(buf, 0.15)


def bonus_word():
    dur = 1.0
    buf = silence(dur)
    for at, n, length in ((0.0, "G4", 0.12), (0.13, "C5", 0.12), (0.26, "E5", 0.12)):
        mix_into(buf, brass(note(n), length, 0.01, 0.04), at, 0.5)
    for n, g in (("G5", 0.45), ("E5", 0.3), ("C5", 0.3), ("C4", 0.3)):
        mix_into(buf, brass(note(n), 0.6, 0.02, 0.25, vibrato=0.006), 0.39, g)
    return fade_tail(buf, 0.1)


def bonus_start():
    rnd = random.Random(105)
    dur = 0.8
    buf = silence(dur)
    whoosh = noise(rnd, 0.55, 300, 6000)
    n = len(whoosh)
    whoosh = [v * math.sin(math.pi * i / n) ** 2 for i, v in enumerate(whoosh)]
    mix_into(buf, whoosh, 0, 1.0)
    rise = osc(note("C4"), 0.55, harmonics=[(1, 1.0), (2, 0.3)], glide_to=note("C6"))
    mix_into(buf, [v * (i / len(rise)) * 0.5 for i, v in enumerate(rise)], 0, 0.5)
    for i, n in enumerate(("C6", "G6", "C7")):
        mix_into(buf, bell(note(n), 0.3, 0.1), 0.5 + i * 0.05, 0.45)
    return fade_tail(buf, 0.1)


def bonus_music():
    """Two bars at 120 bpm, rendered with wrap-around so the tails of the last notes play at the start."""
    rnd = random.Random(106)
    beat = 0.5
    dur = 8 * beat
    buf = silence(dur)
    chords = [("C3", ["C5", "E5", "G5"]), ("A2", ["C5", "E5", "A5"]), ("F2", ["C5", "F5", "A5"]),
              ("G2", ["D5", "G5", "B5"])]
    for k, (bass, chord) in enumerate(chords):
        t0 = k * 2 * beat
        for b in range(2):
            f = note(bass) * (1 if b == 0 else 1.5)
            tone = osc(f, beat * 0.9, harmonics=[(1, 1.0), (2, 0.4), (3, 0.15)])
            mix_into(buf, shaped(tone, env_perc(len(tone), 0.005, 0.18)), t0 + b * beat, 0.55, wrap=True)
        for off in (0.5, 1.5):
            for n in chord:
                stab = osc(note(n), 0.2, shape="square")
                stab = shaped(stab, env_perc(len(stab), 0.003, 0.05))
                mix_into(buf, stab, t0 + off * beat, 0.05, wrap=True)
        arp = chord + [chord[1]]
        for j, n in enumerate(arp):
            mix_into(buf, bell(note(n) * 2, 0.4, 0.1, 0.6), t0 + j * beat / 2, 0.16, wrap=True)
    for j in range(16):
        hat = highpass(noise(rnd, 0.06, 12000), 6000)
        mix_into(buf, shaped(hat, env_perc(len(hat), 0.001, 0.012)), j * beat / 2, 0.5 if j % 2 else 0.25,
                 wrap=True)
    for j in range(8):
        kick = osc(110, 0.15, glide_to=45)
        mix_into(buf, shaped(kick, env_perc(len(kick), 0.002, 0.05)), j * beat, 0.45, wrap=True)
    return buf


def pick():
    dur = 0.3
    buf = silence(dur)
    for i, f in enumerate((2093, 3136, 4186, 5274)):
        mix_into(buf, bell(f, 0.2, 0.045, 0.3), i * 0.035, 0.4)
    return fade_tail(buf, 0.05)


def bonus_end():
    dur = 1.0
    buf = silence(dur)
    for i, n in enumerate(("C6", "G5", "E5", "G5")):
        mix_into(buf, brass(note(n), 0.11, 0.01, 0.04), i * 0.1, 0.4)
    for n, g in (("C6", 0.4), ("G5", 0.3), ("E5", 0.3), ("C4", 0.35)):
        mix_into(buf, brass(note(n), 0.58, 0.02, 0.3, vibrato=0.005), 0.42, g)
    for i, n in enumerate(("E7", "G7", "C8")):
        mix_into(buf, bell(note(n), 0.3, 0.08), 0.42 + i * 0.04, 0.15)
    return fade_tail(buf, 0.1)


def coin_count():
    # One tick, silent by the end so that the clip repeats cleanly while the balance counts up.
    buf = silence(0.25)
    for f, g in ((2637, 0.5), (3951, 0.35), (5920, 0.2)):
        mix_into(buf, shaped(osc(f, 0.09), env_perc(int(0.09 * RATE), 0.001, 0.018)), 0, g)
    for f, g in ((3136, 0.3), (4699, 0.2)):
        mix_into(buf, shaped(osc(f, 0.07), env_perc(int(0.07 * RATE), 0.001, 0.014)), 0.06, g)
    return buf


def land():
    rnd = random.Random(110)
    dur = 0.12
    buf = silence(dur)
    thud = osc(110, dur, glide_to=60)
    mix_into(buf, shaped(thud, env_perc(len(thud), 0.002, 0.03)), 0, 1.0)
    tap = noise(rnd, 0.04, 1200, 300)
    mix_into(buf, shaped(tap, env_perc(len(tap), 0.001, 0.01)), 0, 0.8)
    return buf


def drop_spin():
    rnd = random.Random(111)
    dur = 0.4
    buf = silence(dur)
    # The trap doors unlatch with a metallic clack, then everything drops away.
    for f, g in ((820, 0.4), (1390, 0.3), (2210, 0.2)):
        mix_into(buf, bell(f, 0.12, 0.02, 0.2), 0, g)
    clack = noise(rnd, 0.03, 5000, 2000)
    mix_into(buf, shaped(clack, env_perc(len(clack), 0.0005, 0.006)), 0, 0.6)
    fall = noise(rnd, 0.34, 3000, 250)
    n = len(fall)
    mix_into(buf, [v * math.sin(math.pi * i / n) for i, v in enumerate(fall)], 0.05, 1.0)
    drone = osc(300, 0.34, harmonics=[(1, 1.0), (2, 0.3)], glide_to=90)
    mix_into(buf, [v * math.sin(math.pi * i / len(drone)) for i, v in enumerate(drone)], 0.05, 0.25)
    return fade_tail(buf, 0.05)


def fill():
    rnd = random.Random(112)
    dur = 0.5
    buf = silence(dur)
    whoosh = noise(rnd, 0.45, 400, 3500)
    n = len(whoosh)
    mix_into(buf, [v * math.sin(math.pi * i / n) ** 2 for i, v in enumerate(whoosh)], 0, 0.7)
    for i, n in enumerate(("E6", "G6", "B6", "E7", "G7")):
        mix_into(buf, bell(note(n), 0.15, 0.04, 0.4), 0.05 + i * 0.07 + rnd.uniform(0, 0.01), 0.3)
    return fade_tail(buf, 0.06)


def explode():
    rnd = random.Random(113)
    dur = 0.35
    buf = silence(dur)
    burst = noise(rnd, dur, 7000, 400)
    mix_into(buf, shaped(burst, env_perc(len(burst), 0.002, 0.07)), 0, 1.0)
    boom = osc(90, dur, glide_to=35)
    mix_into(buf, shaped(boom, env_perc(len(boom), 0.002, 0.08)), 0, 0.7)
    for i in range(5):
        f = rnd.uniform(3000, 6000)
        mix_into(buf, bell(f, 0.08, 0.015, 0.2), 0.04 + i * 0.035, 0.12)
    return fade_tail(buf, 0.05)


def gift():
    dur = 0.6
    buf = silence(dur)
    for i, n in enumerate(("E6", "G6", "C7", "E7")):
        mix_into(buf, bell(note(n), 0.4, 0.12, 0.7), i * 0.07, 0.4)
    for i in range(6):
        f = (2637, 3951)[i % 2]
        mix_into(buf, shaped(osc(f, 0.06), env_perc(int(0.06 * RATE), 0.001, 0.012)), 0.3 + i * 0.04, 0.15)
    return fade_tail(buf, 0.1)


def swell(freq, seconds, attack, release, harmonics=((1, 1.0), (2, 0.18), (3, 0.05))):
    """A soft held tone for the music pads: slow in, slow out."""
    tone = osc(freq, seconds, harmonics=list(harmonics), vibrato=0.002, vib_rate=4.2)
    n = len(tone)
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    return shaped(tone, [min(1.0, i / a, (n - i) / r) for i in range(n)])


def music_loop(bpm, chords, bass_pattern, arp_step, arp_gain, pad_gain=0.12, bell_bright=0.3):
    """Bars of one chord each, rendered with wrap-around so the loop joins without a seam. Quiet
    by design: the game plays it well under the effects."""
    beat = 60.0 / bpm
    bar = 4 * beat
    buf = silence(bar * len(chords))
    for k, (bass, chord) in enumerate(chords):
        t0 = k * bar
        for n in chord:
            mix_into(buf, swell(note(n), bar * 1.1, bar * 0.35, bar * 0.5), t0, pad_gain, wrap=True)
        for b, mult in bass_pattern:
            tone = osc(note(bass) * mult, beat * 0.9, harmonics=[(1, 1.0), (2, 0.3)])
            mix_into(buf, shaped(tone, env_perc(len(tone), 0.01, 0.35)), t0 + b * beat, 0.3,
                     wrap=True)
        steps = int(round(4 / arp_step))
        for j in range(steps):
            n = chord[j % len(chord)]
            mix_into(buf, bell(note(n) * 2, 0.6, 0.22, bell_bright), t0 + j * arp_step * beat,
                     arp_gain, wrap=True)
    return buf


def music_lobby():
    return music_loop(84, [("C3", ["E4", "G4", "C5"]), ("A2", ["E4", "A4", "C5"]),
                           ("F2", ["F4", "A4", "C5"]), ("G2", ["D4", "G4", "B4"])],
                      [(0, 1), (2, 1.5)], 1.0, 0.07)


def music_reels():
    return music_loop(112, [("F2", ["A4", "C5", "F5"]), ("D2", ["A4", "D5", "F5"]),
                            ("Bb1", ["Bb4", "D5", "F5"]), ("C2", ["G4", "C5", "E5"])],
                      [(0, 1), (1, 2), (2, 1.5), (3, 2)], 0.5, 0.06, bell_bright=0.5)


def music_drop():
    return music_loop(90, [("A2", ["C5", "E5", "A5"]), ("F2", ["C5", "F5", "A5"]),
                           ("D2", ["D5", "F5", "A5"]), ("E2", ["B4", "E5", "G#5"])],
                      [(0, 1), (3, 1.5)], 0.5, 0.05, pad_gain=0.14, bell_bright=0.8)


def celebration():
    """The big win's fanfare: a brass call climbing to a held chord, bells and coins over it."""
    rnd = random.Random(117)
    dur = 2.4
    buf = silence(dur)
    for i, n in enumerate(["G4", "C5", "E5", "G5"]):
        mix_into(buf, brass(note(n), 0.22, attack=0.015, release=0.08), i * 0.14, 0.42)
    for n in ("C5", "E5", "G5", "C6"):
        mix_into(buf, brass(note(n), 1.3, attack=0.04, release=0.5, vibrato=0.004), 0.58, 0.26)
    for i in range(14):
        at = 0.6 + 0.12 * i + 0.03 * rnd.random()
        pitch = note(rnd.choice(["C7", "E7", "G7", "C8"]))
        mix_into(buf, bell(pitch, 0.25, 0.06, 0.9), at, 0.12)
    return fade_tail(buf, 0.3)


def anticipation():
    """A rising swell under the reels still turning when a feature is one symbol away."""
    dur = 2.0
    buf = silence(dur)
    tone = osc(note("A3"), dur, harmonics=[(1, 1.0), (2, 0.4), (3, 0.15)], vibrato=0.012,
               vib_rate=7.0, glide_to=note("A4"))
    for i in range(len(tone)):
        t = i / RATE
        tone[i] *= min(1.0, t / 0.3) * (0.4 + 0.6 * t / dur)
    mix_into(buf, tone, 0, 0.8)
    return fade_tail(buf, 0.1)


def click():
    """A button's press: a short, dry tick, the same in every panel."""
    rnd = random.Random(118)
    dur = 0.06
    buf = silence(dur)
    tick = osc(1800, dur, harmonics=[(1, 1.0), (2.4, 0.25)], glide_to=1200)
    mix_into(buf, shaped(tick, env_perc(len(tick), 0.0005, 0.008)), 0, 0.8)
    snap = noise(rnd, 0.015, 6000, 2500)
    mix_into(buf, shaped(snap, env_perc(len(snap), 0.0003, 0.003)), 0, 0.5)
    return buf


def win_small():
    """A line win below twice the bet: two bright notes of the reels' key."""
    dur = 0.5
    buf = silence(dur)
    for i, n in enumerate(("C6", "G6")):
        mix_into(buf, bell(note(n), 0.4, 0.12, 0.6), i * 0.08, 0.5)
    return fade_tail(buf, 0.08)


def win_medium():
    """A win from twice to ten times the bet: a climbing arpeggio with coins after it."""
    rnd = random.Random(119)
    dur = 1.0
    buf = silence(dur)
    for i, n in enumerate(("C5", "E5", "G5", "C6", "E6")):
        mix_into(buf, bell(note(n), 0.5, 0.16, 0.7), i * 0.07, 0.45)
    mix_into(buf, brass(note("C5"), 0.5, attack=0.02, release=0.25), 0.35, 0.25)
    for i in range(6):
        at = 0.4 + 0.07 * i + 0.02 * rnd.random()
        mix_into(buf, bell(note(rnd.choice(["C7", "E7", "G7"])), 0.2, 0.05, 0.9), at, 0.1)
    return fade_tail(buf, 0.12)


# Each sound's loudness in dBFS (the RMS of its loudest 50 ms), one scale for the whole set: the
# music, which the scenes play at about a third of its volume (-9 dB), is heard under everything; the reels' own mechanics (spin, stops, ticks, clicks) sit
# in the middle; every win is louder than a reel stop and each tier of win louder than the one
# before; the celebration is the loudest sound of the game. write() lowers any sound whose
# peak would pass PEAK, and tests/assets/test_sound_levels.py checks the order holds.
LEVELS = {
    "music_lobby": -15, "music_reels": -15, "music_drop": -15, "bonus_music": -21,
    "click": -20, "coin_count": -20, "reel_stop": -17, "land": -17, "spin_start": -18,
    "drop_spin": -17, "anticipation": -16, "pick": -14, "fill": -15, "explode": -14,
    "win_small": -14, "win_medium": -12, "gift": -12, "bonus_start": -12, "bonus_word": -11,
    "free_spins": -11, "bonus_end": -11, "celebration": -9,
}

SOUNDS = [("spin_start", spin_start, False), ("reel_stop", reel_stop, False), ("free_spins", free_spins, False),
          ("bonus_word", bonus_word, False), ("bonus_start", bonus_start, False),
          ("bonus_music", bonus_music, True), ("pick", pick, False), ("bonus_end", bonus_end, False),
          ("coin_count", coin_count, True), ("land", land, False), ("drop_spin", drop_spin, False),
          ("fill", fill, False), ("explode", explode, False), ("gift", gift, False),
          ("music_lobby", music_lobby, True), ("music_reels", music_reels, True),
          ("music_drop", music_drop, True), ("celebration", celebration, False),
          ("anticipation", anticipation, False), ("click", click, False),
          ("win_small", win_small, False), ("win_medium", win_medium, False)]


def main():
    total = 0
    for name, make, loop in SOUNDS:
        path, heard, peak = write(name, make(), LEVELS[name], loop)
        total += os.path.getsize(path)
        print("  %-13s %6.1f dBFS loud, peak %5.1f dBFS" % (name, heard, peak))
    print("wrote %d sounds (%d bytes) under %s" % (len(SOUNDS), total, os.path.normpath(OUT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
