#!/usr/bin/env python3
"""Draws the private browser's bar icons: close, link, back, forward, and the
eye that shows or hides the login panel. Dark signs on a transparent
ground, 44x44 pixels (22 points at scale 2). Plain Python (zlib only), on
the shared canvas of png_canvas.py:

    python3 scripts/make_browser_icons.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas, circle, line, minus, ring, union  # noqa: E402

SIZE = 44
INK = (60, 60, 67, 255)


def close():
    return union(line(0.25, 0.25, 0.75, 0.75, 0.09), line(0.75, 0.25, 0.25, 0.75, 0.09))


def link():
    # Two links of a chain, crossed by a short bar.
    return union(ring(0.36, 0.64, 0.13, 0.2), ring(0.64, 0.36, 0.13, 0.2), line(0.42, 0.58, 0.58, 0.42, 0.08))


def previous():
    return union(line(0.62, 0.2, 0.34, 0.5, 0.09), line(0.34, 0.5, 0.62, 0.8, 0.09))


def following():
    return union(line(0.38, 0.2, 0.66, 0.5, 0.09), line(0.66, 0.5, 0.38, 0.8, 0.09))


def almond(r):
    # The shape between two circles, pointed at both ends.
    return lambda u, v: (u - 0.5) ** 2 + (v - 0.78) ** 2 <= r * r and (u - 0.5) ** 2 + (v - 0.22) ** 2 <= r * r


def eye():
    return union(minus(almond(0.42), almond(0.37)), circle(0.5, 0.5, 0.1))


def eye_closed():
    return union(minus(eye(), line(0.2, 0.2, 0.8, 0.8, 0.16)), line(0.22, 0.22, 0.78, 0.78, 0.07))


ICONS = {
    "close-privatebrowser-icon": close,
    "link-icon": link,
    "previous-icon": previous,
    "next-icon": following,
    "AccessoryIcon_ShowPassword": eye,
    "AccessoryIcon_HidePassword": eye_closed,
}


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, sign in sorted(ICONS.items()):
        canvas = Canvas(SIZE, SIZE)
        canvas.fill(sign(), INK)
        path = os.path.join(folder, name + "@2x.png")
        with open(path, "wb") as out:
            out.write(canvas.png())
        print(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
