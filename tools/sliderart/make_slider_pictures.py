#!/usr/bin/env python3
"""Draws the plain slider's built-in pictures as 4-bit BMP files on a magenta ground (the slider
draws them transparent, taking the ground from the bottom-left pixel, so that pixel is always
magenta):

  SK_HTB 18 x 17  two 9-px thumb states side by side, pointing down (normal, pressed)
  SK_HRL 10 x  8  a sunken groove in rows 1..5, lit from the top left
  SK_VTB 38 x  9  two 19-px thumb states side by side, pointing right
  SK_VRL  8 x 10  the groove turned on its side (columns 1..5)

The colours are the platform's 3D colours, so the plain slider sits with the plain controls.
Run it again after changing a picture; its output is kept under resources/pictures."""
import os
import struct
import sys

GROUND = (255, 0, 255)
FACE = (212, 208, 200)
LIGHT = (255, 255, 255)
SHADOW = (128, 128, 128)
DARK = (64, 64, 64)
PALETTE = [GROUND, FACE, LIGHT, SHADOW, DARK]


def ruler():
    """Horizontal groove, 10 x 8: outer edge shadow above and left, highlight below and right;
    inner edge dark above and left, face below and right; a light middle row."""
    img = []
    for y in range(8):
        row = []
        for x in range(10):
            if y in (0, 6, 7):
                c = GROUND
            elif y == 5 or x == 9:
                c = LIGHT
            elif y == 1 or x == 0:
                c = SHADOW
            elif y == 4 or x == 8:
                c = FACE
            elif y == 2 or x == 1:
                c = DARK
            else:
                c = LIGHT
            row.append(c)
        img.append(row)
    return img


def thumb_rows(face, length, point):
    """A thumb of `length` rows, 9 pixels across, pointing along its rows: a body up to row
    `point` and a point after it, row point + k running from k to 8 - k. The last pixel of each
    row is dark, the first pixel and the first row light."""
    img = []
    for y in range(length):
        k = max(0, y - point)
        row = []
        for x in range(9):
            if x < k or x > 8 - k:
                c = GROUND
            elif x == 8 - k:
                c = DARK
            elif x == k or y == 0:
                c = LIGHT
            else:
                c = face
            row.append(c)
        img.append(row)
    return img


def h_thumb_state(face):
    """9 x 17: a body of rows 0..11 and a point of rows 12..16, pointing down."""
    return thumb_rows(face, 17, 12)


def v_thumb_state(face):
    """19 x 9: column 0 is ground (it holds the transparent bottom-left pixel); then the thumb
    turned on its side, a body of columns 1..14 and a point of columns 14..18, pointing right."""
    return [[GROUND] + row for row in turned(thumb_rows(face, 18, 13))]


def side_by_side(a, b):
    return [ra + rb for ra, rb in zip(a, b)]


def turned(img):
    return [list(col) for col in zip(*img)]


def bmp4(path, img):
    h, w = len(img), len(img[0])
    palette = PALETTE + [(0, 0, 0)] * (16 - len(PALETTE))
    stride = ((w * 4 + 31) // 32) * 4
    body = b""
    for row in reversed(img):
        nibbles = [palette.index(c) for c in row]
        if len(nibbles) % 2:
            nibbles.append(0)
        packed = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
        body += packed + b"\0" * (stride - len(packed))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(body), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + body)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../resources/pictures")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "SK_HTB": side_by_side(h_thumb_state(FACE), h_thumb_state(SHADOW)),
        "SK_HRL": ruler(),
        "SK_VTB": side_by_side(v_thumb_state(FACE), v_thumb_state(SHADOW)),
        "SK_VRL": turned(ruler()),
    }
    for name, img in pictures.items():
        bmp4(os.path.join(out, name + ".bmp"), img)


if __name__ == "__main__":
    main()
