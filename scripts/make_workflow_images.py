#!/usr/bin/env python3
"""Draws the storage pictograms of the first-launch workflow and of the
connecting screens: a cloud (synchronised storage), a cloud over a folder
(cloud drive), an open box (a linked account's folder) and a phone (this
device only). Plain shapes in one dark grey on a clear background: the
screens tint them with the theme colour. 28 points at twice the point size
("@2x"). Plain Python (zlib only), on the shared canvas of png_canvas.py:

    python3 scripts/make_workflow_images.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas, circle, minus, polygon, rect, rounded, union  # noqa: E402

INK = (60, 60, 60, 255)
SIZE = 56


def cloud(dy=0.0, scale=1.0):
    def at(x, y, r):
        return circle(0.5 + (x - 0.5) * scale, 0.5 + (y - 0.5) * scale + dy, r * scale)
    base = rounded(0.5 - 0.38 * scale, 0.5 + (0.48 - 0.5) * scale + dy, 0.5 + 0.38 * scale,
                   0.5 + (0.70 - 0.5) * scale + dy, 0.11 * scale)
    return union(base, at(0.36, 0.50, 0.16), at(0.56, 0.42, 0.21), at(0.74, 0.54, 0.13))


PICTOGRAMS = {
    # A cloud alone.
    "ConnectCloudKit-wf-icon": cloud(),
    # A small cloud over a folder.
    "ConnectiCloud-wf-icon": union(
        cloud(dy=-0.20, scale=0.62),
        minus(union(rounded(0.14, 0.50, 0.86, 0.88, 0.05), rounded(0.14, 0.44, 0.44, 0.56, 0.04)),
              rounded(0.20, 0.58, 0.80, 0.82, 0.03))),
    # An open box: two flaps over a body.
    "ConnectDropbox-wf-icon": union(
        polygon([(0.20, 0.48), (0.80, 0.48), (0.80, 0.86), (0.20, 0.86)]),
        polygon([(0.20, 0.44), (0.48, 0.44), (0.36, 0.18), (0.08, 0.18)]),
        polygon([(0.52, 0.44), (0.80, 0.44), (0.92, 0.18), (0.64, 0.18)])),
    # A phone: a rounded body with its screen cut out and a button.
    "LocalDevice-wf-icon": minus(rounded(0.28, 0.08, 0.72, 0.92, 0.08),
                                 union(rect(0.33, 0.18, 0.67, 0.76), circle(0.5, 0.84, 0.035))),
}


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, shape in PICTOGRAMS.items():
        canvas = Canvas(SIZE, SIZE)
        canvas.fill(shape, INK)
        with open(os.path.join(folder, name + "@2x.png"), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
