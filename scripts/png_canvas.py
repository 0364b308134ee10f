"""The drawing canvas shared by the scripts that draw the app's pictures:
shapes are functions of (u, v) in the unit square of the canvas height (u is
centred on the canvas), filled with a colour at 3x3 supersampling, and the
canvas is written as an RGBA PNG. Plain Python (zlib only)."""
import struct
import zlib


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


def rounded(x0, y0, x1, y1, r):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    return inside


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


def line(x0, y0, x1, y1, w):
    """A segment of width w with round ends."""
    def inside(u, v):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (u - px) ** 2 + (v - py) ** 2 <= (w / 2) ** 2
    return inside


def union(*shapes):
    return lambda u, v: any(s(u, v) for s in shapes)


def minus(shape, hole):
    return lambda u, v: shape(u, v) and not hole(u, v)
