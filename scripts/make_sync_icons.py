#!/usr/bin/env python3
"""Draws the icons of the synchronisation troubleshooting rows (rebuild the
local copy: two turning arrows; reset: a bin) and of the file explorer's rows
(a folder; a locked file): a white sign on a rounded square of the row's
colour, 58x58 pixels (29 points at scale 2). Plain Python (zlib only), on the
shared canvas of png_canvas.py:

    python3 scripts/make_sync_icons.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import circle, line, minus, polygon, rect, ring, rounded, union  # noqa: E402
from make_template_icons import draw  # noqa: E402

SIZE = 58


def turning_arrows():
    # A ring open at two places, an arrowhead at each opening.
    body = minus(ring(0.5, 0.5, 0.19, 0.27),
                 union(polygon([(0.5, 0.5), (0.9, 0.2), (0.9, 0.5)]), polygon([(0.5, 0.5), (0.1, 0.8), (0.1, 0.5)])))
    heads = union(polygon([(0.62, 0.2), (0.86, 0.34), (0.66, 0.44)]),
                  polygon([(0.38, 0.8), (0.14, 0.66), (0.34, 0.56)]))
    return union(body, heads)


def bin_sign():
    # A bin with its lid.
    lid = union(rounded(0.24, 0.24, 0.76, 0.31, 0.02), rect(0.42, 0.18, 0.58, 0.25))
    body = minus(polygon([(0.29, 0.35), (0.71, 0.35), (0.67, 0.8), (0.33, 0.8)]),
                 union(rect(0.39, 0.42, 0.44, 0.72), rect(0.56, 0.42, 0.61, 0.72)))
    return union(lid, body)


def folder():
    # A folder with its tab.
    return union(rounded(0.2, 0.3, 0.46, 0.42, 0.03), rounded(0.2, 0.36, 0.8, 0.74, 0.04))


def locked_file():
    # A page with a padlock on it.
    page = minus(polygon([(0.26, 0.18), (0.6, 0.18), (0.74, 0.32), (0.74, 0.82), (0.26, 0.82)]),
                 union(rounded(0.37, 0.5, 0.63, 0.72, 0.03), ring(0.5, 0.5, 0.07, 0.12, upper_only=True)))
    hole = union(circle(0.5, 0.59, 0.03), line(0.5, 0.59, 0.5, 0.66, 0.03))
    lock = minus(union(rounded(0.39, 0.52, 0.61, 0.7, 0.03), ring(0.5, 0.52, 0.05, 0.09, upper_only=True)), hole)
    return union(page, lock)


# The rows' colours.
BLUE, RED, SKY, PURPLE = (0, 122, 255, 255), (255, 59, 48, 255), (90, 170, 250, 255), (88, 86, 214, 255)
# (image name, colour of the square, sign).
ICONS = [("SyncIcon_RefreshCache", BLUE, turning_arrows), ("SyncIcon_ResetiCloud", RED, bin_sign),
         ("BackupIcon_Backup", SKY, folder), ("Icon_Encryption", PURPLE, locked_file)]


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "resources/images"
    os.makedirs(target, exist_ok=True)
    for name, colour, sign in ICONS:
        path = os.path.join(target, name + "@2x.png")
        with open(path, "wb") as out:
            out.write(draw(colour, sign, SIZE))
        print(path)
