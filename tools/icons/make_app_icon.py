#!/usr/bin/env python3
"""Draws the application icon (a white padlock on a blue rounded square) and writes it as
assets/images/app_icon.png (256 px) and windows/runner/resources/app_icon.ico (16 to 256 px).

Standard library only. Shapes are signed distance functions sampled 4 x 4 per pixel, so
every size is drawn from the shapes themselves rather than scaled from a bigger picture.
The outputs are committed; run this again only to change the icon.

    python3 tools/icons/make_app_icon.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOP = (0x31, 0x7A, 0xF7)     # primary of the dark palette
BOTTOM = (0x0A, 0x59, 0xF7)  # primary of the light palette
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle centred at (cx, cy) with half sizes hw, hh."""
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def shackle(px, py):
    """The lock's bow: an upper half ring with two straight legs, in a 0..1 square."""
    cx, cy, radius, half_width = 0.5, 0.40, 0.155, 0.045
    if py <= cy:
        return abs(math.hypot(px - cx, py - cy) - radius) - half_width
    # the legs, going down into the body
    legs = min(abs(px - (cx - radius)), abs(px - (cx + radius))) - half_width
    return max(legs, py - 0.62)


def sample(x, y):
    """Colour (r, g, b, a) at a point of the unit square."""
    background = rounded_box(x, y, 0.5, 0.5, 0.47, 0.47, 0.21)
    if background > 0:
        return None
    t = min(max((y - 0.03) / 0.94, 0.0), 1.0)
    colour = tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3))
    body = rounded_box(x, y, 0.5, 0.63, 0.235, 0.185, 0.06)
    lock = min(body, shackle(x, y))
    hole = min(circle(x, y, 0.5, 0.6, 0.055), rounded_box(x, y, 0.5, 0.685, 0.022, 0.07, 0.02))
    if lock <= 0 and not (body <= 0 and hole <= 0):
        colour = WHITE
    return colour


def render(size, shade=None):
    """Rows of RGBA pixels of `shade` (the icon's own sample unless given), a colour or None
    per point of the 0..1 square, averaged over SAMPLES x SAMPLES points per pixel."""
    shade = shade or sample
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shade((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + r for r in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    """An ICO file whose entries are PNG images (read by Windows Vista and later)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    data = b""
    for size, blob in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return out + entries + data


def main():
    images = [(s, png(s, render(s))) for s in (16, 24, 32, 48, 64, 128, 256)]
    with open(os.path.join(ROOT, "assets", "images", "app_icon.png"), "wb") as f:
        f.write(images[-1][1])
    with open(os.path.join(ROOT, "windows", "runner", "resources", "app_icon.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
