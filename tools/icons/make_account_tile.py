#!/usr/bin/env python3
"""Draws the picture of the account tile under the sign-in cards (a white head and shoulders
on a red round badge, no mark of any maker) and writes it as assets/images/huawei_icon.png
(136 px, shown at 68).

Standard library only; the shapes and the PNG writer come from make_app_icon.py. The output
is committed; run this again only to change the picture.

    python3 tools/icons/make_account_tile.py
"""

import os

from make_app_icon import ROOT, SAMPLES, circle, png, rounded_box

RED = (0xE6, 0x00, 0x12)  # the tick colour of the account sign-in screen's checkbox
WHITE = (0xFF, 0xFF, 0xFF)
SIZE = 136


def person(px, py):
    """A head above rounded shoulders, in a 0..1 square; inside where negative."""
    head = circle(px, py, 0.5, 0.38, 0.13)
    shoulders = rounded_box(px, py, 0.5, 0.74, 0.24, 0.16, 0.16)
    cut = py - 0.80  # the shoulders end in a straight line
    return min(head, max(shoulders, cut))


def sample(x, y):
    if circle(x, y, 0.5, 0.5, 0.48) > 0:
        return None
    # Inside the badge: white where the person is, red elsewhere.
    return WHITE if person(x, y) < 0 else RED


def render(size):
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = g = b = a = 0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    c = sample((i + (si + 0.5) / SAMPLES) / size, (j + (sj + 0.5) / SAMPLES) / size)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = SAMPLES * SAMPLES
            row += bytes((r // a, g // a, b // a, 255 * a // n)) if a else bytes(4)
        rows.append(bytes(row))
    return rows


def main():
    path = os.path.join(ROOT, "assets", "images", "huawei_icon.png")
    with open(path, "wb") as out:
        out.write(png(SIZE, render(SIZE)))


if __name__ == "__main__":
    main()
