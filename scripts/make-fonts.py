#!/usr/bin/python3
"""Rebuilds resources/font/{fn,fb,ft}.ttf, the three faces of the family "klfont".

The faces are Vazirmatn (SIL Open Font Licence 1.1, npm package "vazirmatn") renamed to klfont,
with five private-use glyphs that the exam view puts in front of its rules:

  U+E000 clock (duration)   U+E001 lock (prerequisite)   U+E002 target (minimum mark)
  U+E003 circular arrow (retake)   U+E004 check mark (passed)

They are drawn as outlines at the height of the capitals with a stroke that follows the face's stem, so they
sit in a line of text like letters of the same weight.

Usage: scripts/make-fonts.py [path to an unpacked "vazirmatn" package]
Without an argument the package is fetched with "npm pack" into a temporary folder.
Needs Debian's python3-fonttools.
"""

import math
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import flagOverlapSimple

FAMILY = "klfont"
# (output file, source face, style name of the output)
FACES = [
    ("fn.ttf", "Vazirmatn-Regular.ttf", "Regular"),
    ("fb.ttf", "Vazirmatn-Bold.ttf", "Bold"),
    ("ft.ttf", "Vazirmatn-Light.ttf", "Light"),
]
GLYPHS = [(0xE000, "uniE000"), (0xE001, "uniE001"), (0xE002, "uniE002"),
          (0xE003, "uniE003"), (0xE004, "uniE004")]

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "font")


def fetch_package():
    work = tempfile.mkdtemp(prefix="klfont-")
    subprocess.run(["npm", "pack", "vazirmatn", "--silent"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    archive = [n for n in os.listdir(work) if n.endswith(".tgz")][0]
    with tarfile.open(os.path.join(work, archive)) as tar:
        tar.extractall(work)
    return os.path.join(work, "package"), work


# --- outline helpers -----------------------------------------------------------------------
# Contours are lists of (x, y, on_curve) in a 24 x 24 design grid, y up; `Icon` scales them
# into font units. Circles and arcs are quadratic segments of at most 45 degrees.

def arc(cx, cy, r, a0, a1):
    """Points of an arc from angle a0 to a1 (degrees, either direction), endpoints included."""
    n = max(1, int(math.ceil(abs(a1 - a0) / 45.0)))
    step = (a1 - a0) / n
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + step * i)
        if i:
            m = math.radians(a0 + step * (i - 0.5))
            k = r / math.cos(math.radians(step / 2))
            pts.append((cx + k * math.cos(m), cy + k * math.sin(m), False))
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a), True))
    return pts


def circle(cx, cy, r):
    return arc(cx, cy, r, 0, 360)[:-1]


def capsule(x0, y0, x1, y1, w):
    """A straight stroke with round ends."""
    h = w / 2.0
    a = math.degrees(math.atan2(y1 - y0, x1 - x0))
    return arc(x1, y1, h, a + 90, a - 90) + arc(x0, y0, h, a - 90, a - 270)


def band(cx, cy, r, w, a0, a1, round0=True, round1=True):
    """An arc-shaped stroke of width w along radius r from angle a0 to a1."""
    h = w / 2.0
    pts = arc(cx, cy, r + h, a0, a1)
    sign = 1 if a1 > a0 else -1
    e = math.radians(a1)
    if round1:
        pts += arc(cx + r * math.cos(e), cy + r * math.sin(e), h, a1, a1 + 180 * sign)[1:-1]
    pts += arc(cx, cy, r - h, a1, a0)
    s = math.radians(a0)
    if round0:
        pts += arc(cx + r * math.cos(s), cy + r * math.sin(s), h, a0 + 180 * sign, a0 + 360 * sign)[1:-1]
    return pts


def rounded_rect(x0, y0, x1, y1, r):
    return (arc(x1 - r, y0 + r, r, -90, 0) + arc(x1 - r, y1 - r, r, 0, 90)
            + arc(x0 + r, y1 - r, r, 90, 180) + arc(x0 + r, y0 + r, r, 180, 270))


def polygon(*xy):
    return [(x, y, True) for x, y in xy]


def area(contour):
    s = 0.0
    for i, (x, y, _) in enumerate(contour):
        x2, y2, _ = contour[(i + 1) % len(contour)]
        s += x * y2 - x2 * y
    return s / 2.0


class Icon:
    """Collects contours; filled ones run clockwise and holes anticlockwise, as TrueType wants,
    so overlapping strokes simply unite under the non-zero rule."""

    def __init__(self):
        self.contours = []

    def fill(self, contour):
        self.contours.append(contour if area(contour) < 0 else contour[::-1])

    def hole(self, contour):
        self.contours.append(contour if area(contour) > 0 else contour[::-1])

    def draw(self, pen, scale, dx):
        for contour in self.contours:
            pts = [(round(dx + x * scale), round(y * scale), on) for x, y, on in contour]
            # Start on an on-curve point.
            i = next(k for k, p in enumerate(pts) if p[2])
            pts = pts[i:] + pts[:i]
            pen.moveTo(pts[0][:2])
            pending = []
            for x, y, on in pts[1:] + [pts[0]]:
                if on:
                    if pending:
                        pen.qCurveTo(*pending, (x, y))
                    else:
                        pen.lineTo((x, y))
                    pending = []
                else:
                    pending.append((x, y))
            pen.closePath()


def clock(w):
    g = Icon()
    r = 12 - w / 2
    g.fill(circle(12, 12, r + w / 2))
    g.hole(circle(12, 12, r - w / 2))
    g.fill(capsule(12, 12, 12, 18.2, w))
    g.fill(capsule(12, 12, 16.4, 9.4, w))
    return g


def lock(w):
    g = Icon()
    g.fill(rounded_rect(2.5, 0, 21.5, 13.5, 2.2))
    g.hole(capsule(12, 4.6, 12, 8.4, 2.8))
    top = 24 - w / 2
    r = 5.6
    g.fill(band(12, top - r, r, w, 0, 180, False, False))
    g.fill(polygon((12 + r - w / 2, 12), (12 + r + w / 2, 12),
                   (12 + r + w / 2, top - r), (12 + r - w / 2, top - r)))
    g.fill(polygon((12 - r - w / 2, 12), (12 - r + w / 2, 12),
                   (12 - r + w / 2, top - r), (12 - r - w / 2, top - r)))
    return g


def target(w):
    g = Icon()
    r = 12 - w / 2
    g.fill(circle(12, 12, 12))
    g.hole(circle(12, 12, r - w / 2))
    r2 = (r - w / 2) * 0.55
    g.fill(circle(12, 12, r2 + w / 2))
    g.hole(circle(12, 12, r2 - w / 2))
    g.fill(circle(12, 12, max(1.4, (r2 - w / 2) * 0.6)))
    return g


def retake(w):
    g = Icon()
    head = max(3.0, w * 1.5)
    r = 12 - head
    end = 35
    g.fill(band(12, 12, r, w, end + 290, end, True, False))
    # Arrowhead at the arc's end, pointing the way the arc turns (clockwise).
    e = math.radians(end)
    px, py = 12 + r * math.cos(e), 12 + r * math.sin(e)
    ox, oy = math.cos(e), math.sin(e)
    tx, ty = math.sin(e), -math.cos(e)
    g.fill(polygon((px + ox * head, py + oy * head), (px - ox * head, py - oy * head),
                   (px + tx * head * 1.2, py + ty * head * 1.2)))
    return g


def check(w):
    g = Icon()
    h = w / 2
    g.fill(capsule(2 + h, 11.5, 8.6, 4.2 + h, w))
    g.fill(capsule(8.6, 4.2 + h, 22 - h, 19.5, w))
    return g


DRAWINGS = [clock, lock, target, retake, check]


def stem(font):
    glyph = font["glyf"][font.getBestCmap()[ord("l")]]
    return glyph.xMax - glyph.xMin


def cap_height(font):
    # The drawn height of the capitals; OS/2 sCapHeight of these faces is the taller Arabic
    # measure.
    return font["glyf"][font.getBestCmap()[ord("H")]].yMax


def add_glyphs(font):
    cap = cap_height(font)
    scale = cap / 24.0
    side = round(cap * 0.1)
    advance = cap + 2 * side
    # The icon stroke follows the stem of the face, capped so the rings of the target keep
    # their gaps in the bold face.
    w = min(stem(font) * 0.85 / scale, 3.2)
    glyf, hmtx = font["glyf"], font["hmtx"]
    order = font.getGlyphOrder()
    for (code, name), draw in zip(GLYPHS, DRAWINGS):
        pen = TTGlyphPen(None)
        draw(w).draw(pen, scale, side)
        glyph = pen.glyph()
        glyph.flags[0] |= flagOverlapSimple
        glyph.recalcBounds(glyf)
        if name not in glyf.glyphs:
            order.append(name)
        glyf.glyphs[name] = glyph
        hmtx.metrics[name] = (advance, glyph.xMin)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    # Private Use Area bit of the Unicode ranges.
    font["OS/2"].ulUnicodeRange2 |= 1 << (60 - 32)


def rename(font, style):
    # Every face keeps the one family in the legacy name record too: Windows' font list (GDI)
    # groups faces by it, so a Light face named "klfont Light" there would be a family of its
    # own instead of the weight 300 of klfont. The weight class tells the faces apart.
    ribbi = style in ("Regular", "Bold")
    full = FAMILY + " " + style
    post = FAMILY + "-" + style
    version = font["name"].getDebugName(5) or ""
    table = font["name"]
    table.names = [n for n in table.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17)]
    for pid, eid, lid in {(n.platformID, n.platEncID, n.langID) for n in table.names} or {(3, 1, 0x409)}:
        table.setName(FAMILY, 1, pid, eid, lid)
        table.setName("Regular" if not ribbi else style, 2, pid, eid, lid)
        table.setName(version.replace("Version ", "") + ";" + post, 3, pid, eid, lid)
        table.setName(full, 4, pid, eid, lid)
        table.setName(post, 6, pid, eid, lid)
        if not ribbi:
            table.setName(FAMILY, 16, pid, eid, lid)
            table.setName(style, 17, pid, eid, lid)


def main():
    source, work = (sys.argv[1], None) if len(sys.argv) > 1 else fetch_package()
    try:
        os.makedirs(OUT, exist_ok=True)
        for out, face, style in FACES:
            font = TTFont(os.path.join(source, "fonts", "ttf", face), recalcTimestamp=False)
            rename(font, style)
            add_glyphs(font)
            font.save(os.path.join(OUT, out))
            print("wrote", os.path.join("resources", "font", out))
        shutil.copyfile(os.path.join(source, "OFL.txt"), os.path.join(OUT, "OFL.txt"))
    finally:
        if work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
