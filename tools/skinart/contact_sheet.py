#!/usr/bin/env python3
"""Draws a contact sheet of the ten skins: each skin's frame picture above its 2D parameter
dialog as the program renders it, five skins to a row, written as a PNG.

The dialogs come from the skin-choice test, which keeps them when asked:

    TARVOLIN_SKIN_RENDERS=build/test/skin-renders build/test/tests/app/skin_choice_tests \\
        --gtest_filter='*LookOfItsOwn'
    tools/skinart/contact_sheet.py resources/skins build/test/skin-renders contact-sheet.png
"""
import os
import struct
import sys
import zlib

GAP = 8
BACKGROUND = (255, 255, 255)


def read_bmp(path):
    """The pixels of an uncompressed BMP file (1, 4, 8 or 24 bits) as rows of (r, g, b)."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    palette = []
    if bits <= 8:
        count = struct.unpack_from("<I", data, 46)[0] or 1 << bits
        palette = [tuple(data[54 + 4 * i:57 + 4 * i][::-1]) for i in range(count)]
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(abs(height)):
        stored = height - 1 - y if height > 0 else y
        row = data[offset + stored * stride:offset + (stored + 1) * stride]
        if bits == 24:
            rows.append([tuple(row[3 * x:3 * x + 3][::-1]) for x in range(width)])
        else:
            rows.append([palette[(row[x * bits // 8] >> (8 - bits - x * bits % 8)) & ((1 << bits) - 1)]
                         for x in range(width)])
    return rows


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def main(skins, renders, out):
    folders = open(os.path.join(skins, "skins.list")).read().split()
    tiles = []
    for folder in folders:
        frame = read_bmp(os.path.join(skins, folder, "frame.bmp"))
        dialog = read_bmp(os.path.join(renders, folder + "-dialog.bmp"))
        width = max(len(frame[0]), len(dialog[0]))
        pad = lambda rows: [row + [BACKGROUND] * (width - len(row)) for row in rows]
        tiles.append(pad(frame) + [[BACKGROUND] * width] * GAP + pad(dialog))
    tile_w = max(len(t[0]) for t in tiles) + GAP
    tile_h = max(len(t) for t in tiles) + GAP
    columns = 5
    sheet_rows = (len(tiles) + columns - 1) // columns
    sheet = [[BACKGROUND] * (columns * tile_w + GAP) for _ in range(sheet_rows * tile_h + GAP)]
    for i, tile in enumerate(tiles):
        left, top = GAP + i % columns * tile_w, GAP + i // columns * tile_h
        for y, row in enumerate(tile):
            sheet[top + y][left:left + len(row)] = row
    write_png(out, sheet)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: contact_sheet.py <skins folder> <renders folder> <out.png>")
    main(*sys.argv[1:])
