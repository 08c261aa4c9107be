#!/usr/bin/env python3
"""Draws the about box's program picture: the intensity pattern of two point sources in the
program's own formula, toned in teal, written as a 24-bit BMP of 200 x 150 pixels.
Run it again after changing the picture; its output is kept under resources/pictures."""
import os
import struct
import sys

from make_pictures import field

WIDTH, HEIGHT = 200, 150


def teal(pixel):
    r, g, b = pixel
    if (r, g, b) == (255, 0, 0):  # the sources keep their red marks
        return pixel
    return [r // 4, min(255, g * 7 // 8 + 24), min(255, b * 7 // 8 + 16)]


def bmp(path, width, height, rows):
    pad = (4 - width * 3 % 4) % 4
    body = b"".join(
        b"".join(bytes((p[2], p[1], p[0])) for p in zip(*[iter(row)] * 3)) + b"\0" * pad for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../resources/pictures")
    os.makedirs(out, exist_ok=True)
    rows = field(WIDTH, HEIGHT, 18, 3, 0, 0, False)
    toned = [sum((teal(row[i:i + 3]) for i in range(0, len(row), 3)), []) for row in rows]
    bmp(os.path.join(out, "ProgramIcon.bmp"), WIDTH, HEIGHT, toned)


if __name__ == "__main__":
    main()
