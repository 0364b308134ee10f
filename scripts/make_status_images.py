#!/usr/bin/env python3
"""Draws the status pictures an item shows instead of its thumbnail: locked
vault, closed protected category, missing key, thumbnail waiting (local, iCloud Drive and Dropbox
stores), thumbnail error, and the synchronisation states. Card pictures are
drawn at the card-grid size, "Icon-" pictures at the list size. Plain Python
(zlib only), on the shared canvas of png_canvas.py:

    python3 scripts/make_status_images.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas, circle, minus, polygon, rect, ring, union  # noqa: E402,F401

CARD = (318, 200)
ICON = (140, 88)


def card_background(width, height):
    ratio = width / float(height)
    half = ratio / 2.0
    radius = 0.09

    def inside(u, v):
        x = (u - 0.5) + half  # 0 .. ratio
        if not (0.02 <= x <= ratio - 0.02 and 0.02 <= v <= 0.98):
            return False
        cx = min(max(x, 0.02 + radius), ratio - 0.02 - radius)
        cy = min(max(v, 0.02 + radius), 0.98 - radius)
        return (x - cx) ** 2 + (v - cy) ** 2 <= radius * radius
    return inside


PADLOCK = union(rect(0.36, 0.45, 0.64, 0.75), ring(0.5, 0.45, 0.08, 0.12, upper_only=True),
                rect(0.38, 0.40, 0.42, 0.46), rect(0.58, 0.40, 0.62, 0.46))
PADLOCK_HOLE = circle(0.5, 0.57, 0.03)
KEY = union(ring(0.36, 0.5, 0.05, 0.11), rect(0.46, 0.47, 0.72, 0.53), rect(0.62, 0.53, 0.66, 0.62),
            rect(0.68, 0.53, 0.72, 0.59))
DOTS = union(circle(0.36, 0.5, 0.05), circle(0.5, 0.5, 0.05), circle(0.64, 0.5, 0.05))
CLOUD = union(circle(0.43, 0.55, 0.1), circle(0.55, 0.48, 0.13), circle(0.65, 0.58, 0.08),
              rect(0.43, 0.58, 0.65, 0.66))
BOX = union(polygon([(0.34, 0.42), (0.5, 0.34), (0.66, 0.42), (0.5, 0.5)]),
            polygon([(0.34, 0.46), (0.48, 0.54), (0.48, 0.74), (0.34, 0.66)]),
            polygon([(0.66, 0.46), (0.52, 0.54), (0.52, 0.74), (0.66, 0.66)]))
TRIANGLE = polygon([(0.5, 0.22), (0.75, 0.74), (0.25, 0.74)])
BANG = union(rect(0.48, 0.38, 0.52, 0.6), circle(0.5, 0.66, 0.025))
DOWN = polygon([(0.45, 0.25), (0.55, 0.25), (0.55, 0.5), (0.65, 0.5), (0.5, 0.72), (0.35, 0.5), (0.45, 0.5)])
UP = polygon([(0.45, 0.75), (0.55, 0.75), (0.55, 0.5), (0.65, 0.5), (0.5, 0.28), (0.35, 0.5), (0.45, 0.5)])
DOWN_HOLLOW = minus(DOWN, polygon([(0.48, 0.29), (0.52, 0.29), (0.52, 0.54), (0.58, 0.54), (0.5, 0.66),
                                   (0.42, 0.54), (0.48, 0.54)]))
UP_HOLLOW = minus(UP, polygon([(0.48, 0.71), (0.52, 0.71), (0.52, 0.46), (0.58, 0.46), (0.5, 0.34),
                               (0.42, 0.46), (0.48, 0.46)]))
CONFLICT = union(rect(0.3, 0.3, 0.56, 0.62), minus(rect(0.44, 0.4, 0.7, 0.72), rect(0.3, 0.3, 0.56, 0.62)))

GREY = (120, 128, 140, 255)
BLUE = (52, 120, 200, 255)
ORANGE = (230, 140, 40, 255)
RED = (200, 60, 50, 255)
WHITE = (255, 255, 255, 255)
PAPER = (236, 239, 243, 255)
SLATE = (46, 62, 92, 255)

# Status word -> (card tint, glyph layers).
STATUS = {
    "UnknowAsNotAuthenticated": (GREY, [(PADLOCK, WHITE), (PADLOCK_HOLE, GREY)]),
    "Protected": (SLATE, [(PADLOCK, WHITE), (PADLOCK_HOLE, SLATE)]),
    "MissingKey": (ORANGE, [(KEY, WHITE)]),
    "ThumbnailMissing": (BLUE, [(DOTS, WHITE)]),
    "ThumbnailMissingIcloud": (BLUE, [(CLOUD, WHITE), (DOTS, BLUE)]),
    "ThumbnailMissingDropBox": (BLUE, [(BOX, WHITE)]),
    "CacheThumbnailErrorInGeneration": (RED, [(TRIANGLE, WHITE), (BANG, RED)]),
}

# Synchronisation pictures, one per device family.
SYNC = {
    "CardStatusFileiCloudNeedToBeDownloaded": (BLUE, [(DOWN_HOLLOW, WHITE)]),
    "CardStatusiCloudFileDownloading": (BLUE, [(DOWN, WHITE)]),
    "CardStatusFileiCloudNeedToBeUploaded": (BLUE, [(UP_HOLLOW, WHITE)]),
    "CardStatusiCloudFileUploading": (BLUE, [(UP, WHITE)]),
    "CardStatusiCloudFileInConflict": (ORANGE, [(CONFLICT, WHITE)]),
}


def draw(size, tint, layers):
    canvas = Canvas(*size)
    canvas.fill(card_background(*size), PAPER)
    canvas.fill(circle(0.5, 0.5, 0.36), tint)
    for shape, colour in layers:
        canvas.fill(shape, colour)
    return canvas.png()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    pictures = {}
    for word, (tint, layers) in STATUS.items():
        pictures["CardStatus%s.png" % word] = (CARD, tint, layers)
        pictures["Icon-CardStatus%s.png" % word] = (ICON, tint, layers)
    for name, (tint, layers) in SYNC.items():
        pictures["%s_iPhone.png" % name] = (CARD, tint, layers)
        pictures["%s_iPad.png" % name] = ((400, 252), tint, layers)
    for name, (size, tint, layers) in sorted(pictures.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(draw(size, tint, layers))
        print(name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
