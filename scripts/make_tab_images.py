#!/usr/bin/env python3
"""Draws the pictogram of the "All items" tab: three stacked cards, outlined
("categories-icon") and filled ("categories-selected-icon", the tab while
chosen). Black shapes on a clear ground: the tab bar tints them. At twice the
point size ("@2x", 25 points). Plain Python (zlib only), reusing the canvas of
png_canvas.py:

    python3 scripts/make_tab_images.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas, minus, rounded, union  # noqa: E402

BLACK = (0, 0, 0, 255)
SIZE = 50
# Three cards, the front one lowest and widest.
CARDS = [(0.22, 0.10, 0.78, 0.36), (0.15, 0.24, 0.85, 0.52), (0.08, 0.40, 0.92, 0.90)]


def card(box, hollow):
    x0, y0, x1, y1 = box
    shape = rounded(x0, y0, x1, y1, 0.07)
    if hollow:
        shape = minus(shape, rounded(x0 + 0.06, y0 + 0.06, x1 - 0.06, y1 - 0.06, 0.03))
    return shape


def draw(hollow):
    canvas = Canvas(SIZE, SIZE)
    # Each card hides the part of the one behind it that it covers.
    shapes = []
    for i, box in enumerate(CARDS):
        shape = card(box, hollow)
        for front in CARDS[i + 1:]:
            x0, y0, x1, y1 = front
            shape = minus(shape, rounded(x0 - 0.03, y0 - 0.03, x1 + 0.03, y1 + 0.03, 0.08))
        shapes.append(shape)
    canvas.fill(union(*shapes), BLACK)
    return canvas


def main(folder):
    for name, hollow in (("categories-icon@2x.png", True), ("categories-selected-icon@2x.png", False)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(draw(hollow).png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
