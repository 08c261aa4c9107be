#!/usr/bin/env python3
"""Draws the pictures of the activity pages and the manual with the program's own formulas
(the 2D displacement and intensity pictures of two point sources) and writes them as PNG files.
Run it again after changing a picture; its output is kept under resources/program."""
import math
import os
import struct
import sys
import zlib


def png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def field(width, height, wavelength, separation, phase1, phase2, displacement, one_side=False, marks=True):
    k = 2 * math.pi / wavelength
    p1 = -(phase1 + 90) * math.pi / 180
    p2 = -(phase2 + 90) * math.pi / 180
    d = round(wavelength * separation)
    x1 = (width - d) // 2
    x2 = x1 + d
    ys = height - 1 if one_side else height // 2
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            r1 = math.hypot(x - x1, y - ys)
            r2 = math.hypot(x - x2, y - ys)
            if displacement:
                v = round(35 * (math.cos(k * r1 + p1) + math.cos(k * r2 + p2))) + 185
            else:
                c = math.cos(k * (r2 - r1) + p2 - p1) + 1
                v = round(127 * c) if c >= 1 else round(80 * c + 47)
            if marks and (math.hypot(x - x1, y - ys) <= 3 or math.hypot(x - x2, y - ys) <= 3):
                row += [255, 0, 0]
            else:
                row += [v - 40, v - 40, v]
        rows.append(row)
    return rows


PICTURES = {
    # name: (width, height, wavelength, separation, phase1, phase2, displacement, one side)
    "displacement.png": (320, 200, 40, 3, 0, 0, True, False),
    "intensity.png": (320, 200, 40, 3, 0, 0, False, False),
    "wavelength20.png": (320, 200, 20, 3, 0, 0, False, False),
    "wavelength60.png": (320, 200, 60, 1, 0, 0, False, False),
    "separation1.png": (320, 200, 40, 1, 0, 0, False, False),
    "separation5.png": (320, 200, 40, 5, 0, 0, False, False),
    "phase0.png": (320, 200, 40, 3, 0, 0, False, True),
    "phase180.png": (320, 200, 40, 3, 0, 180, False, True),
    "standing.png": (320, 120, 40, 5, 0, 0, True, False),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../resources/program/Activities/pictures")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, wl, sep, ph1, ph2, disp, one) in PICTURES.items():
        png(os.path.join(out, name), w, h, field(w, h, wl, sep, ph1, ph2, disp, one))


if __name__ == "__main__":
    main()
