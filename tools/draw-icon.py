#!/usr/bin/env python3
"""Draws the editor's icon: a card of text lines with a key, as a 64x64 PNG.

Run once to remake window/resources/tavrendel.png; uses only the standard library.
"""
import struct
import sys
import zlib

SIZE = 64


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(x, y):
    px, py = x + 0.5, y + 0.5
    # Key: a ring with a shaft and two teeth, in amber, over the card's corner.
    ring = (px - 44) ** 2 + (py - 44) ** 2
    if 36 <= ring <= 110:
        return (232, 168, 40, 255)
    if 24 <= px <= 36 and 42 <= py <= 46:
        return (232, 168, 40, 255)
    if (24 <= px <= 27 or 30 <= px <= 33) and 46 <= py <= 52:
        return (232, 168, 40, 255)
    # Card: a deep blue rounded square with a light border.
    if inside_round_rect(px, py, 4, 4, 60, 60, 9):
        if not inside_round_rect(px, py, 6.5, 6.5, 57.5, 57.5, 7):
            return (210, 224, 245, 255)
        # Text lines on the card.
        for top, right in ((13, 50), (21, 44), (29, 52)):
            if top <= py <= top + 3.5 and 13 <= px <= right:
                return (235, 242, 252, 255)
        return (36, 70, 140, 255)
    return (0, 0, 0, 0)


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "window/resources/tavrendel.png"
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))
