#!/usr/bin/env python3
"""The share of pixels in which two screenshots (PPM, as ImageMagick writes them) differ by more
than 32 levels in some channel:  pictures_apart.py a.ppm b.ppm...  prints, for each picture after
the first, its name and the share (0 to 1) against the first.
Pictures of different sizes are laid over each other at their top-left corners; a pixel that
only one of them has counts as differing."""
import sys

from ppm import read_ppm


def apart(a, b):
    wa, ha, pa = read_ppm(a)
    wb, hb, pb = read_ppm(b)
    w, h = min(wa, wb), min(ha, hb)
    count = wa * ha + wb * hb - 2 * w * h  # pixels only one picture has
    for y in range(h):
        ra, rb = pa[3 * wa * y:3 * wa * y + 3 * w], pb[3 * wb * y:3 * wb * y + 3 * w]
        for i in range(0, 3 * w, 3):
            if abs(ra[i] - rb[i]) > 32 or abs(ra[i + 1] - rb[i + 1]) > 32 or abs(ra[i + 2] - rb[i + 2]) > 32:
                count += 1
    return count / (max(wa, wb) * max(ha, hb))


if __name__ == "__main__":
    for other in sys.argv[2:]:
        print(other, f"{apart(sys.argv[1], other):.4f}")
