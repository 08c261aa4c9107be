#!/usr/bin/env python3
"""Checks what tools/skinart/make_skins.py makes: in every skin, every glyph and every button's text
stands out from its ground by a contrast ratio of at least 4.5:1.

Glyphs are the arrows, caption-button glyphs and marks the tool draws into the pictures: each is
measured, in the finished picture, against every pixel next to it (its ground, and fills of the
glyph's own). Button text is what the program writes and draws on a button's faces in the
description's font colour: captions, and the file dialog's tool-button glyphs, which take that
colour. It is measured against the middle of each look the button shows enabled (normal, hot,
pressed), where a caption or a glyph stands. A disabled control's glyphs are meant to recede and
are not held to it.

    python3 tools/skinart/test_make_skins.py
"""
import configparser
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_skins  # noqa: E402

LEAST = 4.5


def read_bmp(path):
    """The pixels of a bottom-up BMP of 1, 4, 8 or 24 bits, as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    palette = []
    if bits <= 8:
        for i in range(1 << bits):
            b, g, r, _ = data[54 + 4 * i:58 + 4 * i]
            palette.append((r, g, b))
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:offset + (height - y) * stride]
        if bits == 24:
            rows.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(width)])
        else:
            per = 8 // bits
            rows.append([palette[(row[x // per] >> (8 - bits * (x % per + 1))) & ((1 << bits) - 1)]
                         for x in range(width)])
    return rows


def rgb(value):
    """A platform colour value 0x00BBGGRR as (r, g, b)."""
    v = int(value)
    return v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF


def numbers(text):
    return [int(n) for n in text.split(",")]


class Contrast(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        make_skins.GLYPHS.clear()
        make_skins.main(cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_measure_is_the_contrast_ratio(self):
        # Worked by hand: white on black is 21:1; grey 119 on white is 4.48:1 and 118 on white 4.54:1.
        self.assertAlmostEqual(make_skins.contrast((255, 255, 255), (0, 0, 0)), 21.0)
        self.assertAlmostEqual(make_skins.contrast((119, 119, 119), (255, 255, 255)), 4.48, places=2)
        self.assertAlmostEqual(make_skins.contrast((255, 255, 255), (118, 118, 118)), 4.54, places=2)

    def test_every_skins_glyphs_stand_out_from_their_ground(self):
        skins = {skin for skin, _, _, _ in make_skins.GLYPHS}
        self.assertEqual(len(skins), 10)
        for skin, what, picture, pixels in make_skins.GLYPHS:
            if what.startswith("disabled"):
                continue
            inks = {picture.px[y][x] for x, y in pixels}
            self.assertEqual(len(inks), 1, f"{skin}: {what} in one ink")
            ink = inks.pop()
            inside = set(pixels)
            around = {(x + dx, y + dy) for x, y in pixels for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1))}
            grounds = {picture.px[y][x] for x, y in around - inside
                       if 0 <= x < picture.width and 0 <= y < picture.height}
            for ground in grounds:
                with self.subTest(skin=skin, glyph=what, ink=ink, ground=ground):
                    self.assertGreaterEqual(make_skins.contrast(ink, ground), LEAST)

    def test_every_buttons_text_stands_out_from_its_faces(self):
        looks = ("skinrect", "activeskinrect", "downskinrect")
        checked = 0
        for look in make_skins.LOOKS:
            folder = os.path.join(self.folder.name, look.folder)
            ini = configparser.ConfigParser(interpolation=None)
            with open(os.path.join(folder, look.folder + ".ini"), encoding="cp1252") as f:
                ini.read_string(f.read())
            pictures = {}
            for name in ini["SKINCONTROLS"]:
                if name == "count":
                    continue
                section, kind = ini["SKINCONTROLS"][name].split(":")
                if kind not in ("button", "menubutton"):
                    continue
                keys = ini[section]
                picture = os.path.join(folder, ini["PICTURES"][keys["pictureindex"]])
                pixels = pictures.setdefault(picture, read_bmp(picture))
                text = rgb(keys["fontcolor"])
                for key in looks:
                    if key not in keys:
                        continue
                    left, top, right, bottom = numbers(keys[key])
                    width, height = right - left, bottom - top
                    # The middle of the look, 16 x 16 at most, where a caption or glyph stands.
                    w, h = min(width - 6, 16), min(height - 6, 16)
                    x0, y0 = left + (width - w) // 2, top + (height - h) // 2
                    ground = {pixels[y][x] for y in range(y0, y0 + h) for x in range(x0, x0 + w)}
                    for colour in ground:
                        with self.subTest(skin=look.name, button=section, look=key, ground=colour):
                            self.assertGreaterEqual(make_skins.contrast(text, colour), LEAST)
                    checked += 1
        self.assertGreater(checked, 10 * 9 * 3)


if __name__ == "__main__":
    unittest.main()
