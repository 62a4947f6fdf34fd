#!/usr/bin/env python3
"""Draws the editor's icon and the icon of its file type, from one drawing.

Each icon is a list of shapes on a 64x64 canvas, written out as a scalable SVG
and painted, antialiased, into a PNG of every size that desktops look up in
the hicolor icon theme:

    FOLDER/scalable/NAME.svg
    FOLDER/SIZExSIZE/NAME.png

The editor's icon (tavrendel) is a card of text lines with a key; the file
type's (application-x-gxt-archive) a page with a folded corner, text lines
and the same key. Run with the folder to write (window/resources/icons by
default); uses only the standard library, and draws the same bytes each time.
"""
import os
import struct
import sys
import zlib

CANVAS = 64
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

AMBER = (232, 168, 40)
BLUE = (36, 70, 140)
BORDER = (210, 224, 245)
LINE = (235, 242, 252)
PAPER = (250, 250, 246)
PAPER_EDGE = (120, 130, 150)
FOLD = (214, 219, 228)
INK = (110, 126, 160)

# The key, in the lower right of both icons: a ring, a shaft and two teeth.
KEY = [
    ("ring", (44, 44, 6, 10.5), AMBER),
    ("rect", (24, 42, 36, 46), AMBER),
    ("rect", (24, 46, 27, 52), AMBER),
    ("rect", (30, 46, 33, 52), AMBER),
]

ICONS = {
    "tavrendel": [
        ("roundrect", (4, 4, 60, 60, 9), BORDER),
        ("roundrect", (6.5, 6.5, 57.5, 57.5, 7), BLUE),
        ("rect", (13, 13, 50, 16.5), LINE),
        ("rect", (13, 21, 44, 24.5), LINE),
        ("rect", (13, 29, 52, 32.5), LINE),
    ]
    + KEY,
    "application-x-gxt-archive": [
        ("polygon", ((10, 3), (42, 3), (54, 15), (54, 61), (10, 61)), PAPER_EDGE),
        ("polygon", ((12, 5), (41, 5), (52, 16), (52, 59), (12, 59)), PAPER),
        ("polygon", ((41, 5), (41, 16), (52, 16)), FOLD),
        ("rect", (17, 14, 36, 17), INK),
        ("rect", (17, 21, 46, 24), INK),
        ("rect", (17, 28, 42, 31), INK),
    ]
    + KEY,
}


def inside(shape, x, y):
    kind, geometry, _ = shape
    if kind == "rect":
        x0, y0, x1, y1 = geometry
        return x0 <= x <= x1 and y0 <= y <= y1
    if kind == "roundrect":
        x0, y0, x1, y1, r = geometry
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "ring":
        cx, cy, inner, outer = geometry
        d = (x - cx) ** 2 + (y - cy) ** 2
        return inner * inner <= d <= outer * outer
    if kind == "polygon":
        points = geometry
        crossings = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                crossings = not crossings
        return crossings
    raise ValueError(kind)


def colour(shapes, x, y):
    for shape in reversed(shapes):
        if inside(shape, x, y):
            return shape[2]
    return None


def paint(shapes, size):
    """The icon at SIZE pixels, each pixel the mean of a grid of samples."""
    grid = 4 if size <= 128 else 2
    scale = CANVAS / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(grid):
                for sx in range(grid):
                    x = (px + (sx + 0.5) / grid) * scale
                    y = (py + (sy + 0.5) / grid) * scale
                    c = colour(shapes, x, y)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / (grid * grid))))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def number(value):
    return ("%g" % value)


def svg(shapes):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (CANVAS, CANVAS, CANVAS, CANVAS)]
    for kind, geometry, (r, g, b) in shapes:
        fill = "#%02x%02x%02x" % (r, g, b)
        if kind == "rect":
            x0, y0, x1, y1 = geometry
            out.append('  <rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>'
                       % (number(x0), number(y0), number(x1 - x0), number(y1 - y0), fill))
        elif kind == "roundrect":
            x0, y0, x1, y1, radius = geometry
            out.append('  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
                       % (number(x0), number(y0), number(x1 - x0), number(y1 - y0), number(radius), fill))
        elif kind == "ring":
            cx, cy, inner, outer = geometry
            out.append('  <circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s"/>'
                       % (number(cx), number(cy), number((inner + outer) / 2), fill, number(outer - inner)))
        elif kind == "polygon":
            points = " ".join("%s,%s" % (number(x), number(y)) for x, y in geometry)
            out.append('  <polygon points="%s" fill="%s"/>' % (points, fill))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("window", "resources", "icons")
    for name, shapes in ICONS.items():
        os.makedirs(os.path.join(folder, "scalable"), exist_ok=True)
        with open(os.path.join(folder, "scalable", name + ".svg"), "w") as f:
            f.write(svg(shapes))
        for size in SIZES:
            sized = os.path.join(folder, "%dx%d" % (size, size))
            os.makedirs(sized, exist_ok=True)
            with open(os.path.join(sized, name + ".png"), "wb") as f:
                f.write(png(paint(shapes, size)))


if __name__ == "__main__":
    main()
