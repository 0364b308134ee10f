#!/usr/bin/env python3
"""Draws the row icons of the new-item menu and of the template-set list at
60x60 pixels (30 points at scale 2). They are template pictures: black shapes
whose coverage is in the alpha channel, tinted with the app's tint colour by
the rows that show them. Plain Python (zlib only), on the shared canvas of
png_canvas.py:

    python3 scripts/make_new_item_icons.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas, circle, line, minus, polygon, rect, ring, rounded, union  # noqa: E402

SIZE = 60
BLACK = (0, 0, 0, 255)


def ellipse_ring(cx, cy, rx, ry, width):
    """The outline of an ellipse, about `width` thick."""
    def inside(u, v):
        outer = ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2
        inner = ((u - cx) / max(rx - width, 1e-6)) ** 2 + ((v - cy) / max(ry - width, 1e-6)) ** 2
        return outer <= 1.0 <= inner
    return inside


def outline(x0, y0, x1, y1, r, width):
    """A rounded frame `width` thick."""
    return minus(rounded(x0, y0, x1, y1, r), rounded(x0 + width, y0 + width, x1 - width, y1 - width, max(r - width, 0.01)))


def plus(cx, cy, half, width):
    return union(rect(cx - half, cy - width / 2, cx + half, cy + width / 2),
                 rect(cx - width / 2, cy - half, cx + width / 2, cy + half))


def globe(cx=0.5, cy=0.5, r=0.36):
    return union(ring(cx, cy, r - 0.06, r), ellipse_ring(cx, cy, r * 0.45, r, 0.055),
                 line(cx - r, cy, cx + r, cy, 0.055),
                 line(cx - r * 0.8, cy - r * 0.5, cx + r * 0.8, cy - r * 0.5, 0.05),
                 line(cx - r * 0.8, cy + r * 0.5, cx + r * 0.8, cy + r * 0.5, 0.05))


# A web login added: a globe with a plus at its lower right.
ADD_ACCOUNT = union(minus(globe(0.44, 0.44, 0.34), circle(0.76, 0.76, 0.2)), plus(0.76, 0.76, 0.15, 0.07))
# Search: a magnifying glass.
SEARCH = union(ring(0.42, 0.42, 0.2, 0.28), line(0.62, 0.62, 0.86, 0.86, 0.11))
# A card scanned: a card inside the four corners of a viewfinder.
def _corners():
    parts = []
    for (x, y, dx, dy) in ((0.08, 0.14, 1, 1), (0.92, 0.14, -1, 1), (0.08, 0.86, 1, -1), (0.92, 0.86, -1, -1)):
        parts.append(line(x, y, x + dx * 0.18, y, 0.06))
        parts.append(line(x, y, x, y + dy * 0.16, 0.06))
    return union(*parts)
SCAN_CARD = union(_corners(), minus(rounded(0.22, 0.3, 0.78, 0.7, 0.05), rect(0.22, 0.38, 0.78, 0.45)),
                  )
# The camera: a body with its lens.
CAMERA = union(minus(rounded(0.1, 0.3, 0.9, 0.8, 0.08), circle(0.5, 0.55, 0.17)), circle(0.5, 0.55, 0.1),
               polygon([(0.33, 0.31), (0.39, 0.2), (0.61, 0.2), (0.67, 0.31)]))
# Documents from a computer: a screen on its stand with an arrow going in.
COMPUTER = union(outline(0.1, 0.16, 0.9, 0.66, 0.04, 0.06), rect(0.45, 0.66, 0.55, 0.78),
                 rounded(0.3, 0.78, 0.7, 0.84, 0.02),
                 rect(0.47, 0.24, 0.53, 0.44), polygon([(0.37, 0.42), (0.63, 0.42), (0.5, 0.56)]))
# Pictures and videos: a framed landscape with the sun.
PHOTOS = union(outline(0.1, 0.18, 0.9, 0.82, 0.05, 0.06),
               polygon([(0.16, 0.76), (0.4, 0.44), (0.56, 0.64), (0.66, 0.54), (0.84, 0.76)]),
               circle(0.7, 0.36, 0.07))
# Files of cloud accounts: a cloud.
CLOUD = union(circle(0.34, 0.58, 0.16), circle(0.56, 0.46, 0.22), circle(0.74, 0.6, 0.14),
              rounded(0.18, 0.58, 0.86, 0.74, 0.08))

# The template sets.
PAYMENT_CARDS = minus(rounded(0.1, 0.24, 0.9, 0.76, 0.07),
                      union(rect(0.1, 0.34, 0.9, 0.44), rect(0.2, 0.58, 0.46, 0.64)))
BANK = union(polygon([(0.1, 0.36), (0.5, 0.12), (0.9, 0.36)]), rect(0.18, 0.42, 0.26, 0.72),
             rect(0.36, 0.42, 0.44, 0.72), rect(0.56, 0.42, 0.64, 0.72), rect(0.74, 0.42, 0.82, 0.72),
             rect(0.1, 0.76, 0.9, 0.86))
IDENTITY = union(outline(0.08, 0.2, 0.92, 0.8, 0.06, 0.06), circle(0.3, 0.42, 0.08),
                 polygon([(0.17, 0.68), (0.3, 0.52), (0.43, 0.68)]),
                 rect(0.52, 0.38, 0.82, 0.43), rect(0.52, 0.49, 0.82, 0.54), rect(0.52, 0.6, 0.72, 0.65))
WEB = globe()
ENVELOPE = union(outline(0.1, 0.22, 0.9, 0.78, 0.04, 0.06), line(0.14, 0.27, 0.5, 0.54, 0.06),
                 line(0.86, 0.27, 0.5, 0.54, 0.06))
def _arc(r0, r1):
    return lambda u, v: ring(0.5, 0.78, r0, r1, True)(u, v) and abs(u - 0.5) <= (0.78 - v) * 1.2
NETWORKS = union(_arc(0.5, 0.58), _arc(0.32, 0.4), _arc(0.14, 0.22), circle(0.5, 0.76, 0.07))
NOTES = union(minus(polygon([(0.2, 0.08), (0.64, 0.08), (0.82, 0.26), (0.82, 0.92), (0.2, 0.92)]),
                    polygon([(0.27, 0.15), (0.6, 0.15), (0.75, 0.3), (0.75, 0.85), (0.27, 0.85)])),
              polygon([(0.6, 0.08), (0.82, 0.3), (0.6, 0.3)]),
              *[rect(0.34, 0.42 + 0.12 * k, 0.68, 0.47 + 0.12 * k) for k in range(3)])
SOFTWARE = union(outline(0.1, 0.14, 0.9, 0.86, 0.06, 0.06), rect(0.1, 0.14, 0.9, 0.3),
                 line(0.3, 0.46, 0.2, 0.58, 0.06), line(0.2, 0.58, 0.3, 0.7, 0.06),
                 line(0.7, 0.46, 0.8, 0.58, 0.06), line(0.8, 0.58, 0.7, 0.7, 0.06),
                 line(0.56, 0.42, 0.44, 0.74, 0.06))

ICONS = [
    ("AddAccount-icon", ADD_ACCOUNT),
    ("AddMenuSearch-icon", SEARCH),
    ("ScanCard-icon", SCAN_CARD),
    ("TakePhoto", CAMERA),
    ("iTunes-icon", COMPUTER),
    ("PhotoAndVideos-icon", PHOTOS),
    ("iCloudDrive-addMenuIcon", CLOUD),
    ("PreviewSet_PaymentCards", PAYMENT_CARDS),
    ("PreviewSet_BankAccounts", BANK),
    ("PreviewSet_IdentityDocuments", IDENTITY),
    ("PreviewSet_WebAccounts", WEB),
    ("PreviewSet_EmailAccounts", ENVELOPE),
    ("PreviewSet_Networks", NETWORKS),
    ("PreviewSet_Notes", NOTES),
    ("PreviewSet_Software", SOFTWARE),
]


def main(folder):
    for name, shape in ICONS:
        canvas = Canvas(SIZE, SIZE)
        canvas.fill(shape, BLACK)
        with open(os.path.join(folder, name + "@2x.png"), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
