#!/usr/bin/env python3
"""Draws the picture of the account tile under the sign-in cards (a white head and shoulders
on a red round badge, no mark of any maker) and writes it as assets/images/huawei_icon.png
(136 px, shown at 68).

Standard library only; the shapes and the PNG writer come from make_app_icon.py. The output
is committed; run this again only to change the picture.

    python3 tools/icons/make_account_tile.py
"""

import os

from make_app_icon import ROOT, circle, png, render, rounded_box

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


def main():
    path = os.path.join(ROOT, "assets", "images", "huawei_icon.png")
    with open(path, "wb") as out:
        out.write(png(SIZE, render(SIZE, sample)))


if __name__ == "__main__":
    main()
