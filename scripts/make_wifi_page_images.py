#!/usr/bin/env python3
"""Draws the four pictures of the Wi-Fi transfer pages into resources/:
the page background, the panel background and the download and upload arrows.
Plain Python (zlib only), so the pictures can be drawn again anywhere."""
import os
import struct
import sys
import zlib


def png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def background(x, y):
    return mix((38, 92, 140), (20, 44, 72), y / 255) + (255,)


def panel(x, y):
    return (245, 247, 250, 235)


def arrow(up):
    def draw(x, y):
        cx, size = 31.5, 64
        yy = size - 1 - y if up else y
        shaft = abs(x - cx) <= 6 and 10 <= yy <= 36
        head = 36 <= yy <= 52 and abs(x - cx) <= (52 - yy) * 1.1
        base = 56 <= yy <= 60 and 10 <= x <= 53
        return (255, 255, 255, 255) if shaft or head or base else (0, 0, 0, 0)
    return draw


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    png(os.path.join(folder, "Background_Web.png"), 8, 256, background)
    png(os.path.join(folder, "KeyboardBackground.png"), 16, 16, panel)
    png(os.path.join(folder, "download.png"), 64, 64, arrow(False))
    png(os.path.join(folder, "upload.png"), 64, 64, arrow(True))


if __name__ == "__main__":
    main()
