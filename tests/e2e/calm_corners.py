#!/usr/bin/env python3
"""Counts the skinned controls a screenshot shows drawn from Calm's pictures.

    calm_corners.py SKIN_FOLDER SHOT.png GEOMETRY [slider-at X,Y,W,H]...

The expected pictures are read here from the skin's calm.ini and controls.bmp, not through the
program: each look's top-left corner piece (lefttoppoint wide and high: the corner is kept as
drawn whatever the control's size), and the slider's normal thumb (the left half of hthumbrect,
two states side by side), drawn transparent: its corner colour shows the ground. GEOMETRY
(WxH+X+Y) is the window on the screen. Prints "button=N panel=N edit=N slider=N thumbs=X,...":
the places where a corner piece of a button look (normal, hot, focused, down or disabled), of
the panel or of the edit (normal or hot; the spin edit's corner is the edit's) appears whole; the
sliders whose rectangle (window coordinates) holds the whole thumb, and the thumb's left in each
(-1: none).
"""
import sys

from ppm import convert_ppm


def ppm(args):
    """(width, height, rows of (r, g, b)) of what convert makes of the arguments."""
    w, h, px = convert_ppm(args)
    return w, h, [[tuple(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)]


def ini_sections(path):
    sections, current = {}, None
    for line in open(path, encoding="latin-1"):
        line = line.strip()
        if line.startswith("["):
            current = sections.setdefault(line[1:-1].lower(), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key.strip().lower()] = value.strip()
    return sections


def numbers(text):
    return [int(v) for v in text.split(",")]


def main():
    folder, shot, geometry = sys.argv[1:4]
    sliders = [numbers(a) for a in sys.argv[4:]]
    ini = ini_sections(f"{folder}/calm.ini")
    _, _, bmp = ppm([f"{folder}/controls.bmp"])

    def piece(x, y, w, h):
        return [row[x:x + w] for row in bmp[y:y + h]]

    looks = {}
    for kind, keys in (("button", ("skinrect", "activeskinrect", "focusedskinrect", "downskinrect", "disabledskinrect")),
                       ("panel", ("skinrect",)), ("edit", ("skinrect", "activeskinrect"))):
        cw, ch = numbers(ini[kind]["lefttoppoint"])
        looks[kind] = [piece(*numbers(ini[kind][k])[:2], cw, ch) for k in keys if k in ini[kind]]
    tl, tt, tr, tb = numbers(ini["slider"]["hthumbrect"])
    thumb = piece(tl, tt, (tr - tl) // 2, tb - tt)

    w, h, screen = ppm([shot, "-crop", geometry, "+repage"])

    def holds(patch, x, y, clear=None):
        return all(screen[y + j][x + i] == p for j, row in enumerate(patch) for i, p in enumerate(row) if p != clear)

    counts = {}
    for kind, patches in looks.items():
        found = 0
        for y in range(h):
            for x in range(w):
                for patch in patches:
                    if y + len(patch) <= h and x + len(patch[0]) <= w and screen[y][x] == patch[0][0] and holds(patch, x, y):
                        found += 1
                        break
        counts[kind] = found
    # The left of the thumb in each slider, -1 where none shows.
    thumbs = []
    for sx, sy, sw, sh in sliders:
        at = [x for y in range(sy, sy + sh - len(thumb) + 1) for x in range(sx, sx + sw - len(thumb[0]) + 1)
              if holds(thumb, x, y, thumb[0][0])]
        thumbs.append(at[0] - sx if at else -1)
    counts["slider"] = sum(t >= 0 for t in thumbs)
    print(" ".join(f"{k}={v}" for k, v in counts.items()), "thumbs=" + ",".join(map(str, thumbs)))


if __name__ == "__main__":
    main()
