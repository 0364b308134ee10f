#!/usr/bin/env python3
"""Draws the pictures of the small screen components: the page control's
category pictograms (normal, highlighted on a dark background, highlighted
on a list) and its section separator, the menu panel's background, arrows and
cell background, the selection marks of selectable image views, the shelf
under each row of the card grid, and the row backgrounds of grouped tables in
the custom style (one row, top, middle, bottom, each with a "_selected" twin).
All at twice the point size ("@2x"). Plain Python (zlib only), reusing the canvas
of png_canvas.py:

    python3 scripts/make_component_images.py resources/images
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas, circle, minus, polygon, rect, ring, rounded, union  # noqa: E402,F401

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


def table_row(width, height, position, colour, line):
    """A grouped-table row background: rounded corners where the group starts
    or ends, a separator line under rows that another row follows."""
    half = width / float(height) / 2
    left, right, r = 0.5 - half + 0.04, 0.5 + half - 0.04, 0.16
    top = 0.0 if position in ("Middle", "Bottom") else 0.06
    bottom = 1.0 if position in ("Middle", "Top") else 0.94
    shape = rounded(left, top - (0.5 if top == 0 else 0), right, bottom + (0.5 if bottom == 1 else 0), r)
    shapes = [(shape, colour)]
    if position in ("Top", "Middle"):
        shapes.append((rect(left, 0.985, right, 1.0), line))
    return draw(width, height, shapes)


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
    # The shelf under a row of cards: clear above, a light board with a soft
    # shadow along the foot (stretched to the row's size).
    pictures["CollectionViewBackground"] = draw(64, 64, [
        (rect(-1, 0.88, 2, 0.95), (214, 214, 220, 255)),
        (rect(-1, 0.95, 2, 1.0), (160, 160, 168, 140))])
    # Row backgrounds of the custom style (320 x 65 points), and their selected looks.
    for position in ("One", "Top", "Middle", "Bottom"):
        name = "Background_Table_" + position
        pictures[name] = table_row(640, 130, position, (20, 24, 32, 150), (255, 255, 255, 60))
        pictures[name + "_selected"] = table_row(640, 130, position, (0, 115, 240, 190), (255, 255, 255, 60))
    for name, canvas in pictures.items():
        with open(os.path.join(folder, name + "@2x.png"), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images")
