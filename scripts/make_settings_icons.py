#!/usr/bin/env python3
"""Draws the icons of the Settings tab's root rows at 58x58 pixels (29 points
at scale 2). They are template pictures: black with coverage in the alpha
channel, tinted by the row's icon colour; the backup options icon is shown as
it is, so it carries its own colour. Plain Python (zlib only):

    python3 scripts/make_settings_icons.py resources/images
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import circle, line, polygon, rect, rounded, union  # noqa: E402,F401

SIZE = 58


class Canvas:
    def __init__(self, size):
        self.size = size
        self.coverage = [[0.0] * size for _ in range(size)]

    def fill(self, inside):
        """Adds coverage where inside(u, v) holds; u, v run from 0 to 1 over
        the canvas, 4x4 supersampled."""
        n = self.size
        for y in range(n):
            for x in range(n):
                hits = 0
                for i in range(4):
                    for j in range(4):
                        hits += inside((x + (i + 0.5) / 4) / n, (y + (j + 0.5) / 4) / n)
                if hits:
                    self.coverage[y][x] = min(1.0, self.coverage[y][x] + hits / 16.0)

    def png(self, colour=None):
        """Grey and alpha without a colour (a template), else RGBA."""
        if colour is None:
            rows = [b"\x00" + bytes(c for a in row for c in (0, int(round(a * 255)))) for row in self.coverage]
            kind = 4
        else:
            r, g, b = colour
            rows = [b"\x00" + bytes(c for a in row for c in (r, g, b, int(round(a * 255)))) for row in self.coverage]
            kind = 6

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, kind, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
                chunk(b"IEND", b""))


def ring(cx, cy, r0, r1, start=None, end=None):
    """A ring; with start and end (degrees, clockwise from three o'clock) an arc."""
    def inside(u, v):
        d = (u - cx) ** 2 + (v - cy) ** 2
        if not r0 * r0 <= d <= r1 * r1:
            return False
        if start is None:
            return True
        angle = math.degrees(math.atan2(v - cy, u - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360
    return inside


def minus(shape, *holes):
    return lambda u, v: shape(u, v) and not any(h(u, v) for h in holes)


# The app: a vault door with its wheel.
KESTRIN = union(minus(rounded(0.12, 0.12, 0.88, 0.88, 0.14), rounded(0.2, 0.2, 0.8, 0.8, 0.08)),
                ring(0.5, 0.5, 0.13, 0.19), circle(0.5, 0.5, 0.05),
                line(0.5, 0.27, 0.5, 0.73, 0.05), line(0.27, 0.5, 0.73, 0.5, 0.05))
# The documentation: a play sign in a screen.
VIDEO = union(minus(rounded(0.1, 0.2, 0.9, 0.8, 0.1), rounded(0.17, 0.27, 0.83, 0.73, 0.05)),
              polygon([(0.42, 0.37), (0.63, 0.5), (0.42, 0.63)]))
# The unlock code: the keys of a keypad.
PASSCODE = union(*[circle(0.27 + 0.23 * (k % 3), 0.2 + 0.2 * (k // 3), 0.075) for k in range(9)],
                 circle(0.5, 0.8, 0.075))
# The decoy: a mask with two eye holes.
DECOY = minus(polygon([(0.1, 0.32), (0.5, 0.26), (0.9, 0.32), (0.84, 0.6), (0.62, 0.72), (0.5, 0.6),
                       (0.38, 0.72), (0.16, 0.6)]),
              polygon([(0.24, 0.42), (0.42, 0.4), (0.4, 0.52), (0.27, 0.52)]),
              polygon([(0.76, 0.42), (0.58, 0.4), (0.6, 0.52), (0.73, 0.52)]))
# The break-in report: an eye.
def _eye(u, v):
    return abs(v - 0.5) <= 0.26 * math.sqrt(max(0.0, 1 - ((u - 0.5) / 0.42) ** 2)) if abs(u - 0.5) <= 0.42 else False
MONITORING = union(minus(_eye, circle(0.5, 0.5, 0.17)), circle(0.5, 0.5, 0.1))
# Synchronisation: two arcs, each with its arrow head.
SYNC = union(ring(0.5, 0.5, 0.26, 0.34, 200, 340), ring(0.5, 0.5, 0.26, 0.34, 20, 160),
             polygon([(0.7, 0.2), (0.9, 0.4), (0.66, 0.44)]),
             polygon([(0.3, 0.8), (0.1, 0.6), (0.34, 0.56)]))
# Backups out and in: a tray with an arrow.
TRAY = union(rect(0.14, 0.62, 0.2, 0.86), rect(0.8, 0.62, 0.86, 0.86), rect(0.14, 0.8, 0.86, 0.86))
EXPORT = union(TRAY, rect(0.46, 0.3, 0.54, 0.7), polygon([(0.5, 0.1), (0.7, 0.34), (0.3, 0.34)]))
IMPORT = union(TRAY, rect(0.46, 0.1, 0.54, 0.5), polygon([(0.5, 0.72), (0.7, 0.46), (0.3, 0.46)]))
# The PDF export: a page with its corner folded and lines of text.
EXPORT_PDF = union(minus(polygon([(0.2, 0.08), (0.62, 0.08), (0.8, 0.26), (0.8, 0.92), (0.2, 0.92)]),
                         polygon([(0.27, 0.15), (0.58, 0.15), (0.73, 0.3), (0.73, 0.85), (0.27, 0.85)])),
                   polygon([(0.58, 0.08), (0.8, 0.3), (0.58, 0.3)]),
                   *[rect(0.33, 0.42 + 0.12 * k, 0.67, 0.47 + 0.12 * k) for k in range(3)])
# The tint: a drop.
def _drop(u, v):
    if v >= 0.58:
        return (u - 0.5) ** 2 + (v - 0.6) ** 2 <= 0.25 ** 2
    return abs(u - 0.5) <= 0.25 * (v - 0.1) / 0.48 and v >= 0.1
TINT = minus(_drop, circle(0.42, 0.64, 0.06))
# The security options: a padlock.
SECURITY = union(minus(rounded(0.2, 0.44, 0.8, 0.88, 0.07), circle(0.5, 0.6, 0.06), rect(0.48, 0.6, 0.52, 0.76)),
                 ring(0.5, 0.44, 0.16, 0.23, 180, 360), rect(0.27, 0.42, 0.34, 0.46), rect(0.66, 0.42, 0.73, 0.46))
# The backup options: a clock with a turning arrow.
BACKUP_OPTIONS = union(ring(0.5, 0.52, 0.3, 0.37, 300, 240), polygon([(0.5, 0.04), (0.72, 0.15), (0.5, 0.27)]),
                       line(0.5, 0.52, 0.5, 0.32, 0.07), line(0.5, 0.52, 0.65, 0.6, 0.07))

ICONS = [
    ("kestrin-tv-icon", KESTRIN, None),
    ("video-tv-icon", VIDEO, None),
    ("ChangePasscode-tv-icon", PASSCODE, None),
    ("DecoySafe-tv-icon", DECOY, None),
    ("Monitoring-tv-icon", MONITORING, None),
    ("Synchronization-tv-icon", SYNC, None),
    ("ExportBackup-tv-icon", EXPORT, None),
    ("ImportBackup-tv-icon", IMPORT, None),
    ("ExportPDF-tv-icon", EXPORT_PDF, None),
    ("tintcolor-tv-icon", TINT, None),
    ("SecurityOptions-tv-icon", SECURITY, None),
    ("BackupOptions-tv-icon", BACKUP_OPTIONS, (88, 96, 110)),
]


def main(folder):
    for name, shape, colour in ICONS:
        canvas = Canvas(SIZE)
        canvas.fill(shape)
        with open(os.path.join(folder, name + "@2x.png"), "wb") as out:
            out.write(canvas.png(colour))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
