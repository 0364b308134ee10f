#!/usr/bin/env python3
"""Draws the icons of the delivery rows of a backup or PDF export (file-sharing
folder, Wi-Fi with and without a network, mail, document provider): a white
sign on a rounded square of the row's colour, 58x58 pixels (29 points at
scale 2), shown as they are. Plain Python (zlib only), on the shared canvas of
png_canvas.py, with the envelope and Wi-Fi signs of the template icons:

    python3 scripts/make_delivery_icons.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import circle, line, minus, polygon, rect, rounded, union  # noqa: E402
from make_template_icons import draw, envelope, wifi  # noqa: E402

SIZE = 58


def computer():
    # A screen on its foot, with an arrow down into it: a copy to the computer.
    screen = minus(rounded(0.2, 0.24, 0.8, 0.66, 0.04), rect(0.25, 0.29, 0.75, 0.61))
    arrow = union(rect(0.47, 0.3, 0.53, 0.46), polygon([(0.38, 0.44), (0.62, 0.44), (0.5, 0.57)]))
    return union(screen, arrow, rect(0.46, 0.66, 0.54, 0.74), rounded(0.34, 0.73, 0.66, 0.78, 0.02))


def no_wifi():
    # The Wi-Fi sign crossed out.
    return union(minus(wifi(), line(0.24, 0.26, 0.76, 0.78, 0.11)), line(0.24, 0.26, 0.76, 0.78, 0.05))


def cloud():
    # A cloud with an arrow up into it: a copy to a document provider.
    body = union(circle(0.38, 0.54, 0.13), circle(0.56, 0.46, 0.17), circle(0.7, 0.58, 0.1),
                 rounded(0.25, 0.54, 0.8, 0.68, 0.07))
    arrow = union(rect(0.47, 0.5, 0.53, 0.64), polygon([(0.38, 0.52), (0.62, 0.52), (0.5, 0.39)]))
    return minus(body, arrow)


# Image name: (colour of the square, sign).
ICONS = {
    "BackupiTunes-tv-icon": ((88, 86, 214, 255), computer),
    "BackupWifi-tv-icon": ((0, 122, 255, 255), wifi),
    "BackupWifiNotAvailable-tv-icon": ((142, 142, 147, 255), no_wifi),
    "BackupEmail-tv-icon": ((52, 170, 220, 255), envelope),
    "BackupiCloud-tv-icon": ((90, 170, 250, 255), cloud),
}


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, (colour, sign) in sorted(ICONS.items()):
        path = os.path.join(folder, name + "@2x.png")
        with open(path, "wb") as out:
            out.write(draw(colour, sign, SIZE))
        print(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
