#!/usr/bin/env python3
"""Draws the placeholders of the break-in report: the unknown intruder of an
attempt row without a photo ("Icon_unknownThief", a head and shoulders on
grey, at the thumbnail size) and the "no image" template of the detail
screen ("noimage-icon", a framed picture crossed out, tinted at run time).
Twice the point size ("@2x"). Plain Python (zlib only), reusing the canvas
of png_canvas.py:

    python3 scripts/make_breakin_images.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas, circle, minus, polygon, rect, union  # noqa: E402

BACKGROUND = (205, 208, 214, 255)
FIGURE = (120, 124, 132, 255)
BLACK = (0, 0, 0, 255)


def rounded_square(inset):
    return rect(inset, inset, 1 - inset, 1 - inset)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    thief = Canvas(120, 120)
    thief.fill(rounded_square(0.0), BACKGROUND)
    thief.fill(union(circle(0.5, 0.38, 0.19), minus(circle(0.5, 1.02, 0.40), rect(0.0, 0.0, 1.0, 0.62))), FIGURE)
    # A mask band over the eyes.
    thief.fill(rect(0.30, 0.32, 0.70, 0.40), (60, 62, 68, 255))
    noimage = Canvas(120, 120)
    frame = minus(rect(0.12, 0.22, 0.88, 0.78), rect(0.17, 0.27, 0.83, 0.73))
    hills = polygon([(0.17, 0.73), (0.40, 0.45), (0.55, 0.62), (0.66, 0.52), (0.83, 0.73)])
    sun = circle(0.68, 0.38, 0.06)
    cross = polygon([(0.14, 0.12), (0.20, 0.10), (0.86, 0.88), (0.80, 0.90)])
    noimage.fill(union(frame, hills, sun, cross), BLACK)
    for name, canvas in {"Icon_unknownThief": thief, "noimage-icon": noimage}.items():
        with open(os.path.join(folder, name + "@2x.png"), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
