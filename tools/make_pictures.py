#!/usr/bin/env python3
"""Draws every picture of the game as SVG into assets/pictures/.

Run from anywhere: python3 tools/make_pictures.py          (writes, then checks)
                   python3 tools/make_pictures.py --check  (checks the committed files only)
The output is the same on every run, so the committed files only change when this script does.

The pictures are loaded by SDL_image's built-in SVG rasteriser, which understands plain shapes,
paths, gradients, strokes and transforms but no text, filters, masks or clip paths. Two habits
follow from it: every picture is built from shapes only (letters are stroked paths), and gradient
coordinates are always written as percentages, because that rasteriser reads bare numbers in a
bounding-box gradient as pixels.
"""

import math
import os
import random
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures")


# ----------------------------------------------------------------------------- colours


def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mix(a, b, t):
    ra, rb = rgb(a), rgb(b)
    return hexc(*[x + (y - x) * t for x, y in zip(ra, rb)])


def light(c, t):
    return mix(c, "#ffffff", t)


def dark(c, t):
    return mix(c, "#000000", t)


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return hexc(r * 255, g * 255, b * 255)


# ----------------------------------------------------------------------------- svg writer


def num(v):
    # Two decimals keep the files small and the output byte-identical across runs.
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = num(v)
        out.append('%s="%s"' % (k, v))
    return " ".join(out)


def pts(points):
    return " ".join("%s,%s" % (num(x), num(y)) for x, y in points)


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.count = 0

    # Gradients. Stops are (offset, colour) or (offset, colour, opacity).
    def _stops(self, stops):
        out = []
        for st in stops:
            op = st[2] if len(st) > 2 else None
            out.append("<stop %s/>" % attrs({"offset": "%s%%" % num(st[0] * 100), "stop_color": st[1],
                                             "stop_opacity": None if op is None else num(op)}))
        return "".join(out)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1):
        self.count += 1
        gid = "g%d" % self.count
        self.defs.append('<linearGradient id="%s" x1="%s%%" y1="%s%%" x2="%s%%" y2="%s%%">%s</linearGradient>' % (
            gid, num(x1 * 100), num(y1 * 100), num(x2 * 100), num(y2 * 100), self._stops(stops)))
        return "url(#%s)" % gid

    def rad_user(self, stops, cx, cy, r):
        """A radial gradient in picture pixels, shared by many small shapes (ray fans)."""
        self.count += 1
        gid = "g%d" % self.count
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">%s'
                         '</radialGradient>' % (gid, num(cx), num(cy), num(r), self._stops(stops)))
        return "url(#%s)" % gid

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        self.count += 1
        gid = "g%d" % self.count
        fx = cx if fx is None else fx
        fy = cy if fy is None else fy
        self.defs.append(
            '<radialGradient id="%s" cx="%s%%" cy="%s%%" r="%s%%" fx="%s%%" fy="%s%%">%s</radialGradient>' % (
                gid, num(cx * 100), num(cy * 100), num(r * 100), num(fx * 100), num(fy * 100), self._stops(stops)))
        return "url(#%s)" % gid

    # Shapes.
    def add(self, text):
        self.body.append(text)

    def rect(self, x, y, w, h, rx=0, **kw):
        self.add("<rect %s/>" % attrs(dict(x=float(x), y=float(y), width=float(w), height=float(h),
                                           rx=float(rx) if rx else None, **kw)))

    def circle(self, cx, cy, r, **kw):
        self.add("<circle %s/>" % attrs(dict(cx=float(cx), cy=float(cy), r=float(r), **kw)))

    def ellipse(self, cx, cy, rx, ry, **kw):
        self.add("<ellipse %s/>" % attrs(dict(cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **kw)))

    def path(self, d, **kw):
        self.add("<path %s/>" % attrs(dict(d=d, **kw)))

    def poly(self, points, **kw):
        self.add("<polygon %s/>" % attrs(dict(points=pts(points), **kw)))

    def line(self, points, **kw):
        self.add("<polyline %s/>" % attrs(dict(points=pts(points), fill="none", **kw)))

    def group(self, transform, draw, *args, **kwargs):
        """Runs draw(self, ...) and wraps what it added in one transformed group."""
        start = len(self.body)
        draw(self, *args, **kwargs)
        inner = self.body[start:]
        del self.body[start:]
        self.add('<g transform="%s">%s</g>' % (transform, "".join(inner)))

    def text(self):
        head = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (
            self.w, self.h, self.w, self.h)
        defs = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        return head + defs + "".join(self.body) + "</svg>\n"


WRITTEN = []


def save(svg, *parts):
    path = os.path.join(ROOT, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(svg.text())
    WRITTEN.append(path)


# ----------------------------------------------------------------------------- shared pieces


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    out = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def regular(cx, cy, r, n, rot=-90.0, sy=1.0):
    return [(cx + r * math.cos(math.radians(rot + i * 360.0 / n)),
             cy + sy * r * math.sin(math.radians(rot + i * 360.0 / n))) for i in range(n)]


def rays(s, cx, cy, r, count, width, colour, start=0.0, spread=360.0):
    """A fan of light rays that fade out away from the centre."""
    fill = s.rad_user([(0, light(colour, 0.6), 0.95), (0.45, colour, 0.6), (1, colour, 0)], cx, cy, r)
    s.circle(cx, cy, r * 0.75, fill=s.rad_user([(0, colour, 0.55), (1, colour, 0)], cx, cy, r * 0.75))
    for i in range(count):
        a = math.radians(start + i * spread / (count if spread >= 360 else max(1, count - 1)))
        s.poly([(cx, cy), (cx + r * math.cos(a - width), cy + r * math.sin(a - width)),
                (cx + r * math.cos(a + width), cy + r * math.sin(a + width))], fill=fill)


def sparkle(s, cx, cy, r, colour="#ffffff", opacity=1.0):
    """A four-pointed glint."""
    k = r * 0.22
    s.poly([(cx, cy - r), (cx + k, cy - k), (cx + r, cy), (cx + k, cy + k), (cx, cy + r), (cx - k, cy + k),
            (cx - r, cy), (cx - k, cy - k)], fill=colour, opacity=num(opacity))


def shadow(s, cx, cy, rx, ry, opacity=0.28):
    s.ellipse(cx, cy, rx, ry, fill=s.rad([(0, "#000000", opacity), (1, "#000000", 0)]))


def gloss(s, x, y, w, h, rx, opacity=0.45):
    s.rect(x, y, w, h, rx, fill=s.lin([(0, "#ffffff", opacity), (1, "#ffffff", 0)]))


# Letters as stroked paths in a 100 x 140 cell; the game draws every real label itself, these only
# shape the few picture words ("BAR", "BONUS", the wild's "W").
GLYPHS = {
    "A": "M12 128 L50 12 L88 128 M27 86 H73",
    "B": "M22 12 V128 M22 12 H56 A29 29 0 0 1 56 70 H22 M22 70 H60 A29 29 0 0 1 60 128 H22",
    "N": "M18 128 V12 L82 128 V12",
    "O": "M50 12 A38 58 0 0 1 50 128 A38 58 0 0 1 50 12 Z",
    "R": "M22 128 V12 H56 A29 29 0 0 1 56 70 H22 M50 70 L84 128",
    "S": "M82 32 C74 8 18 8 19 40 C20 72 81 62 81 98 C81 136 22 134 15 106",
    "U": "M16 12 V86 A34 42 0 0 0 84 86 V12",
    "W": "M6 12 L28 128 L50 54 L72 128 L94 12",
}


def word(s, text, x, y, height, fill_stops, outline="#2a1200", weight=22, spacing=14, shine=True):
    scale = height / 140.0
    for i, ch in enumerate(text):
        tx = x + i * (100 + spacing) * scale
        tr = "translate(%s %s) scale(%s)" % (num(tx), num(y), num(scale))
        d = GLYPHS[ch]
        inner = ['<path %s/>' % attrs(dict(d=d, fill="none", stroke=outline, stroke_width=num(weight + 14),
                                            stroke_linecap="round", stroke_linejoin="round")),
                 '<path %s/>' % attrs(dict(d=d, fill="none", stroke=s.lin(fill_stops), stroke_width=num(weight),
                                            stroke_linecap="round", stroke_linejoin="round"))]
        if shine:
            inner.append('<path %s/>' % attrs(dict(d=d, fill="none", stroke="#ffffff", stroke_opacity="0.45",
                                                    stroke_width=num(weight * 0.25), stroke_linecap="round",
                                                    stroke_linejoin="round", transform="translate(-3 -4)")))
        s.add('<g transform="%s">%s</g>' % (tr, "".join(inner)))


def word_width(text, height, spacing=14):
    scale = height / 140.0
    return (len(text) * 100 + (len(text) - 1) * spacing) * scale


GOLD = [(0, "#fff6c0"), (0.35, "#ffd84a"), (0.7, "#e8a010"), (1, "#9a5a00")]
GOLD_SIDE = [(0, "#8a5200"), (0.3, "#ffe98a"), (0.55, "#ffc526"), (1, "#a06200")]


def coin(s, cx, cy, r, mark="star"):
    s.circle(cx, cy, r, fill=s.lin([(0, "#ffe066"), (0.5, "#f0a800"), (1, "#a86400")], x1=0, y1=0, x2=1, y2=1),
             stroke="#6a3c00", stroke_width=num(max(1.5, r * 0.08)))
    s.circle(cx, cy, r * 0.78, fill=s.rad([(0, "#fff3a8"), (0.6, "#ffcc2e"), (1, "#d48a00")], cx=0.4, cy=0.35, r=0.7),
             stroke="#b87400", stroke_width=num(max(1, r * 0.06)))
    if mark == "star":
        s.poly(star_points(cx, cy, r * 0.5, r * 0.22), fill="#e09400", stroke="#9a5e00",
               stroke_width=num(max(1, r * 0.04)), stroke_linejoin="round")
    s.ellipse(cx - r * 0.3, cy - r * 0.4, r * 0.32, r * 0.14, fill="#ffffff", opacity="0.55",
              transform="rotate(-30 %s %s)" % (num(cx - r * 0.3), num(cy - r * 0.4)))


def chest(s, x, y, w, open_lid=False):
    """A treasure chest in a w-wide box whose top-left corner is (x, y); height about 0.8 w."""
    k = w / 256.0

    def P(px, py):
        return (x + px * k, y + py * k)

    def d(points):
        return "M" + " L".join("%s %s" % (num(a), num(b)) for a, b in points) + " Z"

    wood = s.lin([(0, "#b8651e"), (0.5, "#8a4410"), (1, "#5a2a06")])
    wood_dark = "#3a1a02"
    band = s.lin(GOLD_SIDE, x1=0, y1=0, x2=1, y2=0)
    if open_lid:
        # Treasure glow and coins first, the open lid behind them.
        s.ellipse(*P(128, 96), 120 * k, 70 * k, fill=s.rad([(0, "#fff6b0", 0.95), (0.5, "#ffd040", 0.5),
                                                              (1, "#ffb000", 0)]))
        s.path(d([P(36, 102), P(52, 30), P(204, 30), P(220, 102)]), fill=s.lin([(0, "#5a2a06"), (1, "#a8581a")]),
               stroke=wood_dark, stroke_width=num(6 * k), stroke_linejoin="round")
        s.path(d([P(56, 96), P(66, 44), P(190, 44), P(200, 96)]), fill="#2a1000", opacity="0.55")
        for cx, cy, r in [(80, 104, 24), (118, 92, 26), (158, 98, 25), (186, 108, 20), (100, 112, 20),
                          (140, 112, 22), (62, 114, 16)]:
            coin(s, *P(cx, cy), r * k)
        # A gem on the pile.
        g = [P(122, 64), P(146, 64), P(156, 76), P(134, 98), P(112, 76)]
        s.poly(g, fill=s.lin([(0, "#9ff3ff"), (1, "#1580c8")]), stroke="#063a70", stroke_width=num(3 * k),
               stroke_linejoin="round")
        sparkle(s, *P(200, 60), 16 * k)
        sparkle(s, *P(70, 64), 11 * k)
    else:
        # Domed lid.
        lid = "M%s %s V%s C%s %s %s %s %s %s V%s Z" % (
            num(x + 30 * k), num(y + 118 * k), num(y + 92 * k), num(x + 30 * k), num(y + 48 * k),
            num(x + 226 * k), num(y + 48 * k), num(x + 226 * k), num(y + 92 * k), num(y + 118 * k))
        s.path(lid, fill=s.lin([(0, "#c8752a"), (0.6, "#8a4410"), (1, "#6a300a")]), stroke=wood_dark,
               stroke_width=num(6 * k), stroke_linejoin="round")
        for px in (62, 178):
            s.path("M%s %s V%s C%s %s %s %s %s %s V%s Z" % (
                num(x + px * k), num(y + 118 * k), num(y + 70 * k), num(x + px * k), num(y + 62 * k),
                num(x + (px + 16) * k), num(y + 60 * k), num(x + (px + 16) * k), num(y + 60 * k), num(y + 118 * k)),
                fill=band, stroke="#6a3c00", stroke_width=num(3 * k))
        s.path("M%s %s C%s %s %s %s %s %s" % (num(x + 46 * k), num(y + 80 * k), num(x + 80 * k), num(y + 62 * k),
                                               num(x + 150 * k), num(y + 58 * k), num(x + 200 * k), num(y + 70 * k)),
               fill="none", stroke="#ffffff", stroke_opacity="0.35", stroke_width=num(7 * k), stroke_linecap="round")
    # Body.
    s.rect(*P(30, 116), 196 * k, 96 * k, 10 * k, fill=wood, stroke=wood_dark, stroke_width=num(6 * k))
    for py in (148, 180):
        s.line([P(36, py), P(220, py)], stroke=wood_dark, stroke_width=num(3 * k), stroke_opacity="0.6")
    s.rect(*P(26, 110), 204 * k, 16 * k, 5 * k, fill=s.lin(GOLD), stroke="#6a3c00", stroke_width=num(3 * k))
    for px in (62, 178):
        s.rect(*P(px, 124), 16 * k, 88 * k, 3 * k, fill=band, stroke="#6a3c00", stroke_width=num(3 * k))
    s.rect(*P(26, 200), 204 * k, 14 * k, 5 * k, fill=s.lin(GOLD), stroke="#6a3c00", stroke_width=num(3 * k))
    # Lock plate with keyhole.
    s.rect(*P(108, 104), 40 * k, 48 * k, 8 * k, fill=s.lin(GOLD), stroke="#6a3c00", stroke_width=num(4 * k))
    s.circle(*P(128, 122), 6 * k, fill="#2a1400")
    s.poly([P(124, 124), P(132, 124), P(134, 140), P(122, 140)], fill="#2a1400")
    for px, py in ((36, 122), (220, 122), (36, 206), (220, 206)):
        s.circle(*P(px, py), 3.5 * k, fill="#fff0a0", stroke="#6a3c00", stroke_width=num(1.5 * k))


def leaf(s, x, y, angle, size=1.0):
    d = "M0 0 C18 -22 52 -24 70 -6 C52 14 20 16 0 0 Z"
    vein = "M4 0 C24 -6 44 -8 62 -6"
    tr = "translate(%s %s) rotate(%s) scale(%s)" % (num(x), num(y), num(angle), num(size))
    s.add('<g transform="%s"><path %s/><path %s/></g>' % (
        tr, attrs(dict(d=d, fill=s.lin([(0, "#9be35a"), (0.6, "#3fae2a"), (1, "#1d6b14")]), stroke="#124a0c",
                       stroke_width="4", stroke_linejoin="round")),
        attrs(dict(d=vein, fill="none", stroke="#d8ffb0", stroke_opacity="0.7", stroke_width="3",
                   stroke_linecap="round"))))


# ----------------------------------------------------------------------------- reel symbols


def sym_cherry(s):
    shadow(s, 128, 232, 96, 14)
    for d in ("M92 176 C96 120 118 80 150 50", "M170 168 C168 120 160 84 150 50"):
        s.path(d, fill="none", stroke="#1e3d0a", stroke_width="16", stroke_linecap="round")
        s.path(d, fill="none", stroke=s.lin([(0, "#8bd14a"), (1, "#3d7a18")], x1=0, y1=0, x2=1, y2=0),
               stroke_width="8", stroke_linecap="round")
    leaf(s, 150, 52, -18, 1.15)
    for cx, cy in ((90, 180), (170, 172)):
        s.circle(cx, cy, 46, fill=s.rad([(0, "#ffb0b0"), (0.25, "#ff3044"), (0.75, "#c0001c"), (1, "#6a000c")],
                                        cx=0.4, cy=0.38, r=0.62, fx=0.32, fy=0.28),
                 stroke="#42000a", stroke_width="6")
        s.ellipse(cx - 16, cy - 20, 14, 9, fill="#ffffff", opacity="0.75",
                  transform="rotate(-35 %d %d)" % (cx - 16, cy - 20))
        s.circle(cx + 18, cy + 16, 5, fill="#ffffff", opacity="0.25")
    s.circle(150, 50, 7, fill="#3d2a0a")


def sym_lemon(s):
    shadow(s, 128, 226, 96, 14)
    body = ("M24 132 C24 112 40 98 52 90 C76 62 104 52 130 52 C160 52 190 64 210 92 C220 100 234 114 234 132 "
            "C234 150 220 162 210 170 C190 198 160 212 130 212 C104 212 76 202 52 174 C40 166 24 152 24 132 Z")
    s.group("rotate(-18 128 132)", lambda t: (
        t.path(body, fill=t.rad([(0, "#fffbd0"), (0.35, "#ffe93a"), (0.8, "#f0b800"), (1, "#b07a00")],
                                cx=0.42, cy=0.38, r=0.6, fx=0.36, fy=0.3), stroke="#6a4a00", stroke_width="6",
               stroke_linejoin="round"),
        [t.circle(x, y, 2.6, fill="#b08000", opacity="0.35") for x, y in
         ((80, 150), (100, 170), (150, 178), (176, 160), (190, 120), (120, 186), (166, 92), (70, 118))],
        t.ellipse(104, 92, 34, 12, fill="#ffffff", opacity="0.6", transform="rotate(-12 104 92)")))
    leaf(s, 150, 56, -40, 1.0)
    s.path("M148 58 C146 48 148 40 154 34", fill="none", stroke="#3d2a0a", stroke_width="7", stroke_linecap="round")


def sym_orange(s):
    shadow(s, 128, 232, 92, 14)
    s.circle(128, 140, 92, fill=s.rad([(0, "#ffe0a8"), (0.3, "#ffa030"), (0.8, "#f06a00"), (1, "#a04000")],
                                      cx=0.42, cy=0.4, r=0.62, fx=0.34, fy=0.3), stroke="#5a2400", stroke_width="6")
    rnd = random.Random(7)
    for _ in range(26):
        a = rnd.uniform(0, 2 * math.pi)
        r = math.sqrt(rnd.uniform(0.05, 0.9)) * 80
        s.circle(128 + r * math.cos(a), 140 + r * math.sin(a), 2.4, fill="#a84a00", opacity="0.3")
    s.ellipse(96, 100, 30, 16, fill="#ffffff", opacity="0.55", transform="rotate(-30 96 100)")
    s.circle(162, 176, 8, fill="#ffffff", opacity="0.18")
    s.poly(star_points(128, 54, 12, 5, 5), fill="#5a7a10", stroke="#2a3a08", stroke_width="2")
    leaf(s, 130, 52, -25, 1.05)
    leaf(s, 126, 54, 200, 0.75)


def sym_plum(s):
    shadow(s, 128, 230, 88, 14)
    body = "M128 64 C74 40 34 92 40 144 C46 196 92 222 128 222 C164 222 210 196 216 144 C222 92 182 40 128 64 Z"
    s.path(body, fill=s.rad([(0, "#f0d0ff"), (0.3, "#b05ae8"), (0.75, "#6a20a8"), (1, "#34084e")],
                            cx=0.4, cy=0.4, r=0.62, fx=0.32, fy=0.3), stroke="#26063a", stroke_width="6",
           stroke_linejoin="round")
    s.path("M128 68 C112 110 112 170 126 216", fill="none", stroke="#3a0a58", stroke_opacity="0.55",
           stroke_width="6", stroke_linecap="round")
    s.ellipse(84, 112, 20, 34, fill="#ffffff", opacity="0.4", transform="rotate(20 84 112)")
    s.circle(172, 120, 6, fill="#ffffff", opacity="0.3")
    s.path("M128 66 C130 52 136 42 146 32", fill="none", stroke="#3d2a0a", stroke_width="8", stroke_linecap="round")
    leaf(s, 140, 40, -10, 0.95)


def sym_bell(s):
    shadow(s, 128, 236, 100, 12)
    s.circle(128, 40, 16, fill=s.lin(GOLD), stroke="#5a3400", stroke_width="5")
    body = ("M128 46 C82 46 68 86 66 128 C64 164 56 180 32 196 L224 196 C200 180 192 164 190 128 "
            "C188 86 174 46 128 46 Z")
    s.circle(128, 214, 20, fill=s.rad([(0, "#fff0a0"), (1, "#b87000")], cx=0.4, cy=0.35), stroke="#5a3400",
             stroke_width="5")
    s.path(body, fill=s.lin(GOLD_SIDE, x1=0, y1=0, x2=1, y2=0), stroke="#5a3400", stroke_width="6",
           stroke_linejoin="round")
    s.rect(24, 186, 208, 24, 12, fill=s.lin([(0, "#ffe27a"), (0.5, "#e09a10"), (1, "#8a5200")]), stroke="#5a3400",
           stroke_width="6")
    s.path("M70 150 C100 160 156 160 186 150", fill="none", stroke="#8a5200", stroke_width="5", stroke_opacity="0.7",
           stroke_linecap="round")
    s.path("M98 66 C84 86 80 120 80 160", fill="none", stroke="#ffffff", stroke_opacity="0.6", stroke_width="10",
           stroke_linecap="round")
    sparkle(s, 176, 80, 16)


def sym_bar(s):
    shadow(s, 128, 214, 104, 12)
    s.rect(16, 66, 224, 124, 22, fill=s.lin(GOLD), stroke="#3a2000", stroke_width="6")
    s.rect(28, 78, 200, 100, 14, fill=s.lin([(0, "#3c3c48"), (0.5, "#14141c"), (1, "#000000")]),
           stroke="#6a4a10", stroke_width="3")
    gloss(s, 32, 82, 192, 40, 12, 0.25)
    h = 74
    x = 128 - word_width("BAR", h, 10) / 2
    word(s, "BAR", x, 92, h, [(0, "#ffffff"), (0.5, "#ffe8a0"), (1, "#e0a020")], outline="#7a0000", weight=24,
         spacing=10)
    for y in (50, 206):
        s.rect(58, y - 6, 140, 12, 6, fill=s.lin([(0, "#ff5a5a"), (1, "#a00010")]), stroke="#3a0000",
               stroke_width="3")


def sym_seven(s):
    shadow(s, 128, 232, 80, 12)
    seven = [(46, 34), (212, 34), (212, 76), (136, 222), (80, 222), (154, 82), (46, 82)]
    s.poly([(x + 8, y + 8) for x, y in seven], fill="#2a0000", opacity="0.45", stroke="#2a0000", stroke_width="22",
           stroke_linejoin="round")
    s.poly(seven, fill="none", stroke="#4a0000", stroke_width="24", stroke_linejoin="round")
    s.poly(seven, fill=s.lin([(0, "#ff8a7a"), (0.35, "#ff1a2a"), (0.75, "#c0000e"), (1, "#6a0008")]),
           stroke=s.lin(GOLD), stroke_width="10", stroke_linejoin="round")
    s.poly([(56, 42), (204, 42), (204, 54), (56, 54)], fill="#ffffff", opacity="0.45")
    s.line([(196, 88), (136, 206)], stroke="#ffffff", stroke_opacity="0.35", stroke_width="8",
           stroke_linecap="round")
    sparkle(s, 206, 34, 18)


def sym_diamond(s):
    shadow(s, 128, 236, 90, 12)
    T = [(62, 62), (104, 62), (152, 62), (194, 62)]
    G = [(20, 106), (74, 106), (128, 106), (182, 106), (236, 106)]
    B = (128, 230)
    tones = ["#e8fdff", "#8ae6ff", "#3cc0f0", "#1a8ad6", "#0c5aa6"]
    crown = [((G[0], T[0], G[1]), 2), ((T[0], T[1], G[1]), 0), ((T[1], G[2], G[1]), 1), ((T[1], T[2], G[2]), 0),
             ((T[2], G[3], G[2]), 1), ((T[2], T[3], G[3]), 0), ((T[3], G[4], G[3]), 3)]
    pav = [((G[0], G[1], B), 2), ((G[1], G[2], B), 1), ((G[2], G[3], B), 3), ((G[3], G[4], B), 4)]
    outline = [T[0], T[3], G[4], B, G[0]]
    s.poly(outline, fill="none", stroke="#04284e", stroke_width="12", stroke_linejoin="round")
    for tri, tone in crown + pav:
        c = tones[tone]
        s.poly(tri, fill=s.lin([(0, light(c, 0.25)), (1, c)], x1=0, y1=0, x2=1, y2=1), stroke="#ffffff",
               stroke_opacity="0.55", stroke_width="1.5", stroke_linejoin="round")
    s.poly(outline, fill="none", stroke="#0a3a78", stroke_width="4", stroke_linejoin="round")
    s.poly([(70, 66), (100, 66), (84, 98)], fill="#ffffff", opacity="0.6")
    sparkle(s, 196, 58, 22)
    sparkle(s, 60, 150, 10, opacity=0.8)


def sym_wild(s):
    shadow(s, 128, 236, 96, 12)
    rays(s, 128, 132, 126, 12, 0.1, "#ffd030", start=15)
    pts_out = star_points(128, 134, 118, 56)
    s.poly(pts_out, fill="none", stroke="#5a2e00", stroke_width="14", stroke_linejoin="round")
    s.poly(pts_out, fill=s.rad([(0, "#fffbe0"), (0.4, "#ffd630"), (0.85, "#f09000"), (1, "#b05800")], cx=0.45,
                               cy=0.4, r=0.6), stroke="#ffe98a", stroke_width="4", stroke_linejoin="round")
    s.poly(star_points(128, 134, 84, 40), fill="none", stroke="#c07000", stroke_opacity="0.6", stroke_width="3",
           stroke_linejoin="round")
    h = 80
    word(s, "W", 128 - word_width("W", h) / 2, 94, h, [(0, "#ff7a6a"), (0.5, "#e0001a"), (1, "#7a0010")],
         outline="#ffffff", weight=26)
    sparkle(s, 200, 54, 16)


def sym_scatter(s):
    shadow(s, 128, 238, 92, 12)
    s.circle(128, 128, 104, fill=s.lin([(0, "#fff0a0"), (0.4, "#f6b800"), (1, "#8a5000")], x1=0, y1=0, x2=1, y2=1),
             stroke="#4a2a00", stroke_width="6")
    for i in range(36):
        a = math.radians(i * 10)
        s.line([(128 + 92 * math.cos(a), 128 + 92 * math.sin(a)), (128 + 100 * math.cos(a), 128 + 100 * math.sin(a))],
               stroke="#8a5400", stroke_width="3", stroke_opacity="0.8")
    s.circle(128, 128, 84, fill=s.rad([(0, "#fff8c8"), (0.55, "#ffd030"), (1, "#d08a00")], cx=0.4, cy=0.36,
                                      r=0.7), stroke="#a86a00", stroke_width="5")
    dollar = "M164 88 C152 68 96 64 94 98 C92 130 162 122 162 158 C162 192 100 192 88 164"
    for d in (dollar, "M128 52 V204"):
        s.path(d, fill="none", stroke="#0e3a10", stroke_width="30", stroke_linecap="round", stroke_linejoin="round")
    for d in (dollar, "M128 52 V204"):
        s.path(d, fill="none", stroke=s.lin([(0, "#8cf27a"), (0.5, "#22a83a"), (1, "#0c6a1c")]),
               stroke_width="16", stroke_linecap="round", stroke_linejoin="round")
    s.ellipse(88, 78, 30, 12, fill="#ffffff", opacity="0.55", transform="rotate(-35 88 78)")
    sparkle(s, 206, 50, 18)
    sparkle(s, 48, 200, 12)


def sym_bonus(s):
    rays(s, 128, 112, 124, 9, 0.08, "#ffd030", start=-160, spread=140)
    shadow(s, 128, 226, 108, 12)
    chest(s, 0, 10, 256)
    sparkle(s, 212, 60, 16)
    sparkle(s, 40, 78, 11)


def sym_empty(s):
    # The never-drawn last kind: a faint plate so a stray one is visibly "nothing".
    s.rect(40, 40, 176, 176, 28, fill="#ffffff", opacity="0.05", stroke="#ffffff", stroke_opacity="0.1",
           stroke_width="3")


# ----------------------------------------------------------------------------- drop-machine gems


def facet_gem(s, outline, base, cx, cy, table=0.52, lift=(0, -6), hues=None):
    """Shades a star-shaped outline into facets lit from the upper left."""
    n = len(outline)
    inner = [(cx + lift[0] + (x - cx) * table, cy + lift[1] + (y - cy) * table) for x, y in outline]
    edge = dark(base, 0.65)
    s.poly(outline, fill="none", stroke=edge, stroke_width="12", stroke_linejoin="round")
    lx, ly = -0.6, -0.8
    for i in range(n):
        a, b = outline[i], outline[(i + 1) % n]
        ex, ey = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(ex, ey) or 1
        nx, ny = ey / ln, -ex / ln
        mx, my = (a[0] + b[0]) / 2 - cx, (a[1] + b[1]) / 2 - cy
        if nx * mx + ny * my < 0:
            nx, ny = -nx, -ny
        shade = -(nx * lx + ny * ly)
        c = hues[i] if hues else base
        tone = light(c, 0.5 * shade) if shade > 0 else dark(c, -0.45 * shade)
        s.poly([a, b, inner[(i + 1) % n], inner[i]], fill=tone, stroke=light(c, 0.45), stroke_opacity="0.6",
               stroke_width="1.5", stroke_linejoin="round")
    s.poly(inner, fill=s.rad([(0, light(base, 0.75)), (0.6, light(base, 0.3)), (1, base)], cx=0.35, cy=0.3,
                             r=0.8), stroke=light(base, 0.6), stroke_width="2", stroke_linejoin="round")
    s.poly(outline, fill="none", stroke=dark(base, 0.45), stroke_width="3.5", stroke_linejoin="round")
    # A glint on the table.
    tx = sum(p[0] for p in inner) / n
    ty = sum(p[1] for p in inner) / n
    s.ellipse(tx - 20, ty - 16, 16, 7, fill="#ffffff", opacity="0.7", transform="rotate(-30 %s %s)" % (
        num(tx - 20), num(ty - 16)))


def gem_red(s):
    shadow(s, 128, 234, 86, 12)
    heart = []
    for i in range(28):
        t = 2 * math.pi * i / 28
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        heart.append((128 + x * 6.6, 124 - y * 6.6))
    facet_gem(s, heart, "#e8182e", 128, 132, table=0.5)
    sparkle(s, 192, 52, 16)


def gem_blue(s):
    shadow(s, 128, 232, 90, 12)
    c = 38
    sq = [(30 + c, 30), (226 - c, 30), (226, 30 + c), (226, 226 - c), (226 - c, 226), (30 + c, 226), (30, 226 - c),
          (30, 30 + c)]
    facet_gem(s, sq, "#1e6cf0", 128, 128, table=0.55)
    sparkle(s, 212, 40, 16)


def gem_green(s):
    shadow(s, 128, 236, 86, 12)
    facet_gem(s, regular(128, 128, 106, 6, -90), "#18b84a", 128, 128, table=0.5)
    sparkle(s, 196, 44, 16)


def gem_yellow(s):
    shadow(s, 128, 232, 96, 12)
    tri = regular(128, 152, 124, 3, -90)
    # Clip the sharp corners: a trillion cut reads better than a plain triangle.
    cut = []
    for i in range(3):
        a, b, c = tri[i - 1], tri[i], tri[(i + 1) % 3]
        cut.append((b[0] + (a[0] - b[0]) * 0.12, b[1] + (a[1] - b[1]) * 0.12))
        cut.append((b[0] + (c[0] - b[0]) * 0.12, b[1] + (c[1] - b[1]) * 0.12))
    facet_gem(s, cut, "#ffc400", 128, 156, table=0.48)
    sparkle(s, 196, 56, 16)


def gem_purple(s):
    shadow(s, 128, 234, 86, 12)
    facet_gem(s, regular(128, 128, 100, 16, -90), "#9a2ee0", 128, 128, table=0.55)
    sparkle(s, 198, 50, 16)


def gem_orange(s):
    shadow(s, 128, 238, 70, 10)
    facet_gem(s, [(128, 16), (214, 128), (128, 240), (42, 128)], "#ff7a10", 128, 128, table=0.5, lift=(0, -4))
    sparkle(s, 186, 50, 16)


def gem_wild(s):
    shadow(s, 128, 236, 96, 12)
    outline = star_points(128, 136, 120, 58)
    hues = [hsv(i / 10.0, 0.85, 1.0) for i in range(10)]
    facet_gem(s, outline, "#ff60c0", 128, 136, table=0.5, hues=hues)
    h = 60
    word(s, "W", 128 - word_width("W", h) / 2, 104, h, [(0, "#fffbe0"), (1, "#ffd040")], outline="#5a1a60",
         weight=24)
    sparkle(s, 206, 48, 18)


def gem_scatter(s):
    rays(s, 128, 128, 127, 16, 0.07, "#ff80d0", start=11.25)
    outline = star_points(128, 128, 114, 64, 8, -90)
    facet_gem(s, outline, "#ff2e9a", 128, 128, table=0.48, lift=(0, -4))
    coin(s, 128, 124, 30)
    sparkle(s, 40, 44, 14)
    sparkle(s, 214, 206, 12)


REEL_SYMBOLS = [("cherry", sym_cherry), ("lemon", sym_lemon), ("orange", sym_orange), ("plum", sym_plum),
                ("bell", sym_bell), ("bar", sym_bar), ("seven", sym_seven), ("diamond", sym_diamond),
                ("wild", sym_wild), ("scatter", sym_scatter), ("bonus", sym_bonus)]
GEM_SYMBOLS = [("gem_red", gem_red), ("gem_blue", gem_blue), ("gem_green", gem_green), ("gem_yellow", gem_yellow),
               ("gem_purple", gem_purple), ("gem_orange", gem_orange), ("gem_wild", gem_wild),
               ("gem_scatter", gem_scatter)]
GLOW = {"cherry": "#ff4060", "lemon": "#fff040", "orange": "#ffa030", "plum": "#d070ff", "bell": "#ffd040",
        "bar": "#ffe080", "seven": "#ff3030", "diamond": "#60e0ff", "wild": "#fff080", "scatter": "#80ff80",
        "bonus": "#ffd040", "gem_red": "#ff4050", "gem_blue": "#4090ff", "gem_green": "#40ff80",
        "gem_yellow": "#fff040", "gem_purple": "#c060ff", "gem_orange": "#ffa040", "gem_wild": "#ff80ff",
        "gem_scatter": "#ff60c0"}

HEX = re.compile(r"#[0-9a-f]{6}")


def win_frame(name, draw, frame):
    """One frame of a symbol's win animation: a glow ring that swells, a brightness pulse and a wobble."""
    scale = [1.0, 1.05, 1.09, 1.04][frame]
    angle = [0, -5, 0, 5][frame]
    bright = [0.08, 0.2, 0.34, 0.18][frame]
    ring = [96, 108, 120, 127][frame]
    ring_op = [0.6, 0.85, 1.0, 0.7][frame]
    glow = GLOW[name]
    s = Svg(256, 256)
    s.circle(128, 128, ring, fill=s.rad([(0, glow, 0.5 * ring_op), (0.55, glow, 0.3 * ring_op),
                                         (0.8, light(glow, 0.6), ring_op), (0.9, glow, 0.6 * ring_op),
                                         (1, glow, 0)]))
    d0, b0 = len(s.defs), len(s.body)
    draw(s)

    def pulse(m):
        # Light colours brighten more than dark ones, so the outlines keep the shape readable.
        r, g, b = rgb(m.group(0))
        return light(m.group(0), bright * (0.299 * r + 0.587 * g + 0.114 * b) / 255.0)
    s.defs[d0:] = [HEX.sub(pulse, x) for x in s.defs[d0:]]
    s.body[b0:] = [HEX.sub(pulse, x) for x in s.body[b0:]]
    inner = s.body[b0:]
    del s.body[b0:]
    s.add('<g transform="translate(128 128) rotate(%d) scale(%s) translate(-128 -128)">%s</g>' % (
        angle, num(scale), "".join(inner)))
    rnd = random.Random(frame * 31 + len(name))
    for i in range(3):
        a = math.radians(rnd.uniform(0, 360) + frame * 40)
        r = rnd.uniform(96, 116)
        sparkle(s, 128 + r * math.cos(a), 128 + r * math.sin(a), [8, 14, 18, 11][(frame + i) % 4],
                opacity=0.9)
    return s


def make_symbols():
    for name, draw in REEL_SYMBOLS + GEM_SYMBOLS + [("empty", sym_empty)]:
        s = Svg(256, 256)
        draw(s)
        save(s, "symbols", name + ".svg")
        if name == "empty":
            continue
        for f in range(4):
            save(win_frame(name, draw, f), "symbols", "anim", "%s_win%d.svg" % (name, f))


# ----------------------------------------------------------------------------- buttons and ui


def button_base(s, w, h, colour, rx=None):
    rx = h * 0.28 if rx is None else rx
    s.rect(2, 5, w - 4, h - 6, rx, fill="#000000", opacity="0.35")
    s.rect(3, 3, w - 6, h - 8, rx, fill=s.lin([(0, light(colour, 0.35)), (0.5, colour), (1, dark(colour, 0.45))]),
           stroke=dark(colour, 0.7), stroke_width="4")
    s.rect(9, 9, w - 18, h - 20, rx * 0.8, fill="none", stroke=light(colour, 0.5), stroke_opacity="0.6",
           stroke_width="2")
    gloss(s, 12, 8, w - 24, (h - 8) * 0.45, rx * 0.7, 0.45)


def icon_outline(s, draw_shape):
    """Draws a white icon over a dark outline so it reads on any button colour."""
    draw_shape(s, "#1a1a2a", 8)
    draw_shape(s, "#ffffff", 0)


def arrow(s, cx, cy, size, up, fill, grow):
    k = size / 40.0
    sgn = -1 if up else 1
    p = [(cx, cy + sgn * 40 * k), (cx + 36 * k, cy), (cx + 14 * k, cy), (cx + 14 * k, cy - sgn * 34 * k),
         (cx - 14 * k, cy - sgn * 34 * k), (cx - 14 * k, cy), (cx - 36 * k, cy)]
    s.poly(p, fill=fill, stroke=fill if grow else "none", stroke_width=num(grow) if grow else None,
           stroke_linejoin="round")


def coin_stack(s, cx, cy, r, count):
    for i in range(count):
        y = cy - i * r * 0.42
        s.ellipse(cx, y + r * 0.18, r, r * 0.45, fill="#8a5200", stroke="#4a2a00", stroke_width="2.5")
        s.ellipse(cx, y, r, r * 0.45, fill=s.lin([(0, "#fff0a0"), (1, "#e0a000")]), stroke="#6a3c00",
                  stroke_width="2.5")


def lines_icon(s, x, y, w, h):
    for i, c in enumerate(("#ff4040", "#40e060", "#40a0ff")):
        yy = y + i * h / 2.0
        p = [(x, yy), (x + w * 0.3, yy - h * 0.25), (x + w * 0.6, yy + h * 0.25), (x + w, yy)]
        s.line(p, stroke="#1a1a2a", stroke_width="12", stroke_linecap="round", stroke_linejoin="round")
        s.line(p, stroke=c, stroke_width="6", stroke_linecap="round", stroke_linejoin="round")


def ui_buttons():
    # Spin: a big round button with chasing arrows round the rim, centre left free for the label.
    s = Svg(200, 200)
    s.circle(100, 104, 94, fill="#000000", opacity="0.35")
    s.circle(100, 100, 94, fill=s.lin(GOLD), stroke="#5a3400", stroke_width="4")
    s.circle(100, 100, 80, fill=s.rad([(0, "#9cff8a"), (0.45, "#2ecc40"), (1, "#0a6a18")], cx=0.45, cy=0.35,
                                      r=0.65), stroke="#08400e", stroke_width="4")
    for a0 in (0, 180):
        a1, a2 = math.radians(a0 - 60), math.radians(a0 + 80)
        r = 64
        d = "M%s %s A%d %d 0 0 1 %s %s" % (num(100 + r * math.cos(a1)), num(100 + r * math.sin(a1)), r, r,
                                           num(100 + r * math.cos(a2)), num(100 + r * math.sin(a2)))
        hx, hy = 100 + r * math.cos(a2), 100 + r * math.sin(a2)
        tx, ty = -math.sin(a2), math.cos(a2)
        nx, ny = math.cos(a2), math.sin(a2)
        head = [(hx + tx * 18, hy + ty * 18), (hx + nx * 14, hy + ny * 14), (hx - nx * 14, hy - ny * 14)]
        for col, extra in (("#0a3a10", 8), ("#ffffff", 0)):
            s.path(d, fill="none", stroke=col, stroke_width=num(10 + extra), stroke_linecap="round")
            s.poly(head, fill=col, stroke=col, stroke_width=num(extra) if extra else None, stroke_linejoin="round")
    s.ellipse(100, 56, 58, 26, fill=s.lin([(0, "#ffffff", 0.55), (1, "#ffffff", 0)]))
    save(s, "ui", "spin.svg")

    squares = [
        ("bet_up", "#2f7df0", True, "bet"), ("bet_down", "#2f7df0", False, "bet"),
        ("lines_up", "#9b40e0", True, "lines"), ("lines_down", "#9b40e0", False, "lines"),
    ]
    for name, colour, up, kind in squares:
        s = Svg(160, 160)
        button_base(s, 160, 160, colour, rx=34)
        if kind == "bet":
            coin_stack(s, 56, 112, 28, 4)
        else:
            lines_icon(s, 24, 74, 64, 36)
        icon_outline(s, lambda t, col, grow: arrow(t, 116, 82, 30, up, col, grow))
        save(s, "ui", name + ".svg")

    # Wide buttons keep the icon on the left so the game's label has the right-hand two thirds.
    s = Svg(200, 100)
    button_base(s, 200, 100, "#e02a2a")
    coin_stack(s, 42, 70, 20, 3)
    for dy in (0, 16):
        s.line([(60, 44 - dy + 8), (72, 32 - dy + 8), (84, 44 - dy + 8)], stroke="#1a1a2a", stroke_width="12",
               stroke_linecap="round", stroke_linejoin="round")
        s.line([(60, 44 - dy + 8), (72, 32 - dy + 8), (84, 44 - dy + 8)], stroke="#ffe040", stroke_width="6",
               stroke_linecap="round", stroke_linejoin="round")
    save(s, "ui", "max_bet.svg")

    s = Svg(200, 100)
    button_base(s, 200, 100, "#14a8a0")
    s.rect(22, 20, 46, 58, 6, fill="#ffffff", stroke="#1a1a2a", stroke_width="4")
    for i in range(4):
        s.circle(32, 32 + i * 12, 3.5, fill=["#ff4040", "#ffb000", "#40c060", "#4080ff"][i])
        s.rect(40, 29 + i * 12, 20, 6, 3, fill="#8a8aa0")
    save(s, "ui", "pay_table.svg")

    s = Svg(200, 100)
    button_base(s, 200, 100, "#20a040")
    s.rect(18, 26, 56, 42, 7, fill="#1a1a2a", stroke="#1a1a2a", stroke_width="6")
    s.rect(18, 26, 56, 42, 7, fill=s.lin([(0, "#5a6a90"), (1, "#20283a")]), stroke="#ffffff", stroke_width="3")
    s.poly([(38, 36), (58, 47), (38, 58)], fill="#ffffff", stroke="#ffffff", stroke_width="2",
           stroke_linejoin="round")
    coin(s, 72, 70, 15)
    save(s, "ui", "earn_credits.svg")

    s = Svg(160, 160)
    button_base(s, 160, 160, "#f08a10", rx=34)

    def house(t, col, grow):
        t.poly([(80, 32), (128, 76), (116, 76), (116, 124), (44, 124), (44, 76), (32, 76)], fill=col,
               stroke=col, stroke_width=num(grow) if grow else None, stroke_linejoin="round")
    icon_outline(s, house)
    s.rect(70, 92, 20, 32, 3, fill="#f08a10")
    s.rect(96, 40, 12, 22, 2, fill="#ffffff", stroke="#1a1a2a", stroke_width="3")
    save(s, "ui", "lobby.svg")

    s = Svg(160, 160)
    colour = "#607890"
    button_base(s, 160, 160, colour, rx=34)

    def gear(t, col, grow):
        p = []
        for i in range(8):
            a = math.radians(i * 45)
            for da, r in ((-13, 40), (-8, 52), (8, 52), (13, 40), (22.5 - 13 + 9, 40)):
                p.append((80 + r * math.cos(a + math.radians(da)), 80 + r * math.sin(a + math.radians(da))))
        t.poly(p, fill=col, stroke=col, stroke_width=num(grow) if grow else None, stroke_linejoin="round")
    icon_outline(s, gear)
    s.circle(80, 80, 17, fill=colour, stroke="#1a1a2a", stroke_width="4")
    save(s, "ui", "settings.svg")


def ui_parts():
    s = Svg(64, 64)
    s.rect(3, 4, 58, 58, 14, fill="#000000", opacity="0.3")
    s.rect(3, 2, 58, 58, 14, fill=s.lin([(0, "#ffffff"), (1, "#c8c8c8")]), stroke="#5a5a5a", stroke_width="3")
    s.rect(8, 6, 48, 20, 9, fill="#ffffff", opacity="0.6")
    save(s, "ui", "line_box.svg")

    s = Svg(400, 120)
    s.rect(2, 6, 396, 112, 26, fill="#000000", opacity="0.35")
    s.rect(4, 4, 392, 110, 24, fill=s.lin(GOLD), stroke="#4a2a00", stroke_width="4")
    s.rect(12, 12, 376, 94, 18, fill=s.lin([(0, "#7a2ab8"), (0.5, "#4a1480"), (1, "#22063e")]), stroke="#2a0a40",
           stroke_width="3")
    gloss(s, 18, 16, 364, 36, 14, 0.25)
    for x in (34, 366):
        s.poly(star_points(x, 59, 16, 7), fill=s.lin(GOLD), stroke="#4a2a00", stroke_width="2",
               stroke_linejoin="round")
    save(s, "ui", "panel.svg")

    s = Svg(240, 80)
    s.rect(2, 2, 236, 76, 18, fill=s.lin(GOLD), stroke="#4a2a00", stroke_width="4")
    s.rect(10, 10, 220, 60, 12, fill=s.lin([(0, "#04040c"), (1, "#1e1e3a")]), stroke="#6a4a10", stroke_width="3")
    s.rect(14, 14, 212, 18, 8, fill="#ffffff", opacity="0.06")
    save(s, "ui", "display_frame.svg")

    s = Svg(64, 64)
    coin(s, 32, 32, 29)
    save(s, "ui", "coin.svg")

    s = Svg(64, 64)
    s.circle(32, 32, 32, fill=s.rad([(0, "#ffffff"), (0.2, "#fff6a0", 0.95), (0.5, "#ffa020", 0.6),
                                     (1, "#ff4000", 0)]))
    sparkle(s, 32, 32, 30)
    s.poly([(32, 18), (35, 29), (46, 32), (35, 35), (32, 46), (29, 35), (18, 32), (29, 29)], fill="#ffffff",
           transform="rotate(45 32 32)", opacity="0.8")
    save(s, "ui", "spark.svg")

    s = Svg(128, 128)
    lock(s, 0, 0, 128)
    save(s, "ui", "lock.svg")

    s = Svg(350, 175)
    button_base(s, 350, 175, "#e0305a", rx=40)
    gift_box(s, 26, 26, 124)
    # The lobby draws this picture alone (no label), so it says what it is itself.
    word(s, "BONUS", 170, 70, 34, GOLD, weight=18, spacing=12)
    for x, y, r in ((170, 44, 10), (322, 140, 8), (300, 36, 7)):
        sparkle(s, x, y, r, opacity=0.85)
    save(s, "ui", "gift.svg")

    s = Svg(256, 32)
    s.rect(1, 2, 254, 29, 6, fill=s.lin([(0, "#eef2f6"), (0.35, "#a8b0b8"), (0.7, "#6a727a"), (1, "#3a4046")]),
           stroke="#1e2226", stroke_width="2")
    for i in range(14):
        x = 24 + i * 15
        s.poly([(x, 6), (x + 8, 6), (x - 2, 27), (x - 10, 27)], fill="#ffc000", opacity="0.55")
    s.rect(4, 4, 248, 5, 2, fill="#ffffff", opacity="0.5")
    for x in (12, 244):
        s.circle(x, 16, 5, fill=s.rad([(0, "#ffffff"), (1, "#5a6066")], cx=0.35, cy=0.35), stroke="#1e2226",
                 stroke_width="1.5")
    save(s, "ui", "trap_door.svg")

    s = Svg(200, 200)
    shadow(s, 100, 184, 88, 10)
    chest(s, 0, 20, 200)
    sparkle(s, 170, 40, 14)
    sparkle(s, 30, 60, 9)
    save(s, "ui", "pick_item.svg")

    s = Svg(200, 200)
    shadow(s, 100, 184, 88, 10)
    chest(s, 0, 20, 200, open_lid=True)
    save(s, "ui", "pick_item_open.svg")

    s = Svg(800, 200)
    ribbon = s.lin([(0, "#ff5a5a"), (0.5, "#d0001a"), (1, "#700010")])
    s.poly([(20, 70), (110, 70), (110, 170), (20, 170), (58, 120)], fill="#8a0010", stroke="#3a0006",
           stroke_width="4", stroke_linejoin="round")
    s.poly([(780, 70), (690, 70), (690, 170), (780, 170), (742, 120)], fill="#8a0010", stroke="#3a0006",
           stroke_width="4", stroke_linejoin="round")
    s.poly([(90, 40), (710, 40), (730, 150), (70, 150)], fill=ribbon, stroke="#3a0006", stroke_width="5",
           stroke_linejoin="round")
    s.poly([(96, 48), (704, 48), (708, 70), (92, 70)], fill="#ffffff", opacity="0.25")
    h = 150
    word(s, "BONUS", 400 - word_width("BONUS", h, 18) / 2, 22, h, GOLD, outline="#3a1a00", weight=26, spacing=18)
    for x, y, r in ((66, 36, 16), (740, 40, 18), (400, 190, 10), (150, 180, 10), (660, 184, 12)):
        sparkle(s, x, y, r)
    save(s, "ui", "bonus_word.svg")

    s = Svg(1280, 720)
    s.rect(0, 0, 1280, 720, fill=s.rad([(0, "#b08420"), (0.4, "#5a3c06"), (1, "#100800")], r=0.6))
    sunburst(s, 640, 360, 900, 28, "#ffd870", 0.07)
    s.circle(640, 360, 260, fill=s.rad([(0, "#ffe08a", 0.35), (1, "#ffe08a", 0)]))
    rnd = random.Random(11)
    for _ in range(40):
        sparkle(s, rnd.uniform(20, 1260), rnd.uniform(20, 700), rnd.uniform(3, 9), "#fff2c0", rnd.uniform(0.3, 0.8))
    s.rect(0, 0, 1280, 720, fill="none", stroke=s.lin(GOLD), stroke_width="16")
    save(s, "ui", "bonus_background.svg")

    # Saturated, so the white "experience / next level" text on top of it stays readable. Only the
    # right half is drawn: the game widens the picture about its centre, so the bar then grows
    # rightwards from the frame's left end instead of outwards from the middle.
    s = Svg(200, 20)
    s.rect(100, 0, 100, 20, fill=s.lin([(0, "#5ad8ff"), (0.5, "#1a8ae0"), (1, "#0a4a9a")]))
    save(s, "ui", "exp_bar.svg")

    # Backing of the balance, level and experience along the top of every scene: the machines'
    # cabinets are busy there, and the numbers must read on any of them.
    s = Svg(1070, 64)
    s.rect(2, 4, 1066, 58, 29, fill="#000000", opacity="0.35")
    s.rect(2, 2, 1066, 56, 28, fill=s.lin([(0, "#2a1040"), (1, "#0c0418")]), stroke="#0a0014",
           stroke_width="3")
    s.rect(6, 6, 1058, 48, 24, fill="none", stroke=s.lin(GOLD), stroke_width="2")
    gloss(s, 16, 8, 1038, 18, 9, 0.12)
    save(s, "ui", "hud_bar.svg")

    s = Svg(300, 60)
    s.rect(3, 3, 294, 54, 14, fill="none", stroke="#2a1800", stroke_width="6")
    s.rect(3, 3, 294, 54, 14, fill="none", stroke=s.lin(GOLD), stroke_width="3")
    s.rect(7, 7, 286, 12, 6, fill="#ffffff", opacity="0.18")
    save(s, "ui", "exp_bar_frame.svg")


def lock(s, x, y, size):
    k = size / 128.0
    s.path("M%s %s V%s A%s %s 0 0 1 %s %s V%s" % (num(x + 38 * k), num(y + 64 * k), num(y + 44 * k), num(26 * k),
                                                  num(26 * k), num(x + 90 * k), num(y + 44 * k), num(y + 64 * k)),
           fill="none", stroke="#2a2a30", stroke_width=num(20 * k), stroke_linecap="round")
    s.path("M%s %s V%s A%s %s 0 0 1 %s %s V%s" % (num(x + 38 * k), num(y + 64 * k), num(y + 44 * k), num(26 * k),
                                                  num(26 * k), num(x + 90 * k), num(y + 44 * k), num(y + 64 * k)),
           fill="none", stroke=s.lin([(0, "#f0f4f8"), (1, "#707a84")], x1=0, y1=0, x2=1, y2=0),
           stroke_width=num(11 * k), stroke_linecap="round")
    s.rect(x + 20 * k, y + 58 * k, 88 * k, 62 * k, 12 * k, fill=s.lin(GOLD), stroke="#4a2a00",
           stroke_width=num(5 * k))
    gloss(s, x + 26 * k, y + 62 * k, 76 * k, 22 * k, 8 * k, 0.5)
    s.circle(x + 64 * k, y + 84 * k, 9 * k, fill="#2a1400")
    s.poly([(x + 59 * k, y + 86 * k), (x + 69 * k, y + 86 * k), (x + 72 * k, y + 106 * k),
            (x + 56 * k, y + 106 * k)], fill="#2a1400")


def gift_box(s, x, y, size):
    k = size / 128.0

    def R(a, b, w, h, **kw):
        s.rect(x + a * k, y + b * k, w * k, h * k, **kw)
    R(10, 52, 108, 70, fill=s.lin([(0, "#5ab0ff"), (1, "#1848b0")]), stroke="#0a1a50", stroke_width=num(4 * k))
    R(4, 36, 120, 22, fill=s.lin([(0, "#8ad0ff"), (1, "#2a70d0")]), stroke="#0a1a50", stroke_width=num(4 * k))
    R(54, 36, 20, 86, fill=s.lin(GOLD, x1=0, y1=0, x2=1, y2=0), stroke="#5a3400", stroke_width=num(3 * k))
    for sign in (-1, 1):
        cx = x + 64 * k
        d = "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
            num(cx), num(y + 36 * k), num(cx + sign * 10 * k), num(y + 4 * k), num(cx + sign * 52 * k),
            num(y + 4 * k), num(cx + sign * 40 * k), num(y + 26 * k), num(cx + sign * 32 * k), num(y + 36 * k),
            num(cx + sign * 12 * k), num(y + 36 * k), num(cx), num(y + 36 * k))
        s.path(d, fill=s.lin(GOLD), stroke="#5a3400", stroke_width=num(3 * k), stroke_linejoin="round")
    s.circle(x + 64 * k, y + 34 * k, 8 * k, fill="#ffd040", stroke="#5a3400", stroke_width=num(3 * k))


def sunburst(s, cx, cy, r, rays, colour, opacity):
    for i in range(rays):
        a = 2 * math.pi * i / rays
        da = math.pi / rays * 0.55
        s.poly([(cx, cy), (cx + r * math.cos(a - da), cy + r * math.sin(a - da)),
                (cx + r * math.cos(a + da), cy + r * math.sin(a + da))], fill=colour, opacity=num(opacity))


def bulbs(s, x, y, w, h, step, seed, r=7):
    """Marquee light bulbs round a rectangle."""
    rnd = random.Random(seed)
    spots = []
    n = int(w // step)
    for i in range(n + 1):
        spots += [(x + i * w / n, y), (x + i * w / n, y + h)]
    m = int(h // step)
    for i in range(1, m):
        spots += [(x, y + i * h / m), (x + w, y + i * h / m)]
    halo = s.rad([(0, "#fff4c0", 0.7), (1, "#ffb000", 0)])
    on = s.rad([(0, "#ffffff"), (0.45, "#fff6b0"), (1, "#ffb020")], cx=0.4, cy=0.35)
    off = s.rad([(0, "#ffe0a0"), (1, "#a05a00")], cx=0.4, cy=0.35)
    for bx, by in spots:
        lit = rnd.random() < 0.8
        if lit:
            s.circle(bx, by, r * 2.2, fill=halo)
        s.circle(bx, by, r, fill=on if lit else off, stroke="#5a3000", stroke_width="1.5")


# ----------------------------------------------------------------------------- backgrounds

# Where the symbol windows sit in the machine backgrounds (x, y, width, height in pixels); the scenes
# place reels, columns and line boxes to match.
REEL_WINDOW = (240, 76, 800, 480)
DROP_WINDOW = (265, 64, 750, 500)
# The plate of the reel machine's number displays (x, y, width, height).
REEL_DISPLAYS = (150, 568, 980, 44)


def backgrounds():
    s = Svg(1280, 720)
    s.rect(0, 0, 1280, 720, fill=s.rad([(0, "#b0204a"), (0.5, "#5a0a3a"), (1, "#1a0220")], cy=0.4, r=0.75))
    sunburst(s, 640, 250, 1100, 36, "#ffb0e0", 0.06)
    s.rect(0, 560, 1280, 160, fill=s.lin([(0, "#2a0630"), (1, "#0a0010")]))
    for i in range(17):
        x = -40 + i * 85
        s.poly([(x, 720), (x + 85, 720), (640 + (x + 85 - 640) * 0.3, 560), (640 + (x - 640) * 0.3, 560)],
               fill="#ffffff", opacity="0.04" if i % 2 else "0.0")
    s.rect(0, 556, 1280, 8, fill=s.lin(GOLD))
    bulbs(s, 24, 24, 1232, 520, 48, 3)
    rnd = random.Random(5)
    for _ in range(30):
        sparkle(s, rnd.uniform(60, 1220), rnd.uniform(60, 520), rnd.uniform(3, 8), "#ffe0f0", rnd.uniform(0.3, 0.8))
    for x, y, r in ((150, 640, 26), (200, 660, 20), (1100, 650, 24), (1150, 630, 18), (1060, 668, 16)):
        coin(s, x, y, r)
    save(s, "backgrounds", "lobby.svg")

    save_with_covers(reel_cabinet, 1280, 720, "reels_machine", REEL_COVERS)
    save_with_covers(drop_cabinet, 1600, 900, "drop_machine", DROP_COVERS)


# Covers: bands of a cabinet picture drawn again as their own pictures. The scenes place them in
# front of the symbols (and behind the buttons and displays), so only the window shows the strips
# and falling gems above and below it, as a real cabinet's front panel does. Each entry is
# (picture name, top, bottom) in the cabinet picture's pixels.
REEL_COVERS = [("reels_top.svg", 0, REEL_WINDOW[1]),
               ("reels_bottom.svg", REEL_WINDOW[1] + REEL_WINDOW[3], 720)]
# The drop cabinet is drawn 160 px right and 170 px down of where its parts were first laid out,
# on a larger canvas, so that it fills the drop machine's wider view.
DROP_SHIFT = (160, 170)
DROP_COVERS = [("drop_top.svg", 0, DROP_SHIFT[1] + DROP_WINDOW[1]),
               ("drop_bottom.svg", DROP_SHIFT[1] + DROP_WINDOW[1] + DROP_WINDOW[3], 900)]


def save_with_covers(draw, w, h, name, covers):
    s = Svg(w, h)
    draw(s)
    save(s, "backgrounds", name + ".svg")
    for cover, top, bottom in covers:
        c = Svg(w, bottom - top)
        c.group("translate(0 %d)" % -top, draw)
        save(c, "backgrounds", cover)


# The four number displays of a machine (lines, bet, total bet, win): dark screens in a plate.
# The captions and numbers are the scene's text labels, so the screens stay plain.
def display_plate(s, x, y, w, h, screens, colour):
    s.rect(x, y, w, h, 12, fill=s.lin([(0, light(colour, 0.25)), (1, dark(colour, 0.4))]), stroke="#0a0014",
           stroke_width="3")
    s.rect(x + 3, y + 3, w - 6, h - 6, 10, fill="none", stroke=s.lin(GOLD), stroke_width="2")
    pad, gap = 10, 12
    sw = (w - 2 * pad - (screens - 1) * gap) / float(screens)
    for i in range(screens):
        sx = x + pad + i * (sw + gap)
        s.rect(sx, y + 6, sw, h - 12, 8, fill=s.lin([(0, "#04040c"), (1, "#1a1a34")]), stroke="#6a4a10",
               stroke_width="2")
        s.rect(sx + 4, y + 8, sw - 8, (h - 12) * 0.35, 5, fill="#ffffff", opacity="0.06")


def reel_cabinet(s):
    x, y, w, h = REEL_WINDOW
    s.rect(0, 0, 1280, 720, fill=s.lin([(0, "#3a0a5a"), (0.5, "#1a0430"), (1, "#0a0214")]))
    sunburst(s, 640, 335, 900, 24, "#c080ff", 0.05)
    s.rect(x - 110, y - 48, w + 220, h + 96, 40, fill=s.lin([(0, "#6a1a9a"), (0.5, "#3a0a60"), (1, "#1e0434")]),
           stroke="#0a0014", stroke_width="6")
    s.rect(x - 98, y - 36, w + 196, h + 72, 30, fill="none", stroke=s.lin(GOLD), stroke_width="6")
    bulbs(s, x - 84, y - 23, w + 168, h + 46, 42, 8, 6)
    # Line-box rails either side of the window.
    for rx in (x - 74, x + w + 10):
        s.rect(rx, y, 64, h, 14, fill=s.lin([(0, "#12022a"), (1, "#2a0a48")], x1=0, y1=0, x2=1, y2=0),
               stroke="#6a4a10", stroke_width="3")
    s.rect(x - 10, y - 10, w + 20, h + 20, 18, fill=s.lin(GOLD), stroke="#3a2000", stroke_width="4")
    s.rect(x, y, w, h, 10, fill="#06040e")
    cw = w / 5.0
    for i in range(5):
        s.rect(x + i * cw + 4, y + 4, cw - 8, h - 8, 8,
               fill=s.lin([(0, "#05040a"), (0.18, "#1e1a34"), (0.5, "#2c2848"), (0.82, "#1e1a34"), (1, "#05040a")]))
    s.rect(x + 4, y + 4, w - 8, 30, 8, fill="#000000", opacity="0.35")
    s.rect(x + 4, y + h - 34, w - 8, 30, 8, fill="#000000", opacity="0.35")
    # Number displays between the window and the deck.
    display_plate(s, *REEL_DISPLAYS, screens=4, colour="#4a1470")
    # Button deck.
    s.rect(24, 616, 1232, 100, 26, fill=s.lin([(0, "#4a1470"), (1, "#14022a")]), stroke=s.lin(GOLD),
           stroke_width="4")


def drop_cabinet(s):
    dx, dy = DROP_SHIFT
    x, y, w, h = DROP_WINDOW
    x, y = x + dx, y + dy
    s.rect(0, 0, 1600, 900, fill=s.lin([(0, "#04304a"), (0.55, "#021a2e"), (1, "#010812")]))
    sunburst(s, 640 + dx, 330 + dy, 1100, 24, "#60e0ff", 0.05)
    rnd = random.Random(9)
    for _ in range(40):
        sparkle(s, rnd.uniform(20, 1580), rnd.uniform(20, 780), rnd.uniform(3, 8), "#c0f4ff", rnd.uniform(0.3, 0.7))
    s.rect(x - 44, y - 34, w + 88, h + 80, 34, fill=s.lin([(0, "#c0c8d0"), (0.5, "#6a7480"), (1, "#2a3038")]),
           stroke="#0a1018", stroke_width="6")
    s.rect(x - 30, y - 20, w + 60, h + 52, 24, fill="none", stroke=s.lin(GOLD), stroke_width="5")
    s.rect(x, y, w, h, 14, fill=s.lin([(0, "#0a3a5a", 0.9), (1, "#04121e", 0.95)]), stroke="#9ae8ff",
           stroke_width="3", stroke_opacity="0.6")
    cw = w / 5.0
    for i in range(5):
        s.rect(x + i * cw + 6, y + 6, cw - 12, h - 12, 10,
               fill=s.lin([(0, "#ffffff", 0.08), (0.5, "#ffffff", 0.02), (1, "#ffffff", 0.1)], x1=0, y1=0, x2=1,
                          y2=0), stroke="#bff4ff", stroke_opacity="0.2", stroke_width="2")
    # Glass reflections.
    for gx, gw, op in ((x + 130, 70, 0.1), (x + 220, 24, 0.08), (x + 560, 50, 0.06)):
        s.poly([(gx, y + 6), (gx + gw, y + 6), (gx + gw - 120, y + h - 6), (gx - 120, y + h - 6)], fill="#ffffff",
               opacity=num(op))
    # The base plate under the trap doors carries the number displays.
    display_plate(s, x - 44, y + h + 4, w + 88, 50, screens=4, colour="#4a5460")
    s.rect(dx - 104, 620 + dy, 1488, 110, 26, fill=s.lin([(0, "#0a4a6a"), (1, "#02141f")]), stroke=s.lin(GOLD),
           stroke_width="4")


# ----------------------------------------------------------------------------- lobby


def tile(s, top, bottom):
    s.rect(6, 12, 228, 224, 36, fill="#000000", opacity="0.4")
    s.rect(6, 6, 228, 224, 36, fill=s.lin(GOLD), stroke="#3a2000", stroke_width="4")
    s.rect(16, 16, 208, 204, 28, fill=s.lin([(0, top), (1, bottom)]), stroke="#3a2000", stroke_width="3")
    gloss(s, 22, 20, 196, 70, 24, 0.25)


def lobby():
    s = Svg(240, 240)
    tile(s, "#c0203a", "#4a0614")
    sunburst(s, 120, 120, 110, 16, "#ffd0a0", 0.1)
    for i, (name, draw) in enumerate((("seven", sym_seven), ("cherry", sym_cherry), ("seven", sym_seven))):
        x = 30 + i * 62
        s.rect(x, 66, 56, 96, 10, fill=s.lin([(0, "#c8c8d0"), (0.3, "#ffffff"), (0.7, "#ffffff"), (1, "#b8b8c4")]),
               stroke="#3a2000", stroke_width="3")
        s.group("translate(%d 86) scale(0.21)" % (x + 1), draw)
    s.rect(24, 112, 192, 4, 2, fill="#ff2a2a", opacity="0.8")
    bulbs(s, 34, 40, 172, 0, 21, 4, 5)
    bulbs(s, 34, 190, 172, 0, 21, 5, 5)
    save(s, "lobby", "Vegas Reels.svg")

    s = Svg(240, 240)
    tile(s, "#1a70b0", "#061a3a")
    gems = [gem_red, gem_blue, gem_green, gem_yellow, gem_purple, gem_orange, gem_wild, gem_scatter, gem_green]
    for i, g in enumerate(gems):
        cx, cy = 40 + (i % 3) * 56, 48 + (i // 3) * 56
        if i % 3 == 1:
            cy -= 12
        s.group("translate(%d %d) scale(0.21)" % (cx, cy), g)
    save(s, "lobby", "Gem Drop.svg")

    s = Svg(240, 240)
    tile(s, "#6a7080", "#22262e")

    def hourglass(t, col, grow):
        t.poly([(72, 50), (168, 50), (168, 62), (126, 120), (168, 178), (168, 190), (72, 190), (72, 178), (114, 120),
                (72, 62)], fill=col, stroke=col, stroke_width=num(grow) if grow else None, stroke_linejoin="round")
    hourglass(s, "#1a1a22", 10)
    hourglass(s, s.lin([(0, "#e8f0f8"), (1, "#8a94a0")], x1=0, y1=0, x2=1, y2=0), 0)
    s.poly([(88, 68), (152, 68), (120, 108)], fill=s.lin(GOLD))
    s.poly([(120, 140), (156, 176), (84, 176)], fill=s.lin(GOLD))
    for y in (44, 188):
        s.rect(62, y, 116, 12, 6, fill=s.lin(GOLD), stroke="#3a2000", stroke_width="3")
    save(s, "lobby", "ComingSoon Logo.svg")

    # Title banner: a marquee with three sevens, no lettering (the game's name is drawn as text).
    s = Svg(800, 160)
    s.rect(4, 10, 792, 146, 40, fill="#000000", opacity="0.35")
    s.rect(4, 4, 792, 146, 40, fill=s.lin(GOLD), stroke="#3a2000", stroke_width="4")
    s.rect(18, 18, 764, 118, 30, fill=s.lin([(0, "#d02040"), (0.5, "#80081e"), (1, "#3a020c")]),
           stroke="#3a2000", stroke_width="3")
    s.ellipse(400, 77, 300, 58, fill=s.rad([(0, "#ffb0a0", 0.45), (1, "#ffb0a0", 0)]))
    bulbs(s, 44, 11, 712, 132, 36, 12, 4.5)
    for i in range(3):
        s.group("translate(%d 14) scale(0.52)" % (268 + i * 88), sym_seven)
    for cx in (150, 650):
        s.poly(star_points(cx, 78, 44, 19), fill=s.lin(GOLD), stroke="#3a2000", stroke_width="4",
               stroke_linejoin="round")
    s.group("translate(50 22) scale(0.42)", sym_cherry)
    s.group("translate(642 22) scale(0.42)", sym_diamond)
    save(s, "lobby", "logo.svg")


# ----------------------------------------------------------------------------- check

# Elements the game's SVG rasteriser draws; anything else would be dropped silently at load time.
ALLOWED = {"svg", "defs", "g", "rect", "circle", "ellipse", "path", "polygon", "polyline", "line",
           "linearGradient", "radialGradient", "stop"}


def check(folder):
    """Parses every SVG under folder and reports what the game could not load as drawn here."""
    import xml.etree.ElementTree as ET
    problems = []
    count = 0
    for base, _, files in sorted(os.walk(folder)):
        for fname in sorted(files):
            if not fname.endswith(".svg"):
                continue
            count += 1
            path = os.path.join(base, fname)
            rel = os.path.relpath(path, folder)
            try:
                root = ET.parse(path).getroot()
            except ET.ParseError as e:
                problems.append("%s: not well-formed XML (%s)" % (rel, e))
                continue
            w, h, vb = root.get("width"), root.get("height"), root.get("viewBox")
            if not (w and h and w.isdigit() and h.isdigit() and int(w) > 0 and int(h) > 0):
                problems.append("%s: width/height must be whole pixels, found %r x %r" % (rel, w, h))
            elif vb is None or [float(v) for v in vb.split()] != [0, 0, float(w), float(h)]:
                problems.append("%s: viewBox %r does not match its %s x %s size" % (rel, vb, w, h))
            ids = set()
            refs = []
            for el in root.iter():
                tag = el.tag.split("}")[-1]
                if tag not in ALLOWED:
                    problems.append("%s: <%s> is not drawn by the game's rasteriser" % (rel, tag))
                if el.get("id"):
                    ids.add(el.get("id"))
                for key, value in el.attrib.items():
                    if "href" in key:
                        problems.append("%s: external reference %s=%r" % (rel, key, value))
                    refs += re.findall(r"url\(#([^)]+)\)", value)
            for ref in refs:
                if ref not in ids:
                    problems.append("%s: url(#%s) names no gradient" % (rel, ref))
    for p in problems:
        print(p, file=sys.stderr)
    print("checked %d pictures: %s" % (count, "%d problems" % len(problems) if problems else "all fine"))
    return 1 if problems or count == 0 else 0


def main():
    if sys.argv[1:] == ["--check"]:
        return check(ROOT)
    if sys.argv[1:]:
        print("usage: make_pictures.py [--check]", file=sys.stderr)
        return 2
    make_symbols()
    ui_buttons()
    ui_parts()
    backgrounds()
    lobby()
    # Pictures this script no longer draws would otherwise linger in the tree.
    keep = set(os.path.normpath(p) for p in WRITTEN)
    for base, _, files in os.walk(ROOT):
        for fname in files:
            path = os.path.normpath(os.path.join(base, fname))
            if fname.endswith(".svg") and path not in keep:
                os.remove(path)
    print("wrote %d pictures under %s" % (len(WRITTEN), os.path.normpath(ROOT)))
    return check(ROOT)


if __name__ == "__main__":
    sys.exit(main())
