#!/usr/bin/env python3
"""Draws the status pictures an item shows instead of its thumbnail: locked
vault, closed protected category, missing key, thumbnail waiting (local, iCloud Drive and Dropbox
stores), thumbnail error, and the synchronisation states. Card pictures are
drawn at the card-grid size, "Icon-" pictures at the list size. Plain Python
(zlib only):

    python3 scripts/make_status_images.py resources/images
"""
import math
import os
import struct
import sys
import zlib

CARD = (318, 200)
ICON = (140, 88)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def blend(self, x, y, colour, coverage):
        r, g, b, a = colour
        a = a / 255.0 * min(coverage, 1.0)
        dr, dg, db, da = self.pixels[y][x]
        da = da / 255.0
        out = a + da * (1 - a)
        if out <= 0:
            return
        mix = lambda s, d: int(round((s * a + d * da * (1 - a)) / out))
        self.pixels[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), int(round(out * 255)))

    def fill(self, inside, colour):
        """Fills where inside(u, v) holds; u, v run from 0 to 1 over the canvas
        height (u is centred on the canvas), 3x3 supersampled."""
        h = float(self.height)
        for y in range(self.height):
            for x in range(self.width):
                hits = 0
                for i in range(3):
                    for j in range(3):
                        u = (x + (i + 0.5) / 3 - self.width / 2.0) / h + 0.5
                        v = (y + (j + 0.5) / 3) / h
                        hits += inside(u, v)
                if hits:
                    self.blend(x, y, colour, hits / 9.0)

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# Shapes in the unit square of the canvas height (see Canvas.fill).
def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, upper_only=False):
    def inside(u, v):
        d = (u - cx) ** 2 + (v - cy) ** 2
        return r0 * r0 <= d <= r1 * r1 and (not upper_only or v <= cy)
    return inside


def polygon(points):
    def inside(u, v):
        hit = False
        n = len(points)
        for k in range(n):
            (x0, y0), (x1, y1) = points[k], points[(k + 1) % n]
            if (y0 > v) != (y1 > v) and u < (x1 - x0) * (v - y0) / (y1 - y0) + x0:
                hit = not hit
        return hit
    return inside


def union(*shapes):
    return lambda u, v: any(s(u, v) for s in shapes)


def minus(shape, hole):
    return lambda u, v: shape(u, v) and not hole(u, v)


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
