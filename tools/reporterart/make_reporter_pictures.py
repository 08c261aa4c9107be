#!/usr/bin/env python3
"""Draws the exception reporter's pictures as 24-bit BMP files: the error sign and the sending
sign of its dialogs (32 x 32), the group signs of its lists (13 x 13) and the row images of its
lists (16 x 16: library, package, program, source line). The top-left pixel of each picture is
magenta, the colour the dialogs draw as transparent. Run it again after changing a picture; its
output is kept under resources/reporter."""
import math
import os
import struct
import sys

KEY = (255, 0, 255)


def canvas(w, h):
    return [[KEY] * w for _ in range(h)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1):
        img[y0][x] = img[y1 - 1][x] = colour
    for y in range(y0, y1):
        img[y][x0] = img[y][x1 - 1] = colour


def disc(img, cx, cy, r, colour):
    for y, row in enumerate(img):
        for x in range(len(row)):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                row[x] = colour


def line(img, x0, y0, x1, y1, colour, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 + 1
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        y = y0 + (y1 - y0) * i / steps
        for dy in range(width):
            for dx in range(width):
                xi, yi = int(round(x)) + dx, int(round(y)) + dy
                if 0 <= yi < len(img) and 0 <= xi < len(img[0]):
                    img[yi][xi] = colour


def error_sign():
    img = canvas(32, 32)
    disc(img, 16, 16, 15, (128, 0, 0))
    disc(img, 16, 16, 13.5, (214, 32, 32))
    disc(img, 14, 12, 6, (232, 90, 90))
    disc(img, 16, 16, 11, (214, 32, 32))
    line(img, 10, 10, 21, 21, (255, 255, 255), 2)
    line(img, 21, 10, 10, 21, (255, 255, 255), 2)
    return img


def send_sign():
    img = canvas(32, 32)
    rect(img, 2, 8, 28, 26, (250, 246, 228))
    frame(img, 2, 8, 28, 26, (96, 88, 64))
    line(img, 2, 8, 15, 18, (96, 88, 64))
    line(img, 27, 8, 15, 18, (96, 88, 64))
    rect(img, 18, 20, 27, 24, (24, 140, 40))
    for i in range(6):
        line(img, 26 + i // 2, 16 + i, 26 + i // 2, 28 - i, (24, 140, 40))
    rect(img, 18, 21, 31, 23, (24, 140, 40))
    return img


def sign(plus):
    img = canvas(13, 13)
    rect(img, 2, 2, 11, 11, (255, 255, 255))
    frame(img, 2, 2, 11, 11, (128, 128, 128))
    rect(img, 4, 6, 9, 7, (0, 0, 0))
    if plus:
        rect(img, 6, 4, 7, 9, (0, 0, 0))
    return img


def library():
    img = canvas(16, 16)
    disc(img, 8, 8, 7, (80, 96, 128))
    disc(img, 8, 8, 5, (176, 190, 214))
    disc(img, 8, 8, 2, (80, 96, 128))
    for a in range(0, 360, 45):
        x = 8 + 6.5 * math.cos(math.radians(a))
        y = 8 + 6.5 * math.sin(math.radians(a))
        rect(img, int(x) - 1, int(y) - 1, int(x) + 1, int(y) + 1, (80, 96, 128))
    return img


def package():
    img = canvas(16, 16)
    rect(img, 2, 4, 14, 14, (196, 150, 90))
    frame(img, 2, 4, 14, 14, (110, 72, 30))
    rect(img, 7, 4, 9, 14, (150, 104, 50))
    line(img, 2, 4, 5, 1, (110, 72, 30))
    line(img, 13, 4, 10, 1, (110, 72, 30))
    return img


def program():
    img = canvas(16, 16)
    rect(img, 1, 2, 15, 14, (255, 255, 255))
    frame(img, 1, 2, 15, 14, (40, 40, 40))
    rect(img, 2, 3, 14, 5, (10, 36, 106))
    return img


def source_line():
    img = canvas(16, 16)
    rect(img, 3, 1, 13, 15, (255, 255, 255))
    frame(img, 3, 1, 13, 15, (96, 96, 96))
    for y in (4, 6, 8, 10, 12):
        rect(img, 5, y, 11 if y != 8 else 9, y + 1, (0, 0, 160) if y == 8 else (128, 128, 128))
    return img


def bmp(path, img):
    h, w = len(img), len(img[0])
    pad = (4 - w * 3 % 4) % 4
    body = b"".join(b"".join(bytes((b, g, r)) for r, g, b in row) + b"\0" * pad for row in reversed(img))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../resources/reporter")
    os.makedirs(out, exist_ok=True)
    for name, img in (("ZZ_Error", error_sign()), ("ZZ_Send", send_sign()), ("ZZ_PLUS", sign(True)),
                      ("ZZ_MINUS", sign(False)), ("ZZ_DLL", library()), ("ZZ_PACKAGE", package()),
                      ("ZZ_PROGRAM", program()), ("ZZ_SOURCE", source_line())):
        bmp(os.path.join(out, name + ".bmp"), img)


if __name__ == "__main__":
    main()
