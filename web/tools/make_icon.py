#!/usr/bin/env python3
"""Draws the home-screen icon: a sugar cube with an ant on a green field. Usage: make_icon.py SIZE OUT.png"""
import struct
import sys
import zlib


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    size, out = int(sys.argv[1]), sys.argv[2]
    field, cube, shade, ant = (47, 107, 58), (250, 246, 232), (222, 214, 190), (40, 28, 20)
    s = size / 100.0
    # The ant: head, thorax and abdomen as discs (centre x, centre y, radius), in units of size/100.
    body = [(36, 66, 5), (46, 64, 6), (60, 61, 9)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = x / s, y / s
            c = field
            if 24 <= u <= 76 and 20 <= v <= 72:  # the cube, a lighter top face above its front
                c = cube if v < 60 or u > 70 else shade
            if any((u - cx) ** 2 + (v - cy) ** 2 <= r * r for cx, cy, r in body):
                c = ant
            row.extend(c)
        rows.append(row)
    with open(out, "wb") as f:
        f.write(png(size, size, rows))


if __name__ == "__main__":
    main()
