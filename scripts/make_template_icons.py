#!/usr/bin/env python3
"""Draws the icons of the item templates ("TemplateIcon_<type>.png", named by
the templates' "defaultIcon"): a white sign on a rounded square of the
template's colour, 120x120 pixels (60 points at scale 2). Items made from a
template show its icon until they get one of their own. Plain Python (zlib
only), on the shared canvas of png_canvas.py:

    python3 scripts/make_template_icons.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas, circle, line, minus, polygon, rect, ring, rounded, union  # noqa: E402

SIZE = 120
WHITE = (255, 255, 255, 255)


def ellipse_ring(cx, cy, rx, ry, width):
    """The outline of an ellipse, about `width` thick."""
    def inside(u, v):
        outer = ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2
        inner = ((u - cx) / max(rx - width, 1e-6)) ** 2 + ((v - cy) / (ry - width)) ** 2
        return outer <= 1.0 <= inner
    return inside


def globe():
    return union(ring(0.5, 0.5, 0.24, 0.285), ellipse_ring(0.5, 0.5, 0.13, 0.285, 0.04),
                 line(0.24, 0.5, 0.76, 0.5, 0.04), line(0.29, 0.37, 0.71, 0.37, 0.035),
                 line(0.29, 0.63, 0.71, 0.63, 0.035))


def envelope():
    body = minus(rect(0.22, 0.3, 0.78, 0.7), rect(0.255, 0.335, 0.745, 0.665))
    return union(body, line(0.24, 0.33, 0.5, 0.53, 0.04), line(0.76, 0.33, 0.5, 0.53, 0.04))


def wifi():
    # Three arcs of a quarter turn each side of the upright, over a dot.
    def arcs(r0, r1):
        return lambda u, v: ring(0.5, 0.7, r0, r1, True)(u, v) and abs(u - 0.5) <= (0.7 - v) * 1.2
    return union(arcs(0.28, 0.33), arcs(0.17, 0.22), arcs(0.06, 0.11), circle(0.5, 0.69, 0.04))


def key():
    return union(minus(circle(0.34, 0.5, 0.13), circle(0.34, 0.5, 0.06)), rect(0.45, 0.475, 0.8, 0.525),
                 rect(0.66, 0.5, 0.7, 0.6), rect(0.74, 0.5, 0.78, 0.62))


def card():
    return minus(rounded(0.2, 0.3, 0.8, 0.7, 0.05),
                 union(rect(0.2, 0.38, 0.8, 0.45), rect(0.27, 0.56, 0.45, 0.6)))


def bank():
    return union(polygon([(0.2, 0.38), (0.5, 0.2), (0.8, 0.38)]), rect(0.26, 0.42, 0.31, 0.68),
                 rect(0.39, 0.42, 0.44, 0.68), rect(0.56, 0.42, 0.61, 0.68), rect(0.69, 0.42, 0.74, 0.68),
                 rect(0.2, 0.71, 0.8, 0.78))


def identity():
    frame = minus(rounded(0.18, 0.28, 0.82, 0.72, 0.05), rounded(0.215, 0.315, 0.785, 0.685, 0.03))
    return union(frame, circle(0.34, 0.45, 0.06), polygon([(0.25, 0.63), (0.34, 0.53), (0.43, 0.63)]),
                 rect(0.5, 0.42, 0.74, 0.45), rect(0.5, 0.5, 0.74, 0.53), rect(0.5, 0.58, 0.66, 0.61))


def passport():
    book = rounded(0.28, 0.2, 0.72, 0.8, 0.04)
    emblem = minus(ring(0.5, 0.44, 0.09, 0.13), rect(0, 0, 0, 0))
    return minus(book, union(emblem, rect(0.37, 0.425, 0.63, 0.455), rect(0.36, 0.64, 0.64, 0.67)))


def car():
    body = union(rounded(0.18, 0.48, 0.82, 0.66, 0.05), polygon([(0.3, 0.49), (0.37, 0.33), (0.63, 0.33), (0.7, 0.49)]))
    windows = union(polygon([(0.35, 0.47), (0.4, 0.37), (0.485, 0.37), (0.485, 0.47)]),
                    polygon([(0.515, 0.47), (0.515, 0.37), (0.6, 0.37), (0.65, 0.47)]))
    return union(minus(body, union(windows, circle(0.32, 0.67, 0.085), circle(0.68, 0.67, 0.085))),
                 circle(0.32, 0.67, 0.06), circle(0.68, 0.67, 0.06))


def note():
    page = minus(rounded(0.27, 0.2, 0.73, 0.8, 0.03), rounded(0.305, 0.235, 0.695, 0.765, 0.015))
    return union(page, rect(0.36, 0.34, 0.64, 0.375), rect(0.36, 0.45, 0.64, 0.485), rect(0.36, 0.56, 0.64, 0.595),
                 rect(0.36, 0.67, 0.55, 0.705))


def picture():
    frame = minus(rect(0.2, 0.27, 0.8, 0.73), rect(0.24, 0.31, 0.76, 0.69))
    return union(frame, polygon([(0.24, 0.69), (0.42, 0.45), (0.55, 0.6), (0.63, 0.52), (0.76, 0.69)]),
                 circle(0.64, 0.41, 0.05))


# Template type: (colour of the square, sign).
TEMPLATES = {
    "WebLogin": ((52, 120, 246, 255), globe),
    "EmailAccount": ((0, 150, 200, 255), envelope),
    "WiFi": ((90, 90, 210, 255), wifi),
    "SoftwareLicence": ((120, 90, 200, 255), key),
    "CreditCard": ((230, 120, 30, 255), card),
    "BankAccount": ((40, 150, 90, 255), bank),
    "IdentityCard": ((200, 70, 90, 255), identity),
    "Passport": ((30, 70, 130, 255), passport),
    "DrivingLicence": ((210, 160, 20, 255), car),
    "Note": ((230, 190, 40, 255), note),
    "Picture": ((60, 170, 170, 255), picture),
}


def draw(colour, sign, size=SIZE):
    """A white sign on a rounded square of the colour, size x size pixels."""
    canvas = Canvas(size, size)
    canvas.fill(rounded(0.04, 0.04, 0.96, 0.96, 0.2), colour)
    canvas.fill(sign(), WHITE)
    return canvas.png()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for word, (colour, sign) in sorted(TEMPLATES.items()):
        name = "TemplateIcon_%s.png" % word
        with open(os.path.join(folder, name), "wb") as out:
            out.write(draw(colour, sign))
        print(name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
