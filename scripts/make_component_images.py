#!/usr/bin/env python3
"""Draws the pictures of the small screen components: the page control's
category pictograms (normal, highlighted on a dark background, highlighted
on a list) and its section separator, the menu panel's background, arrows and
cell background, and the selection marks of selectable image views. All at
twice the point size ("@2x"). Plain Python (zlib only), reusing the canvas
of make_status_images.py:

    python3 scripts/make_component_images.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_status_images import Canvas, circle, minus, polygon, rect, ring, union  # noqa: E402

WHITE = (255, 255, 255, 255)
GREY = (150, 150, 150, 255)
BLUE = (0, 115, 240, 255)
PANEL = (40, 40, 44, 235)
CELL = (70, 70, 76, 255)
GREEN = (60, 180, 90, 255)


def star(cx, cy, outer, inner):
    import math
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return polygon(points)


# Pictograms in the unit square: a dot, a magnifier, a grid (all items), a star (favourites).
PICTOGRAMS = {
    "PageControlDot": circle(0.5, 0.5, 0.22),
    "PageControlSearch": union(ring(0.44, 0.44, 0.17, 0.27),
                               polygon([(0.60, 0.66), (0.66, 0.60), (0.88, 0.82), (0.82, 0.88)])),
    "PageControlAll": union(rect(0.14, 0.14, 0.44, 0.44), rect(0.56, 0.14, 0.86, 0.44),
                            rect(0.14, 0.56, 0.44, 0.86), rect(0.56, 0.56, 0.86, 0.86)),
    "PageControlFavorites": star(0.5, 0.53, 0.42, 0.18),
}


def draw(width, height, shapes):
    canvas = Canvas(width, height)
    for shape, colour in shapes:
        canvas.fill(shape, colour)
    return canvas


def rounded(x0, y0, x1, y1, r):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    return inside


def main(folder):
    os.makedirs(folder, exist_ok=True)
    pictures = {}
    for name, shape in PICTOGRAMS.items():
        pictures[name] = draw(32, 32, [(shape, GREY)])
        pictures[name + "Highlighted"] = draw(32, 32, [(shape, WHITE)])
        pictures[name + "Highlighted_list"] = draw(32, 32, [(shape, BLUE)])
    pictures["PageControlSeparator"] = draw(14, 32, [(rect(0.47, 0.2, 0.53, 0.8), GREY)])
    # Menu panel: stretchable backgrounds with 20-point caps (80 pixels square).
    pictures["MenuPanelBackground"] = draw(80, 80, [(rounded(0.02, 0.02, 0.98, 0.98, 0.2), PANEL)])
    pictures["MenuButtonBackground"] = draw(80, 80, [(rounded(0.08, 0.08, 0.92, 0.92, 0.18), CELL)])
    pictures["MenuArrowUp"] = draw(40, 20, [(polygon([(-0.5, 1.0), (0.5, 0.0), (1.5, 1.0)]), PANEL)])
    pictures["MenuArrowDown"] = draw(40, 20, [(polygon([(-0.5, 0.0), (1.5, 0.0), (0.5, 1.0)]), PANEL)])
    # Selection marks of a selectable image view.
    pictures["SpringBoardSelectedItem"] = draw(44, 44, [(
        polygon([(0.22, 0.50), (0.32, 0.40), (0.45, 0.55), (0.72, 0.26), (0.82, 0.36), (0.45, 0.74)]), WHITE)])
    pictures["SpringBoardUnSelectedItem"] = draw(44, 44, [(ring(0.5, 0.5, 0.30, 0.36), WHITE)])
    pictures["SpringBoardInProgressItem"] = draw(44, 44, [(minus(circle(0.5, 0.5, 0.36), circle(0.5, 0.5, 0.30)),
                                                           GREEN)])
    for name, canvas in pictures.items():
        with open(os.path.join(folder, name + "@2x.png"), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
