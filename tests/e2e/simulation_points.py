# Where the formulas put things in the first 2D simulation of a journey (wavelength 40,
# separation 3, phases 0, displacement, sources on one side), worked out apart from the program
# (rounding halves to even), for a client area of CW x CH: a picture pixel and its colour, and
# a point of the line that a click left of the field draws.
#   python3 simulation_points.py CW CH  ->  "mx my #RRGGBB lx ly"
import math, sys
cw, ch = int(sys.argv[1]), int(sys.argv[2])
k, p = 2 * math.pi / 40, -math.pi / 2
left, right, bottom = 10, cw - 10, ch - 20
x1 = left + (right - left - 120) // 2
x2, ys = x1 + 120, bottom
# A picture pixel on the bisector, 60 rows above the sources.
mx, my = (x1 + x2) // 2, ys - 60
r = math.hypot(mx - x1, my - ys)
r2 = math.hypot(mx - x2, my - ys)
v = round(35 * (math.cos(k * r + p) + math.cos(k * r2 + p))) + 185
# The side-frame click's horizontal line 100 rows above the sources: a column where the profile
# stays at least two rows away from it on both sides.
ly = ys - 100
def f(x):
    e = (ly - ys) ** 2
    s = math.cos(p + k * math.sqrt(e + (x - x1) ** 2)) + math.cos(p + k * math.sqrt(e + (x - x2) ** 2))
    return round(ly - s * 7)
lx = next(x for x in range(left + 2, right - 2) if all(abs(f(c) - ly) >= 2 for c in (x - 1, x, x + 1)))
print(mx, my, "#%02X%02X%02X" % (v - 40, v - 40, v), lx, ly)
