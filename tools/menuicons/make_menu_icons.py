#!/usr/bin/env python3
"""Draws the main window's fifteen 16 x 16 menu icons and writes them as RGBA PNG files, together
with the form-data text of the image list that carries them.

Every icon is made of a few simple shapes, sampled 4 x 4 per pixel so that edges are smooth. Run
it again after a change and commit its output:

    tools/menuicons/make_menu_icons.py resources/icons/menu
"""
import math
import os
import struct
import sys
import zlib

SIZE = 16
SUB = 4  # samples per pixel along each axis

INK = (40, 52, 70)
PAPER = (250, 250, 246)
BLUE = (52, 104, 178)
LIGHT_BLUE = (136, 178, 228)
GREEN = (46, 150, 74)
RED = (200, 48, 44)
YELLOW = (238, 190, 70)
DARK_YELLOW = (196, 146, 40)
GREY = (128, 136, 146)
LIGHT_GREY = (206, 210, 216)
ORANGE = (232, 128, 40)


# ---- shapes: each answers whether a point (in pixel units) lies inside ----

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def line(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def framed(shape_outer, shape_inner, edge, fill):
    """An outline in `edge` with the inside in `fill`."""
    return [(shape_outer, edge), (shape_inner, fill)]


# ---- the icons: lists of (shape, colour), painted in order ----

def page(x0, y0, x1, y1, lines=True):
    layers = framed(rect(x0, y0, x1, y1), rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1), GREY, PAPER)
    if lines:
        for y in range(y0 + 3, y1 - 2, 2):
            layers.append((rect(x0 + 2.5, y, x1 - 2.5, y + 1), LIGHT_BLUE))
    return layers


def printer(sheet):
    return (page(4, 1, 12, 8, lines=False) + [(rect(5.5, 3, 10.5, 4), sheet), (rect(5.5, 5, 9, 6), sheet)] +
            framed(rounded(1, 7, 15, 13, 1.5), rounded(2, 8, 14, 12, 0.8), INK, LIGHT_GREY) +
            [(rect(3, 9, 5, 10), GREEN)] + framed(rect(4, 11, 12, 16), rect(5, 12, 11, 15), GREY, PAPER))


def folder(contents):
    return ([(polygon([(1, 4), (6, 4), (7.5, 5.5), (15, 5.5), (15, 14), (1, 14)]), DARK_YELLOW)] + contents +
            [(polygon([(1, 14), (3, 8), (16, 8), (14, 14)]), YELLOW)])


def film(x0, y0, x1, y1):
    layers = [(rect(x0, y0, x1, y1), INK), (rect(x0 + 3, y0 + 1, x1 - 3, y1 - 1), LIGHT_BLUE)]
    for y in range(int(y0) + 1, int(y1) - 1, 2):
        layers.append((rect(x0 + 1, y, x0 + 2, y + 1), PAPER))
        layers.append((rect(x1 - 2, y, x1 - 1, y + 1), PAPER))
    return layers


def waves():
    layers = [(circle(8, 8, 7.5), (232, 240, 250))]
    for cx in (5, 11):
        for r in (3.5, 7):
            layers.append((lambda x, y, cx=cx, r=r: ring(cx, 14, r, 1.5)(x, y) and circle(8, 8, 7.5)(x, y), BLUE))
        layers.append((circle(cx, 14, 1.4), RED))
    return layers


ICONS = [
    ("Manual", [(rounded(2, 1, 14, 15, 1), BLUE), (rect(4, 2, 13, 13), PAPER), (rect(4, 13, 13, 14), LIGHT_GREY),
                (rect(6, 4, 11, 5), BLUE), (rect(6, 6, 11, 7), LIGHT_BLUE), (rect(6, 8, 10, 9), LIGHT_BLUE),
                (rect(2, 1, 4, 15), (34, 78, 140))]),
    ("Copy", page(1, 1, 10, 12) + page(6, 4, 15, 15)),
    ("Play", [(polygon([(4, 2), (14, 8), (4, 14)]), GREEN), (polygon([(5.5, 4.8), (11, 8), (5.5, 11.2)]),
                                                            (96, 196, 120))]),
    ("Print", printer(BLUE)),
    ("Save", [(rounded(1, 1, 15, 15, 1.5), BLUE), (rect(4, 1, 12, 6), PAPER), (rect(9, 2, 11, 5), INK),
              (rect(3.5, 9, 12.5, 15), LIGHT_GREY), (rect(5, 11, 11, 12), GREY), (rect(5, 13, 11, 14), GREY)]),
    ("Print activity", printer(ORANGE)),
    ("Pause", [(rounded(3, 2, 7, 14, 1), BLUE), (rounded(9, 2, 13, 14, 1), BLUE)]),
    ("Stop", [(rounded(3, 3, 13, 13, 1.5), RED), (rounded(4.5, 4.5, 11.5, 11.5, 1), (228, 96, 90))]),
    ("Simulation", waves()),
    ("Open activity", folder(page(4, 1, 13, 10))),
    ("New animation", film(1, 1, 11, 15) + [(circle(12, 12, 4), GREEN), (rect(11.25, 9.5, 12.75, 14.5), PAPER),
                                           (rect(9.5, 11.25, 14.5, 12.75), PAPER)]),
    ("Open animation", folder(film(4, 0, 12, 10))),
    ("Check for updates", [(circle(8, 8, 7), BLUE), (ring(8, 8, 7, 1), (34, 78, 140)),
                           (polygon([(3, 5), (7, 3), (9, 6), (6, 9), (3, 8)]), GREEN),
                           (polygon([(9, 9), (13, 8), (12, 13), (10, 12)]), GREEN)]),
    ("About", [(circle(8, 8, 7.5), BLUE), (circle(8, 4.5, 1.4), PAPER), (rounded(6.8, 6.8, 9.2, 12.5, 0.6), PAPER)]),
    ("Delete all", [(line(3, 3, 13, 13, 3), RED), (line(13, 3, 3, 13, 3), RED)]),
]


def render(layers):
    """RGBA rows: each pixel is the layers painted over each other, sampled SUB x SUB times."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x, y = px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB
                    colour = None
                    for shape, rgb in layers:
                        if shape(x, y):
                            colour = rgb
                    if colour:
                        for c in range(3):
                            acc[c] += colour[c]
                        acc[3] += 1
            n = acc[3]
            if n:
                row += [round(acc[c] / n) for c in range(3)] + [round(255 * n / (SUB * SUB))]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rows, title):
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"tEXt", b"Title\0" + title.encode("latin-1")) +
            chunk(b"tIME", struct.pack(">HBBBBB", 2026, 12, 12, 8, 0, 0)) +
            chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1)) +
            chunk(b"gAMA", struct.pack(">I", 45455)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def form_text(pictures):
    lines = ["# The main window's menu and button icons: made by tools/menuicons/make_menu_icons.py.",
             "skPngImageList1 : TskPngImageList {",
             "  PngWidth = 16",
             "  PngHeight = 16",
             "  PngImages = ("]
    for index, (title, data) in enumerate(pictures):
        hexed = data.hex().upper()
        lines.append("    {  # %d %s" % (index, title))
        lines.append('      Name = "PngImage%d"' % index)
        lines.append("      PngImage.Data = <")
        lines += ["        " + hexed[i:i + 96] for i in range(0, len(hexed), 96)]
        lines.append("      >")
        lines.append("    }")
    lines += ["  )", "}"]
    return "\n".join(lines) + "\n"


def main():
    folder_out = sys.argv[1] if len(sys.argv) > 1 else "resources/icons/menu"
    os.makedirs(folder_out, exist_ok=True)
    pictures = []
    for index, (title, layers) in enumerate(ICONS):
        data = png(render(layers), title)
        with open(os.path.join(folder_out, "PngImage%d.png" % index), "wb") as f:
            f.write(data)
        pictures.append((title, data))
    with open(os.path.join(folder_out, "skPngImageList1.form"), "w") as f:
        f.write(form_text(pictures))


if __name__ == "__main__":
    main()
