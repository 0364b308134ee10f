#!/usr/bin/env python3
"""Draws the masks of the media thumbnails: "WhiteBookMask" cuts the open-book
thumbnail of PDF documents, "IconCat_Mask.png" and "IconCat_Shadow.png" cut and
shade the squared category thumbnail. A mask shows the picture where it is dark
and hides it where it is light. Plain Python (zlib only):

    python3 scripts/make_media_images.py resources/images
"""
import os
import struct
import sys
import zlib


def write_png(path, width, height, colour_type, rows):

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_grey_png(path, width, height, level):
    """A greyscale PNG whose pixel (x, y) is level(x, y), 0 to 255."""
    rows = b"".join(b"\x00" + bytes(level(x, y) for x in range(width)) for y in range(height))
    write_png(path, width, height, 0, rows)


def write_rgba_png(path, width, height, pixel):
    """An RGBA PNG whose pixel (x, y) is pixel(x, y), four values 0 to 255."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    write_png(path, width, height, 6, rows)


def rounded_coverage(x, y, left, top, width, height, radius):
    """How much of pixel (x, y) a rounded rectangle covers, 0 to 1."""

    def inside(px, py):
        if not (left <= px <= left + width and top <= py <= top + height):
            return False
        cx = min(max(px, left + radius), left + width - radius)
        cy = min(max(py, top + radius), top + height - radius)
        return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2

    return sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4)) / 16


def book_mask(width, height, radius, gutter):
    """Dark everywhere but outside the rounded outer corners and on the fold."""

    def coverage(px, py):
        cx = min(max(px, radius), width - radius)
        cy = min(max(py, radius), height - radius)
        inside = (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2
        return 1.0 if inside else 0.0

    def level(x, y):
        # 4 x 4 samples per pixel for smooth corners.
        shown = sum(coverage(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4)) / 16
        if abs(x + 0.5 - width / 2) < gutter / 2:
            shown *= 0.5  # the fold between the two pages
        return int(round(255 * (1 - shown)))

    return level


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/images"
    os.makedirs(folder, exist_ok=True)
    write_grey_png(os.path.join(folder, "WhiteBookMask.png"), 200, 140, book_mask(200, 140, 8, 2))
    # The category square: rounded corners of 7 points over the whole 42.
    write_grey_png(os.path.join(folder, "IconCat_Mask.png"), 42, 42,
                   lambda x, y: int(round(255 * (1 - rounded_coverage(x, y, 0, 0, 42, 42, 7)))))

    # A soft dark rim, darker towards the bottom, over a clear square.
    def shadow(x, y):
        inner = rounded_coverage(x, y, 2, 2, 38, 38, 6)
        rim = rounded_coverage(x, y, 0, 0, 42, 42, 7) - inner
        alpha = int(round(255 * min(1.0, rim * (0.25 + 0.35 * y / 41))))
        return (0, 0, 0, alpha)

    write_rgba_png(os.path.join(folder, "IconCat_Shadow.png"), 42, 42, shadow)


if __name__ == "__main__":
    main()
