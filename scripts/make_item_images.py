#!/usr/bin/env python3
"""Draws the item pictures the item model shows by name: the generic document
icons, the video frame of protected previews, the notes button and its badge,
and the card of a document kind the app cannot show. Plain Python (zlib only),
so the artwork can be redrawn anywhere:

    python3 scripts/make_item_images.py resources/images
"""
import math
import os
import struct
import sys
import zlib


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def blend(self, x, y, colour, coverage=1.0):
        if not (0 <= x < self.width and 0 <= y < self.height) or coverage <= 0:
            return
        r, g, b, a = colour
        a = a / 255.0 * min(coverage, 1.0)
        dr, dg, db, da = self.pixels[y][x]
        da = da / 255.0
        out = a + da * (1 - a)
        if out <= 0:
            self.pixels[y][x] = (0, 0, 0, 0)
            return
        mix = lambda s, d: int(round((s * a + d * da * (1 - a)) / out))
        self.pixels[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), int(round(out * 255)))

    def fill(self, inside, colour, box=None):
        """Fills where inside(x, y) holds, 4x4 supersampled for smooth edges."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                if hits:
                    self.blend(x, y, colour, hits / 16.0)

    def rounded_rect(self, x, y, w, h, radius, colour):
        def inside(px, py):
            if not (x <= px <= x + w and y <= py <= y + h):
                return False
            cx = min(max(px, x + radius), x + w - radius)
            cy = min(max(py, y + radius), y + h - radius)
            return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2
        self.fill(inside, colour, (int(x) - 1, int(y) - 1, int(x + w) + 2, int(y + h) + 2))

    def circle(self, cx, cy, radius, colour):
        self.fill(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2, colour,
                  (int(cx - radius) - 1, int(cy - radius) - 1, int(cx + radius) + 2, int(cy + radius) + 2))

    def polygon(self, points, colour):
        def inside(px, py):
            hit = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
                    hit = not hit
            return hit
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill(inside, colour, (int(min(xs)) - 1, int(min(ys)) - 1, int(max(xs)) + 2, int(max(ys)) + 2))

    def line(self, x0, y0, x1, y1, width, colour):
        length = math.hypot(x1 - x0, y1 - y0) or 1.0
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], colour)

    def clear_rect(self, x, y, w, h):
        for py in range(max(0, y), min(self.height, y + h)):
            for px in range(max(0, x), min(self.width, x + w)):
                self.pixels[py][px] = (0, 0, 0, 0)

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.pixels)
        chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


WHITE = (255, 255, 255, 255)
PAPER = (250, 250, 248, 255)
OUTLINE = (150, 155, 165, 255)
TEXT_GREY = (190, 195, 205, 255)


def document_icon(band):
    """A sheet with a folded corner, grey text lines and a coloured band."""
    c = Canvas(96, 120)
    sheet = [(8, 4), (66, 4), (88, 26), (88, 116), (8, 116)]
    c.polygon([(x - 1.5, y - 1.5) if i in (0, 1) else (x + (1.5 if x > 40 else -1.5), y + 1.5)
               for i, (x, y) in enumerate(sheet)], OUTLINE)
    c.polygon(sheet, PAPER)
    c.polygon([(66, 4), (66, 26), (88, 26)], (215, 218, 225, 255))
    for row in range(5):
        c.rounded_rect(20, 36 + row * 10, 56 - (row % 2) * 14, 4, 2, TEXT_GREY)
    if band:
        c.rounded_rect(14, 88, 68, 20, 4, band)
        c.rounded_rect(26, 95, 44, 6, 3, WHITE)
    return c


def video_mask():
    """A film frame for a 392 x 247 placeholder: dark border with sprocket holes."""
    c = Canvas(392, 247)
    c.rounded_rect(0, 0, 392, 247, 14, (28, 30, 36, 255))
    c.clear_rect(34, 16, 324, 215)
    for x in range(10, 392 - 14, 24):
        c.clear_rect(x + 6, 6, 8, 6)
        c.clear_rect(x + 6, 235, 8, 6)
    c.polygon([(180, 104), (180, 144), (214, 124)], (255, 255, 255, 200))
    return c


def note_button():
    """The notes toolbar button: a small pad with lines."""
    c = Canvas(30, 30)
    c.rounded_rect(5, 3, 20, 24, 3, (70, 78, 92, 255))
    c.rounded_rect(7, 5, 16, 20, 2, WHITE)
    for row in range(4):
        c.rounded_rect(9, 9 + row * 4, 12, 1.6, 0.8, (70, 78, 92, 255))
    return c


def badge():
    """The red count badge."""
    c = Canvas(20, 20)
    c.circle(10, 10, 9.5, WHITE)
    c.circle(10, 10, 8, (220, 40, 40, 255))
    return c


def not_supported_card():
    """A grey card with a crossed sheet, for documents the app cannot show."""
    c = Canvas(540, 340)
    c.rounded_rect(0, 0, 540, 340, 30, (224, 226, 230, 255))
    c.polygon([(222, 90), (300, 90), (322, 112), (322, 250), (222, 250)], PAPER)
    c.line(240, 140, 304, 220, 10, (200, 60, 60, 255))
    c.line(304, 140, 240, 220, 10, (200, 60, 60, 255))
    return c


IMAGES = {
    "doctypeIcon_Pages.png": document_icon((255, 149, 0, 255)),
    "doctypeIcon_Numbers.png": document_icon((52, 168, 83, 255)),
    "doctypeIcon_Keynote.png": document_icon((66, 133, 244, 255)),
    "doctypeIcon_MSWord.png": document_icon((43, 87, 154, 255)),
    "doctypeIcon_MSExcel.png": document_icon((33, 115, 70, 255)),
    "doctypeIcon_MSPowerpoint.png": document_icon((208, 68, 35, 255)),
    "doctypeIcon_txt.png": document_icon((120, 124, 132, 255)),
    "doctypeIcon_other.png": document_icon(None),
    "VideoMaskIpad.png": video_mask(),
    "Note_ToolBar_Button.png": note_button(),
    "IconBadge.png": badge(),
    "Card_Not_Supported.png": not_supported_card(),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for name, canvas in IMAGES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main()
