#!/usr/bin/env python3
"""Draws the program's ten skins: their pictures (BMP files) and their INI texts.

One layout engine draws every skin; a skin is one parameter set (palette, corner shape, bevel,
texture, frame and caption styles, and the engine features it shows off). Every rectangle of a
text is computed from the same layout that draws the pictures, so the two cannot drift apart.
The output is the same bytes on every run. Run it again after a change and commit its output:

    tools/skinart/make_skins.py resources/skins

It also writes resources/skins/skins.list, the order of the main window's skin list (the first
is the skin of a first run).
"""
import os
import struct
import sys

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class Look:
    """A skin's parameter set. The defaults are Calm's: a quiet grey-blue look with one accent."""

    # Palette (red, green, blue).
    FACE = (236, 239, 243)
    FACE_DARK = (214, 220, 228)
    BORDER = (140, 155, 175)
    BORDER_DARK = (98, 112, 132)
    ACCENT = (70, 110, 160)
    ACCENT_LIGHT = (150, 182, 220)
    HOVER = (222, 232, 245)
    PRESSED = (196, 210, 228)
    LIGHT = WHITE      # the lit top of a bevel
    FIELD = WHITE      # edit fields, lists, menus
    SELTEXT = WHITE    # text on the accent colour
    GLYPH = WHITE      # caption text and caption-button glyphs
    TEXT = (30, 40, 55)
    GREY_TEXT = (150, 156, 165)
    CAPTION_TOP = (92, 130, 176)
    CAPTION_BOTTOM = (62, 98, 142)
    INACTIVE_TOP = (150, 164, 184)
    INACTIVE_BOTTOM = (128, 142, 162)
    HINT = (255, 252, 232)
    WORKSPACE = None   # the main window's MDI client area, behind the simulation windows (FACE when None)
    MARK = None        # border of check and radio marks (BORDER_DARK when None)
    FRAMETEXT = None   # text of check and radio boxes inside group frames (ACCENT when None)

    name = "Calm"
    folder = "calm"
    comments = "A quiet grey-blue look."
    fontname = "Arial"
    fontheight = 14
    bevel = "soft"         # soft: a light top fading down; flat: none; raised: lit and shaded edges; glossy
    corner = 1             # 0 square, 1 a cut pixel, more: the radius of a rounded corner
    texture = None         # None, "paper", "weave" or "dots": a pattern in the faces of panels and frames
    caption = "gradient"   # gradient, flat or glossy caption bar
    top, edge = 28, 4      # caption height and border width of the form frame
    frame_radius = 0       # radius of the frame's corners, cut by its mask (0: Calm's cut corners)
    captionbuttons = "box"  # box, round or flat caption buttons
    morphkind = "mkgradient"
    inactive = "picture"   # a drawn inactive picture, or the keyword of the effect that renders it
    edgestretch = 1        # edges of the frame and the controls stretched (1) or tiled (0)
    stretchtype = "stfull"  # how the centre of a stretched look grows
    glow = False           # button glow frames with their mask
    layerframe = False     # a layered border around forms
    captionglow = False    # glow and reflection of the caption text
    background = None      # None or "rings"/"grid"/"waves": client and MDI background pictures
    workspace_fade = None  # with a WORKSPACE: the colour its MDI picture fades to from the top
    animate = False        # hover frames of push buttons


P = Look


def color(rgb):
    """The platform colour value 0x00BBGGRR as the skin text writes it."""
    r, g, b = rgb
    return str(b << 16 | g << 8 | r)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Picture:
    def __init__(self, width, height, fill=None):
        self.width, self.height = width, height
        self.px = [[fill or P.FACE] * width for _ in range(height)]

    def set(self, x, y, rgb):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = rgb

    def fill(self, x, y, w, h, rgb):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, rgb)

    def vgradient(self, x, y, w, h, top, bottom):
        for i in range(h):
            self.fill(x, y + i, w, 1, mix(top, bottom, i / max(h - 1, 1)))

    def frame(self, x, y, w, h, rgb):
        self.fill(x, y, w, 1, rgb)
        self.fill(x, y + h - 1, w, 1, rgb)
        self.fill(x, y, 1, h, rgb)
        self.fill(x + w - 1, y, 1, h, rgb)

    def texture(self, x, y, w, h, kind=None, strength=1.0):
        """Lays the skin's pattern over an area: a darker or lighter shade per pixel, the same on every run."""
        kind = kind or P.texture
        if not kind:
            return
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                if not (0 <= xx < self.width and 0 <= yy < self.height):
                    continue
                if kind == "paper":
                    n = ((xx * 73856093) ^ (yy * 19349663) ^ (xx * yy * 83492791)) & 0xFF
                    shade = (n % 7 - 3) * 2
                elif kind == "weave":
                    shade = 6 if (xx // 2 + yy // 2) % 2 == 0 else -6
                    if xx % 4 == 0 or yy % 4 == 0:
                        shade -= 4
                else:  # dots
                    shade = -10 if xx % 4 == 0 and yy % 4 == 0 else 0
                shade = round(shade * strength)
                r, g, b = self.px[yy][xx]
                self.px[yy][xx] = tuple(max(0, min(255, c + shade)) for c in (r, g, b))

    def inside_corner(self, dx, dy, w, h, radius):
        """Whether the pixel (dx, dy) of a w x h box lies outside its rounded corners."""
        cx = radius - 1 - dx if dx < radius else dx - (w - radius) if dx >= w - radius else -1
        cy = radius - 1 - dy if dy < radius else dy - (h - radius) if dy >= h - radius else -1
        if cx < 0 or cy < 0:
            return True
        return (cx + 0.5) ** 2 + (cy + 0.5) ** 2 <= radius * radius

    def rounded_box(self, x, y, w, h, border, inside, top=None):
        """A box in the skin's bevel and corner style: a border, a face and, with `top`, a lit top."""
        bevel, radius = P.bevel, min(P.corner, w // 2, h // 2)
        if bevel == "flat" or (bevel == "raised" and not top):
            self.fill(x + 1, y + 1, w - 2, h - 2, inside)
        elif bevel == "glossy" and top:
            half = (h - 2) // 2
            self.vgradient(x + 1, y + 1, w - 2, half, mix(top, inside, 0.2), mix(top, inside, 0.6))
            self.vgradient(x + 1, y + 1 + half, w - 2, h - 2 - half, mix(inside, border, 0.15), inside)
        elif top:
            self.vgradient(x + 1, y + 1, w - 2, h - 2, top, inside)
        else:
            self.fill(x + 1, y + 1, w - 2, h - 2, inside)
        if bevel == "raised" and w > 4 and h > 4:
            lit, shade = (top or P.LIGHT), mix(inside, BLACK, 0.25)
            self.fill(x + 1, y + 1, w - 2, 1, lit)
            self.fill(x + 1, y + 1, 1, h - 2, lit)
            self.fill(x + 1, y + h - 2, w - 2, 1, shade)
            self.fill(x + w - 2, y + 1, 1, h - 2, shade)
        self.frame(x, y, w, h, border)
        if radius <= 1:
            if radius == 1:
                for cx, cy in ((x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)):
                    self.set(cx, cy, mix(border, inside, 0.5))
            return
        # Rounded corners: the outside keeps what lay under the box, the arc is the border.
        for dy in range(h):
            for dx in range(w):
                if dx >= radius and dx < w - radius and dy >= radius and dy < h - radius:
                    continue
                if not self.inside_corner(dx, dy, w, h, radius):
                    self.set(x + dx, y + dy, P.FACE)
                elif not self.inside_corner(dx, dy, w, h, radius - 1) or (
                        (dx in (0, w - 1) or dy in (0, h - 1))):
                    self.set(x + dx, y + dy, border)

    def colors(self):
        return sorted({c for row in self.px for c in row})

    def save(self, path):
        """Writes a bottom-up BMP at the smallest of 1, 4, 8 or 24 bits that holds the picture's colours."""
        palette = self.colors()
        bits = 1 if len(palette) <= 2 else 4 if len(palette) <= 16 else 8 if len(palette) <= 256 else 24
        stride = (self.width * bits + 31) // 32 * 4
        index = {c: i for i, c in enumerate(palette)}
        rows = []
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            if bits == 24:
                for r, g, b in self.px[y]:
                    row += bytes((b, g, r))
            else:
                acc, n = 0, 0
                for c in self.px[y]:
                    acc, n = acc << bits | index[c], n + bits
                    if n == 8:
                        row.append(acc)
                        acc, n = 0, 0
                if n:
                    row.append(acc << (8 - n))
            row += bytes(stride - len(row))
            rows.append(bytes(row))
        data = b"".join(rows)
        table = b"" if bits == 24 else b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
        table += bytes(0 if bits == 24 else 4 * ((1 << bits) - len(palette)))
        offset = 54 + len(table)
        header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, bits, 0, len(data), 2835, 2835,
                           0 if bits == 24 else 1 << bits, 0)
        with open(path, "wb") as f:
            f.write(header + info + table + data)


def rect(x, y, w, h):
    return f"{x},{y},{x + w},{y + h}"


def point(x, y):
    return f"{x},{y}"


class Packer:
    """Places pieces left to right in rows of a picture of fixed width."""

    def __init__(self, width):
        self.width, self.x, self.y, self.row = width, 0, 0, 0

    def take(self, w, h):
        if self.x + w > self.width:
            self.x, self.y, self.row = 0, self.y + self.row + 2, 0
        at = (self.x, self.y)
        self.x += w + 2
        self.row = max(self.row, h)
        return at

    def height(self):
        return self.y + self.row


# ---- glyphs drawn on buttons ----------------------------------------------------------------

def luminance(rgb):
    """The relative luminance of a colour (sRGB), as the contrast ratio of text to its ground uses it."""
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """The contrast ratio of two colours, 1 to 21; 4.5 is the least that text and glyphs may have."""
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


LEAST_CONTRAST = 4.5

# Every glyph drawn into a skin picture: (skin, what, picture, the glyph's pixels).
GLYPHS = []


def legible(ink, grounds):
    """The ink itself when it stands out from every ground by LEAST_CONTRAST; else the ink moved
    the least way towards black or white that does."""
    def enough(c):
        return all(contrast(c, g) >= LEAST_CONTRAST for g in grounds)
    if enough(ink):
        return ink
    for step in range(1, 21):
        for target in (BLACK, WHITE):
            moved = mix(ink, target, step / 20)
            if enough(moved):
                return moved
    return max((BLACK, WHITE), key=lambda c: min(contrast(c, g) for g in grounds))


def legible_glyph(pic, what, x, y, w, h, ink, draw):
    """Draws a glyph, `draw(ink)`, inside the box (x, y, w, h) of a picture in an ink that stands
    out from what surrounds its pixels (the ground, and fills of the glyph's own), and notes it in
    GLYPHS. Returns the ink used."""
    box = [(xx, yy) for yy in range(max(y, 0), min(y + h, pic.height)) for xx in range(max(x, 0), min(x + w, pic.width))]
    before = {(xx, yy): pic.px[yy][xx] for xx, yy in box}
    draw(MARKER)
    pixels = [(xx, yy) for xx, yy in box if pic.px[yy][xx] == MARKER]
    grounds = {pic.px[ny][nx] for nx, ny in neighbours(pic, pixels)}
    for xx, yy in box:
        pic.px[yy][xx] = before[xx, yy]
    if not what.startswith("disabled"):
        ink = legible(ink, grounds)
    draw(ink)
    GLYPHS.append((P.name, what, pic, pixels))
    return ink


# A colour no skin uses, to find a glyph's pixels before its ink is chosen.
MARKER = (1, 2, 3)


def neighbours(pic, pixels):
    """The pixels next to a set of pixels (left, right, above, below) that are not in it."""
    inside = set(pixels)
    out = set()
    for x, y in pixels:
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if 0 <= nx < pic.width and 0 <= ny < pic.height and (nx, ny) not in inside:
                out.add((nx, ny))
    return out


def arrow(pic, cx, cy, direction, rgb, what=None):
    """A small filled triangle pointing up, down, left or right around (cx, cy)."""
    legible_glyph(pic, what or direction + " arrow", cx - 3, cy - 3, 7, 7, rgb,
          lambda ink: draw_arrow(pic, cx, cy, direction, ink))


def draw_arrow(pic, cx, cy, direction, rgb):
    for i in range(4):
        if direction == "up":
            pic.fill(cx - i, cy - 1 + i, 2 * i + 1, 1, rgb)
        elif direction == "down":
            pic.fill(cx - i, cy + 2 - i, 2 * i + 1, 1, rgb)
        elif direction == "left":
            pic.fill(cx - 1 + i, cy - i, 1, 2 * i + 1, rgb)
        else:
            pic.fill(cx + 2 - i, cy - i, 1, 2 * i + 1, rgb)


def caption_glyph(pic, x, y, kind, rgb):
    # The restore glyph's front window is filled with the button's own ground, in its middle.
    front = pic.px[y + 9][x + 9]
    legible_glyph(pic, kind + " caption glyph", x + 4, y + 4, 11, 11, rgb,
          lambda ink: draw_caption_glyph(pic, x, y, kind, ink, front))


def draw_caption_glyph(pic, x, y, kind, rgb, front):
    if kind == "close":
        for i in range(8):
            pic.fill(x + 5 + i, y + 5 + i, 2, 1, rgb)
            pic.fill(x + 12 - i, y + 5 + i, 2, 1, rgb)
    elif kind == "max":
        pic.frame(x + 5, y + 5, 9, 8, rgb)
        pic.fill(x + 5, y + 6, 9, 1, rgb)
    elif kind == "restore":
        pic.frame(x + 7, y + 4, 7, 6, rgb)
        pic.fill(x + 7, y + 5, 7, 1, rgb)
        pic.fill(x + 4, y + 7, 7, 6, front)
        pic.frame(x + 4, y + 7, 7, 6, rgb)
        pic.fill(x + 4, y + 8, 7, 1, rgb)
    elif kind == "min":
        pic.fill(x + 5, y + 11, 8, 2, rgb)
    elif kind == "sysmenu":
        # A small window: its outline and title bar.
        pic.frame(x + 4, y + 4, 10, 10, rgb)
        pic.fill(x + 4, y + 5, 10, 2, rgb)


class Skin:
    def __init__(self):
        self.sections = []  # (name, [(key, value)])
        self.objects = []
        self.controls = []

    def section(self, name, **keys):
        self.sections.append((name, list(keys.items())))

    def control(self, name, kind, **keys):
        self.controls.append(f"{name}:{kind}")
        self.section(name, **keys)

    def patch(self, name, **keys):
        """Gives a section new keys in its place, for looks drawn after it was listed."""
        for i, (section, _) in enumerate(self.sections):
            if section == name:
                self.sections[i] = (name, list(keys.items()))

    def obj(self, name, kind, **keys):
        self.objects.append(f"{name}:{kind}")
        self.section(name, **keys)

    def text(self, head):
        out = []
        for name, keys in head + self.sections:
            out.append(f"[{name}]")
            out += [f"{k}={v}" for k, v in keys]
            out.append("")
        return "\r\n".join(out)


def font(height=None, fcolor=None, style=""):
    return dict(fontname=P.fontname, fontheight=height or P.fontheight, fontstyle=style,
                fontcolor=color(fcolor or P.TEXT))


def frame_keys(w, h, edge, stretch=True):
    """Corner points and client rectangle of a look whose border is `edge` pixels wide."""
    edge = max(edge, P.corner)
    keys = dict(lefttoppoint=point(edge, edge), righttoppoint=point(w - edge, edge),
                leftbottompoint=point(edge, h - edge), rightbottompoint=point(w - edge, h - edge),
                clientrect=rect(edge, edge, w - 2 * edge, h - 2 * edge))
    if stretch:
        flag = P.edgestretch
        keys.update(leftstretch=flag, topstretch=flag, rightstretch=flag, bottomstretch=flag, stretcheffect=1,
                    stretchtype=P.stretchtype)
    return keys


def glow_pictures(w, h, reach):
    """A glow around a w x h button: an accent ring and its grey mask, brightest at the button's edge."""
    gw, gh = w + 2 * reach, h + 2 * reach
    glow, mask = Picture(gw, gh, P.ACCENT_LIGHT), Picture(gw, gh, BLACK)
    for y in range(gh):
        for x in range(gw):
            dx = max(reach - x, 0, x - (gw - 1 - reach))
            dy = max(reach - y, 0, y - (gh - 1 - reach))
            d = (dx * dx + dy * dy) ** 0.5
            if 0 < d <= reach:
                level = round(255 * (1 - d / reach) ** 1.5 / 16) * 16
                mask.set(x, y, (min(level, 255),) * 3)
    return glow, mask


def layer_pictures():
    """A soft shadow around forms (a 48 x 48 frame whose middle the form covers) and its mask."""
    layer, mask = Picture(48, 48, mix(P.BORDER_DARK, BLACK, 0.5)), Picture(48, 48, BLACK)
    for y in range(48):
        for x in range(48):
            d = max(10 - x, 0, x - 37, 10 - y, y - 37)
            if 0 < d <= 10:
                mask.set(x, y, (round(200 * (1 - d / 10) / 20) * 20,) * 3)
    return layer, mask


def background_picture(kind, size, strength, base):
    """A quiet pattern for client areas: the base colour with rings, a grid or waves."""
    pic = Picture(size, size, base)
    for y in range(size):
        for x in range(size):
            if kind == "rings":
                on = int(((x - size / 2) ** 2 + (y - size / 2) ** 2) ** 0.5) % 8 < 2
            elif kind == "grid":
                on = x % 16 == 0 or y % 16 == 0
            else:
                on = (y + round(12 * ((x % 32) / 32 * 2 - 1) ** 2)) % 12 < 2
            if on:
                pic.set(x, y, mix(base, P.ACCENT, strength))
    return pic


def workspace_picture():
    """The MDI client's picture of a skin with a WORKSPACE colour: its pattern over that colour, or
    the colour fading down to `workspace_fade` (stretched), or the colour alone (tiled)."""
    if P.background:
        return background_picture(P.background, 128, 0.12, P.WORKSPACE)
    if P.workspace_fade:
        pic = Picture(8, 64)
        pic.vgradient(0, 0, 8, 64, P.WORKSPACE, P.workspace_fade)
        return pic
    return Picture(8, 8, P.WORKSPACE)


def build(folder, look):
    global P
    P = look
    skin = Skin()
    ctl = Picture(256, 1000)
    pack = Packer(256)

    # The further pictures: indexes 0 to 3 always, then those of the features this skin shows.
    picture_names = ["controls.bmp", "captionbuttons.bmp", "popup.bmp", "hint.bmp"]
    extra_pictures = {}
    if P.glow:
        extra_pictures["glow.bmp"], extra_pictures["glowmask.bmp"] = glow_pictures(64, 23, 6)
        # The caption buttons' glow: 19 x 19 buttons in a ring reaching 6 pixels around them.
        extra_pictures["captionglow.bmp"], extra_pictures["captionglowmask.bmp"] = glow_pictures(19, 19, 6)
    if P.layerframe:
        extra_pictures["layer.bmp"], extra_pictures["layermask.bmp"] = layer_pictures()
    # The main window is mostly its MDI client: a workspace colour of the skin's own sets the
    # skins apart there (without one the client shows the frame's face, as Calm's does).
    if P.background:
        extra_pictures["clientbg.bmp"] = background_picture(P.background, 64, 0.06, P.FACE)
    if P.WORKSPACE:
        extra_pictures["mdibg.bmp"] = workspace_picture()
    elif P.background:
        extra_pictures["mdibg.bmp"] = background_picture(P.background, 128, 0.12, P.FACE)
    picture_names += list(extra_pictures)
    picture_index = {name: i for i, name in enumerate(picture_names)}

    # -- push buttons: normal, hover, pressed, disabled, focused looks of 64 x 23 --
    bw, bh = 64, 23
    looks = {}
    for state, (border, inside, top) in {
        "normal": (P.BORDER, P.FACE_DARK, P.LIGHT),
        "active": (P.ACCENT, P.HOVER, P.LIGHT),
        "down": (P.BORDER_DARK, P.PRESSED, P.PRESSED),
        "disabled": (mix(P.BORDER, P.FACE, 0.5), P.FACE, P.FACE),
        "focused": (P.ACCENT, P.FACE_DARK, P.LIGHT),
    }.items():
        x, y = pack.take(bw, bh)
        ctl.rounded_box(x, y, bw, bh, border, inside, top)
        looks[state] = rect(x, y, bw, bh)
    button_keys = dict(pictureindex=0, skinrect=looks["normal"], activeskinrect=looks["active"],
                       downskinrect=looks["down"], disabledskinrect=looks["disabled"],
                       focusedskinrect=looks["focused"], **frame_keys(bw, bh, 3), **font(),
                       activefontcolor=color(P.TEXT), downfontcolor=color(P.TEXT),
                       disabledfontcolor=color(P.GREY_TEXT), morphing=1, morphkind=P.morphkind, showfocus=1)
    push = dict(button_keys)
    if P.animate:
        # Four hover frames from the normal look to the active one, side by side.
        x, y = pack.take(4 * bw, bh)
        for i, t in enumerate((0.25, 0.5, 0.75, 1.0)):
            ctl.rounded_box(x + i * bw, y, bw, bh, mix(P.BORDER, P.ACCENT, t), mix(P.FACE_DARK, P.HOVER, t), P.LIGHT)
        push.update(animateskinrect=rect(x, y, 4 * bw, bh), framecount=4, animateinterval=30)
    if P.glow:
        push.update(glowlayerpictureindex=picture_index["glow.bmp"],
                    glowlayermaskpictureindex=picture_index["glowmask.bmp"], glowlayeroffsetleft=12,
                    glowlayeroffsetright=12, glowlayeroffsettop=10, glowlayeroffsetbottom=10,
                    glowlayershowoffsetx=6, glowlayershowoffsety=6, glowlayeralphablendvalue=200)
    skin.control("button", "button", **push)
    for name in ("resizebutton", "toolbutton", "resizetoolbutton", "bigtoolbutton",
                 "menuitembutton", "officequickbutton", "editbutton", "combobutton"):
        skin.control(name, "button", **button_keys)

    # -- menu button: the button looks plus a separate arrow part --
    tx, ty = pack.take(14, bh)
    ctl.rounded_box(tx, ty, 14, bh, P.BORDER, P.FACE_DARK, P.LIGHT)
    arrow(ctl, tx + 7, ty + 10, "down", P.TEXT)
    skin.control("toolmenubutton", "menubutton", **button_keys, trackbuttonrect=rect(tx, ty, 14, bh))

    # -- panels and bars --
    pw, ph = 48, 48
    x, y = pack.take(pw, ph)
    ctl.rounded_box(x, y, pw, ph, P.BORDER, P.FACE)
    panel = dict(pictureindex=0, skinrect=rect(x, y, pw, ph), **frame_keys(pw, ph, 2),
                 captionrect=rect(4, 2, pw - 8, 16), alignment="taleftjustify", **font())
    skin.control("panel", "panel", **panel)
    x, y = pack.take(pw, 26)
    ctl.vgradient(x, y, pw, 26, P.LIGHT, P.FACE_DARK)
    ctl.fill(x, y + 25, pw, 1, P.BORDER)
    bar = dict(pictureindex=0, skinrect=rect(x, y, pw, 26), **frame_keys(pw, 26, 2), **font())
    skin.control("toolpanel", "panel", **bar)
    skin.control("resizetoolpanel", "panel", **bar)
    x, y = pack.take(pw, 21)
    ctl.vgradient(x, y, pw, 21, P.FACE_DARK, P.FACE)
    ctl.fill(x, y, pw, 1, P.BORDER)
    skin.control("statusbar", "panel", pictureindex=0, skinrect=rect(x, y, pw, 21), **frame_keys(pw, 21, 2),
                 **font(P.fontheight - 2))

    # -- labels --
    x, y = pack.take(pw, 20)
    ctl.vgradient(x, y, pw, 20, P.HOVER, P.FACE_DARK)
    ctl.fill(x, y + 19, pw, 1, P.BORDER)
    label = dict(pictureindex=0, skinrect=rect(x, y, pw, 20), **frame_keys(pw, 20, 2), **font(None, P.ACCENT, "fsbold"))
    skin.control("menuheader", "label", **label)
    skin.control("label", "label", **dict(label, fontstyle="", fontcolor=color(P.TEXT)))
    skin.control("stdlabel", "stdlabel", **font(), activefontcolor=color(P.ACCENT))

    # -- check and radio boxes: a 64 x 17 field with 13 x 13 marks --
    images = {}
    for kind in ("check", "radio"):
        for state, (border, inside) in {"": (P.MARK or P.BORDER_DARK, P.FIELD), "active": (P.ACCENT, P.HOVER),
                                        "unenabled": (mix(P.BORDER, P.FACE, 0.5), P.FACE)}.items():
            for ticked in (True, False):
                x, y = pack.take(13, 13)
                ink = P.ACCENT if state != "unenabled" else P.GREY_TEXT
                # A disabled control's mark is meant to recede: its ink is kept as it is.
                mark = f"{'disabled' if state == 'unenabled' else state or 'normal'} {kind} mark"
                if kind == "check":
                    ctl.rounded_box(x, y, 13, 13, border, inside)
                    if ticked:
                        def tick(ink, x=x, y=y):
                            for dx, dy in ((3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)):
                                ctl.fill(x + dx, y + dy, 1, 2, ink)
                        legible_glyph(ctl, mark, x, y, 13, 13, ink, tick)
                else:
                    for yy in range(13):
                        for xx in range(13):
                            d = (xx - 6) ** 2 + (yy - 6) ** 2
                            if d <= 36:
                                ctl.set(x + xx, y + yy, border if d > 25 else inside)
                    if ticked:
                        legible_glyph(ctl, mark, x, y, 13, 13, ink, lambda ink, x=x, y=y: ctl.fill(x + 4, y + 4, 5, 5, ink))
                images[(kind, state, ticked)] = rect(x, y, 13, 13)
        x, y = pack.take(13, 13)
        ctl.rounded_box(x, y, 13, 13, P.BORDER_DARK, P.FACE_DARK)
        legible_glyph(ctl, f"grayed {kind} mark", x, y, 13, 13, P.GREY_TEXT,
              lambda ink, x=x, y=y: ctl.fill(x + 3, y + 6, 7, 2, ink))
        images[(kind, "grayed")] = rect(x, y, 13, 13)
    fx, fy = pack.take(64, 17)
    ctl.fill(fx, fy, 64, 17, P.FACE)
    ax, ay = pack.take(64, 17)
    ctl.fill(ax, ay, 64, 17, P.HOVER)
    for name, kind in (("checkbox", "check"), ("radiobox", "radio")):
        skin.control(name, "checkradio", pictureindex=0, skinrect=rect(fx, fy, 64, 17),
                     activeskinrect=rect(ax, ay, 64, 17), **frame_keys(64, 17, 1), **font(),
                     activefontcolor=color(P.ACCENT), unenabledfontcolor=color(P.GREY_TEXT),
                     checkimagearea=rect(1, 2, 13, 13), textarea=rect(18, 0, 46, 17),
                     checkimagerect=images[(kind, "", True)], uncheckimagerect=images[(kind, "", False)],
                     activecheckimagerect=images[(kind, "active", True)],
                     activeuncheckimagerect=images[(kind, "active", False)],
                     unenabledcheckimagerect=images[(kind, "unenabled", True)],
                     unenableduncheckimagerect=images[(kind, "unenabled", False)],
                     grayedcheckimagerect=images[(kind, "grayed")],
                     activegrayedcheckimagerect=images[(kind, "grayed")],
                     framefontcolor=color(P.FRAMETEXT or P.ACCENT))

    # -- edits, memo and spin edit: white fields with a thin border --
    ew, eh = 64, 21
    x, y = pack.take(ew, eh)
    ctl.rounded_box(x, y, ew, eh, P.BORDER, P.FIELD)
    edit_normal = rect(x, y, ew, eh)
    x, y = pack.take(ew, eh)
    ctl.rounded_box(x, y, ew, eh, P.ACCENT, P.FIELD)
    edit_active = rect(x, y, ew, eh)
    small = {}
    for state, (border, inside) in {"normal": (P.BORDER, P.FACE_DARK), "active": (P.ACCENT, P.HOVER),
                                    "down": (P.BORDER_DARK, P.PRESSED), "disabled": (mix(P.BORDER, P.FACE, 0.5), P.FACE)}.items():
        x, y = pack.take(17, 17)
        ctl.rounded_box(x, y, 17, 17, border, inside)
        def dots(ink, x=x, y=y):
            for dot in (4, 8, 12):
                ctl.fill(x + dot - 1, y + 11, 2, 2, ink)
        legible_glyph(ctl, f"{'disabled' if state == 'disabled' else state} edit button dots", x, y, 17, 17, P.TEXT, dots)
        small[state] = rect(x, y, 17, 17)
    edit = dict(pictureindex=0, skinrect=edit_normal, activeskinrect=edit_active, **frame_keys(ew, eh, 2),
                **font(), activefontcolor=color(P.TEXT), disabledfontcolor=color(P.GREY_TEXT))
    skin.control("edit", "edit", **edit)
    skin.control("buttonedit", "edit", **edit, buttonrect=small["normal"], activebuttonrect=small["active"],
                 downbuttonrect=small["down"], unenabledbuttonrect=small["disabled"])
    skin.control("memo", "memo", **edit, bgcolor=color(P.FIELD), activebgcolor=color(P.FIELD))

    def arrow_buttons(w, h, direction):
        out = {}
        for state, (border, inside) in {"normal": (P.BORDER, P.FACE_DARK), "active": (P.ACCENT, P.HOVER),
                                        "down": (P.BORDER_DARK, P.PRESSED)}.items():
            x, y = pack.take(w, h)
            ctl.rounded_box(x, y, w, h, border, inside)
            arrow(ctl, x + w // 2, y + h // 2 - 1, direction, P.TEXT)
            out[state] = rect(x, y, w, h)
        return out

    up, down = arrow_buttons(15, 10, "up"), arrow_buttons(15, 10, "down")
    updown_keys = dict(upbuttonrect=up["normal"], activeupbuttonrect=up["active"], downupbuttonrect=up["down"],
                       downbuttonrect=down["normal"], activedownbuttonrect=down["active"],
                       downdownbuttonrect=down["down"])
    skin.control("spinedit", "spinedit", pictureindex=0, skinrect=edit_normal, activeskinrect=edit_active,
                 **frame_keys(ew, eh, 2), **font(), activefontcolor=color(P.TEXT),
                 disabledfontcolor=color(P.GREY_TEXT), **updown_keys)
    skin.control("vupdown", "updown", pictureindex=0, **updown_keys)
    left, right = arrow_buttons(10, 15, "left"), arrow_buttons(10, 15, "right")
    skin.control("hupdown", "updown", pictureindex=0, upbuttonrect=right["normal"],
                 activeupbuttonrect=right["active"], downupbuttonrect=right["down"],
                 downbuttonrect=left["normal"], activedownbuttonrect=left["active"],
                 downdownbuttonrect=left["down"])

    # -- scroll bars: 16 pixels thick, the two buttons drawn at the ends of the look (control
    # coordinates, in its fixed corners so they follow the length); hot and pressed looks beside --
    s = 16
    for name, horizontal in (("hscrollbar", True), ("vscrollbar", False), ("bothhscrollbar", True)):
        length = 64
        w, h = (length, s) if horizontal else (s, length)
        first = arrow_buttons(s, s, "left" if horizontal else "up")
        second = arrow_buttons(s, s, "right" if horizontal else "down")
        x, y = pack.take(w, h)
        ctl.fill(x, y, w, h, P.FACE_DARK)
        ctl.frame(x, y, w, h, mix(P.BORDER, P.FACE, 0.4))
        far = (length - s, 0) if horizontal else (0, length - s)
        for (bx, by), direction in (((0, 0), "left" if horizontal else "up"),
                                    (far, "right" if horizontal else "down")):
            ctl.rounded_box(x + bx, y + by, s, s, P.BORDER, P.FACE_DARK)
            arrow(ctl, x + bx + s // 2, y + by + s // 2 - 1, direction, P.TEXT)
        bar_rect = rect(x, y, w, h)
        thumb = {}
        tw, th = (24, s) if horizontal else (s, 24)
        for state, (border, inside) in {"normal": (P.BORDER, P.FACE), "active": (P.ACCENT, P.HOVER),
                                        "down": (P.BORDER_DARK, P.PRESSED)}.items():
            x, y = pack.take(tw, th)
            ctl.rounded_box(x, y, tw, th, border, inside, P.LIGHT)
            thumb[state] = rect(x, y, tw, th)
        if horizontal:
            corners = dict(lefttoppoint=point(s, 1), righttoppoint=point(length - s, 1),
                           leftbottompoint=point(s, s - 1), rightbottompoint=point(length - s, s - 1),
                           clientrect=rect(s, 1, length - 2 * s, s - 2))
            track = rect(s, 0, length - 2 * s, s)
        else:
            corners = dict(lefttoppoint=point(1, s), righttoppoint=point(s - 1, s),
                           leftbottompoint=point(1, length - s), rightbottompoint=point(s - 1, length - s),
                           clientrect=rect(1, s, s - 2, length - 2 * s))
            track = rect(0, s, s, length - 2 * s)
        skin.control(name, "scrollbar", pictureindex=0, skinrect=bar_rect, **corners, leftstretch=P.edgestretch,
                     topstretch=P.edgestretch, rightstretch=P.edgestretch, bottomstretch=P.edgestretch,
                     stretcheffect=1, stretchtype=P.stretchtype, trackarea=track,
                     upbuttonrect=rect(0, 0, s, s), activeupbuttonrect=first["active"],
                     downupbuttonrect=first["down"], downbuttonrect=rect(*far, s, s),
                     activedownbuttonrect=second["active"], downdownbuttonrect=second["down"],
                     thumbrect=thumb["normal"], activethumbrect=thumb["active"], downthumbrect=thumb["down"],
                     thumboffset1=4, thumboffset2=4, thumbstretcheffect=1, thumbminsize=12, thumbminpagesize=8)

    # -- list and combo boxes: a white field, items of 18 pixels --
    lw, lh = 64, 48
    x, y = pack.take(lw, lh)
    ctl.rounded_box(x, y, lw, lh, P.BORDER, P.FIELD)
    list_rect = rect(x, y, lw, lh)
    items = {}
    for state, (top, bottom) in {"normal": (P.FIELD, P.FIELD), "active": (P.HOVER, P.HOVER),
                                 "focus": (P.ACCENT_LIGHT, P.ACCENT)}.items():
        x, y = pack.take(48, 18)
        ctl.vgradient(x, y, 48, 18, top, bottom)
        items[state] = rect(x, y, 48, 18)
    item_keys = dict(itemrect=items["normal"], activeitemrect=items["active"], focusitemrect=items["focus"],
                     itemleftoffset=2, itemrightoffset=2, itemtextrect=rect(3, 0, 42, 18), **font(),
                     activefontcolor=color(P.TEXT), focusfontcolor=color(P.SELTEXT), showfocus=0)
    skin.control("listbox", "listbox", pictureindex=0, skinrect=list_rect, **frame_keys(lw, lh, 2), **item_keys,
                 captionfontname=P.fontname, captionfontheight=P.fontheight, captionfontcolor=color(P.TEXT))
    # The combo box's button lies inside its look (control coordinates, right of the right-top
    # corner so it follows the width); the hot, pressed and disabled buttons lie beside.
    drop = {}
    for state, (border, inside) in {"normal": (P.BORDER, P.FACE_DARK), "active": (P.ACCENT, P.HOVER),
                                    "down": (P.BORDER_DARK, P.PRESSED),
                                    "disabled": (mix(P.BORDER, P.FACE, 0.5), P.FACE)}.items():
        x, y = pack.take(17, 17)
        ctl.rounded_box(x, y, 17, 17, border, inside)
        if state == "disabled":
            arrow(ctl, x + 8, y + 7, "down", P.GREY_TEXT, "disabled down arrow")
        else:
            arrow(ctl, x + 8, y + 7, "down", P.TEXT)
        drop[state] = rect(x, y, 17, 17)
    cbx = lw - 2 - 17
    combo_looks = {}
    for state, border in (("normal", P.BORDER), ("active", P.ACCENT)):
        x, y = pack.take(lw, eh)
        ctl.rounded_box(x, y, lw, eh, border, P.FIELD)
        ctl.rounded_box(x + cbx, y + 2, 17, 17, P.BORDER, P.FACE_DARK)
        arrow(ctl, x + cbx + 8, y + 2 + 7, "down", P.TEXT)
        combo_looks[state] = rect(x, y, lw, eh)
    combo_rect, combo_active = combo_looks["normal"], combo_looks["active"]
    combo_frame = dict(lefttoppoint=point(2, 2), righttoppoint=point(cbx - 1, 2), leftbottompoint=point(2, eh - 2),
                       rightbottompoint=point(cbx - 1, eh - 2), clientrect=rect(2, 2, cbx - 3, eh - 4),
                       leftstretch=P.edgestretch, topstretch=P.edgestretch, rightstretch=P.edgestretch,
                       bottomstretch=P.edgestretch, stretcheffect=1, stretchtype=P.stretchtype)
    skin.control("combobox", "combobox", pictureindex=0, skinrect=combo_rect, activeskinrect=combo_active,
                 **combo_frame, **item_keys, buttonrect=rect(cbx, 2, 17, 17), activebuttonrect=drop["active"],
                 downbuttonrect=drop["down"], unenabledbuttonrect=drop["disabled"], listboxname="listbox")

    # -- tree view, list view, rich edit, bevel --
    for name in ("treeview", "listview", "richedit"):
        skin.control(name, name, pictureindex=0, skinrect=list_rect, **font(), bgcolor=color(P.FIELD))
    skin.control("bevel", "bevel", lightcolor=color(P.LIGHT), darkcolor=color(P.BORDER))

    # -- slider --
    x, y = pack.take(48, 6)
    ctl.rounded_box(x, y, 48, 6, P.BORDER, P.FACE_DARK)
    hruler = rect(x, y, 48, 6)
    x, y = pack.take(11, 19)
    ctl.rounded_box(x, y, 11, 19, P.ACCENT, P.HOVER, P.LIGHT)
    hthumb = rect(x, y, 11, 19)
    x, y = pack.take(6, 48)
    ctl.rounded_box(x, y, 6, 48, P.BORDER, P.FACE_DARK)
    vruler = rect(x, y, 6, 48)
    x, y = pack.take(19, 11)
    ctl.rounded_box(x, y, 19, 11, P.ACCENT, P.HOVER, P.LIGHT)
    vthumb = rect(x, y, 19, 11)
    skin.control("slider", "slider", pictureindex=0, hrulerrect=hruler, hthumbrect=hthumb, vrulerrect=vruler,
                 vthumbrect=vthumb, edgesize=3, bgcolor=color(P.FACE), pointscolor=color(P.BORDER_DARK))

    # -- gauge --
    x, y = pack.take(64, 16)
    ctl.rounded_box(x, y, 64, 16, P.BORDER, P.FIELD)
    gauge = rect(x, y, 64, 16)
    x, y = pack.take(16, 12)
    ctl.vgradient(x, y, 16, 12, P.ACCENT_LIGHT, P.ACCENT)
    skin.control("gauge", "gauge", pictureindex=0, skinrect=gauge, **frame_keys(64, 16, 2),
                 progressarea=rect(2, 2, 60, 12), progressrect=rect(x, y, 16, 12), progressstretch=1, **font(P.fontheight - 2))

    # -- tabs --
    tabs = {}
    for state, (border, inside) in {"normal": (P.BORDER, P.FACE_DARK), "active": (P.BORDER, P.FACE),
                                    "focus": (P.ACCENT, P.FACE), "mousein": (P.ACCENT, P.HOVER)}.items():
        x, y = pack.take(40, 22)
        ctl.rounded_box(x, y, 40, 23, border, inside, P.LIGHT)
        ctl.fill(x, y + 22, 40, 1, border if state == "normal" else inside)
        tabs[state] = rect(x, y, 40, 22)
    x, y = pack.take(48, 48)
    ctl.rounded_box(x, y, 48, 48, P.BORDER, P.FACE)
    skin.control("tab", "tab", pictureindex=0, skinrect=rect(x, y, 48, 48), tabrect=tabs["normal"],
                 activetabrect=tabs["active"], focustabrect=tabs["focus"], mouseintabrect=tabs["mousein"],
                 clientrect=rect(2, 2, 44, 44), lefttoppoint=point(2, 2), righttoppoint=point(46, 2),
                 leftbottompoint=point(2, 46), rightbottompoint=point(46, 46), tableftoffset=4,
                 tabrightoffset=4, **font(), activefontcolor=color(P.TEXT), focusfontcolor=color(P.ACCENT),
                 mouseinfontcolor=color(P.ACCENT), updown="hupdown", leftstretch=1, topstretch=1,
                 rightstretch=1, bottomstretch=1, stretcheffect=1)

    # -- main menu bar and its items --
    x, y = pack.take(64, 24)
    ctl.vgradient(x, y, 64, 24, P.LIGHT, P.FACE)
    ctl.fill(x, y + 23, 64, 1, P.FACE_DARK)
    skin.control("mainmenubar", "mainmenubar", pictureindex=0, skinrect=rect(x, y, 64, 24),
                 itemsrect=rect(2, 1, 60, 22), menubaritem="mainmenubaritem", closebutton="mdiclosebutton",
                 maxbutton="mdimaxbutton", minbutton="mdiminbutton", sysmenubutton="mdisysmenubutton",
                 trackmarkcolor=color(P.BORDER), trackmarkactivecolor=color(P.ACCENT), stretcheffect=1)
    bar_items = {}
    for state, (border, inside, top) in {"normal": (P.LIGHT, P.FACE, P.LIGHT), "active": (P.ACCENT_LIGHT, P.HOVER, P.LIGHT),
                                         "down": (P.ACCENT, P.PRESSED, P.PRESSED)}.items():
        x, y = pack.take(32, 20)
        ctl.rounded_box(x, y, 32, 20, border, inside, top)
        bar_items[state] = rect(x, y, 32, 20)
    skin.obj("mainmenubaritem", "mainmenubaritem", skinrectinapicture=1, activepictureindex=0,
             skinrect=bar_items["normal"], activeskinrect=bar_items["active"], downrect=bar_items["down"],
             **font(), activefontcolor=color(P.TEXT), downfontcolor=color(P.TEXT), unenabledfontColor=color(P.GREY_TEXT),
             textrect=rect(4, 0, 24, 20), itemleftoffset=3, itemrightoffset=3, stretcheffect=1)
    menu_items = {}
    for state, (top, bottom) in {"normal": (P.FIELD, P.FIELD), "active": (P.ACCENT_LIGHT, P.ACCENT)}.items():
        x, y = pack.take(64, 20)
        ctl.vgradient(x, y, 64, 20, top, bottom)
        menu_items[state] = rect(x, y, 64, 20)
    x, y = pack.take(64, 5)
    ctl.fill(x, y, 64, 5, P.FIELD)
    ctl.fill(x + 2, y + 2, 60, 1, P.FACE_DARK)
    divider = rect(x, y, 64, 5)
    marks = {}
    for name, painter in (("check", "check"), ("radio", "radio"), ("arrow", "arrow")):
        for state, rgb in (("", P.TEXT), ("active", P.SELTEXT)):
            x, y = pack.take(12, 12)
            ctl.fill(x, y, 12, 12, P.FIELD if state == "" else P.ACCENT)
            if painter == "check":
                def tick(ink, x=x, y=y):
                    for dx, dy in ((2, 6), (3, 7), (4, 8), (5, 7), (6, 6), (7, 5), (8, 4), (9, 3)):
                        ctl.fill(x + dx, y + dy - 1, 1, 2, ink)
                legible_glyph(ctl, f"{state or 'normal'} menu check", x, y, 12, 12, rgb, tick)
            elif painter == "radio":
                def dot(ink, x=x, y=y):
                    ctl.fill(x + 4, y + 3, 4, 6, ink)
                    ctl.fill(x + 3, y + 4, 6, 4, ink)
                legible_glyph(ctl, f"{state or 'normal'} menu radio", x, y, 12, 12, rgb, dot)
            else:
                arrow(ctl, x + 5, y + 6, "right", rgb)
            marks[(name, state)] = rect(x, y, 12, 12)
    skin.obj("menuitem", "menuitem", skinrectinapicture=1, activepictureindex=0, skinrect=menu_items["normal"],
             activeskinrect=menu_items["active"], dividerrect=divider, dividerleftoffset=2, dividerrightoffset=2,
             itemleftoffset=2, itemrightoffset=2, **font(), unenabledfontcolor=color(P.GREY_TEXT),
             activefontcolor=color(P.SELTEXT), textrect=rect(24, 0, 36, 20), imagerect=rect(2, 2, 16, 16),
             stretcheffect=1, dividerstretcheffect=1, checkimagerect=marks[("check", "")],
             activecheckimagerect=marks[("check", "active")], radioimagerect=marks[("radio", "")],
             activeradioimagerect=marks[("radio", "active")], arrowimagerect=marks[("arrow", "")],
             activearrowimagerect=marks[("arrow", "active")])
    # -- step buttons drawn inside their controls' looks: the spin edit's field holds its two
    # buttons (control coordinates, in the right edge so they follow the width), the up-downs
    # hold theirs; the hot and pressed looks lie beside them --
    def step_button(x, y, w, h, direction, border, inside):
        ctl.rounded_box(x, y, w, h, border, inside)
        arrow(ctl, x + w // 2, y + h // 2 - 1, direction, P.TEXT)

    sw, sh, bx, bw_, bh_ = 64, 21, 47, 15, 8
    spin_looks = {}
    for state, border in (("normal", P.BORDER), ("active", P.ACCENT)):
        x, y = pack.take(sw, sh)
        ctl.rounded_box(x, y, sw, sh, border, P.FIELD)
        step_button(x + bx, y + 2, bw_, bh_, "up", P.BORDER, P.FACE_DARK)
        step_button(x + bx, y + 2 + bh_, bw_, bh_, "down", P.BORDER, P.FACE_DARK)
        spin_looks[state] = rect(x, y, sw, sh)
    steps = {}
    for direction, w, h in (("up", 15, 8), ("down", 15, 8), ("left", 10, 15), ("right", 10, 15)):
        for state, (border, inside) in {"active": (P.ACCENT, P.HOVER), "down": (P.BORDER_DARK, P.PRESSED)}.items():
            x, y = pack.take(w, h)
            step_button(x, y, w, h, direction, border, inside)
            steps[direction, state] = rect(x, y, w, h)
    skin.patch("spinedit", pictureindex=0, skinrect=spin_looks["normal"], activeskinrect=spin_looks["active"],
               lefttoppoint=point(2, 2), righttoppoint=point(bx - 1, 2), leftbottompoint=point(2, sh - 2),
               rightbottompoint=point(bx - 1, sh - 2), clientrect=rect(2, 2, bx - 3, sh - 4), leftstretch=1,
               topstretch=1, rightstretch=1, bottomstretch=1, stretcheffect=1, stretchtype="stfull", **font(),
               activefontcolor=color(P.TEXT), disabledfontcolor=color(P.GREY_TEXT),
               upbuttonrect=rect(bx, 2, bw_, bh_), activeupbuttonrect=steps["up", "active"],
               downupbuttonrect=steps["up", "down"], downbuttonrect=rect(bx, 2 + bh_, bw_, bh_),
               activedownbuttonrect=steps["down", "active"], downdownbuttonrect=steps["down", "down"])
    x, y = pack.take(15, 16)
    step_button(x, y, 15, 8, "up", P.BORDER, P.FACE_DARK)
    step_button(x, y + 8, 15, 8, "down", P.BORDER, P.FACE_DARK)
    skin.patch("vupdown", pictureindex=0, skinrect=rect(x, y, 15, 16), upbuttonrect=rect(0, 0, 15, 8),
               activeupbuttonrect=steps["up", "active"], downupbuttonrect=steps["up", "down"],
               downbuttonrect=rect(0, 8, 15, 8), activedownbuttonrect=steps["down", "active"],
               downdownbuttonrect=steps["down", "down"])
    x, y = pack.take(20, 15)
    step_button(x, y, 10, 15, "left", P.BORDER, P.FACE_DARK)
    step_button(x + 10, y, 10, 15, "right", P.BORDER, P.FACE_DARK)
    skin.patch("hupdown", pictureindex=0, skinrect=rect(x, y, 20, 15), upbuttonrect=rect(10, 0, 10, 15),
               activeupbuttonrect=steps["right", "active"], downupbuttonrect=steps["right", "down"],
               downbuttonrect=rect(0, 0, 10, 15), activedownbuttonrect=steps["left", "active"],
               downdownbuttonrect=steps["left", "down"])

    # -- the button edit: its normal button inside the look (control coordinates) --
    ebx = sw - 2 - 17
    x, y = pack.take(sw, sh)
    ctl.rounded_box(x, y, sw, sh, P.BORDER, P.FIELD)
    ctl.rounded_box(x + ebx, y + 2, 17, 17, P.BORDER, P.FACE_DARK)
    def dots(ink, x=x + ebx, y=y + 2):
        for dot in (4, 8, 12):
            ctl.fill(x + dot - 1, y + 11, 2, 2, ink)
    legible_glyph(ctl, "edit button dots", x + ebx, y + 2, 17, 17, P.TEXT, dots)
    buttonedit = dict(edit, skinrect=rect(x, y, sw, sh), activeskinrect=rect(x, y, sw, sh))
    buttonedit.update(righttoppoint=point(ebx - 1, 2), rightbottompoint=point(ebx - 1, sh - 2),
                      clientrect=rect(2, 2, ebx - 3, sh - 4))
    skin.patch("buttonedit", **buttonedit, buttonrect=rect(ebx, 2, 17, 17), activebuttonrect=small["active"],
               downbuttonrect=small["down"], unenabledbuttonrect=small["disabled"])

    # -- slider thumbs: the normal and the pressed state side by side --
    x, y = pack.take(22, 19)
    ctl.rounded_box(x, y, 11, 19, P.ACCENT, P.HOVER, P.LIGHT)
    ctl.rounded_box(x + 11, y, 11, 19, P.BORDER_DARK, P.PRESSED)
    hthumb2 = rect(x, y, 22, 19)
    x, y = pack.take(38, 11)
    ctl.rounded_box(x, y, 19, 11, P.ACCENT, P.HOVER, P.LIGHT)
    ctl.rounded_box(x + 19, y, 19, 11, P.BORDER_DARK, P.PRESSED)
    vthumb2 = rect(x, y, 38, 11)
    skin.patch("slider", pictureindex=0, hrulerrect=hruler, hthumbrect=hthumb2, vrulerrect=vruler,
               vthumbrect=vthumb2, edgesize=3, bgcolor=color(P.FACE), pointscolor=color(P.BORDER_DARK))

    ctl_height = pack.height() + 1
    controls = Picture(256, ctl_height)
    controls.px = ctl.px[:ctl_height]

    # -- caption buttons: 19 x 19, normal, hover, pressed and inactive looks per kind --
    cap = Picture(4 * 21, 6 * 21, P.CAPTION_BOTTOM)
    kinds = ("close", "max", "restore", "min", "sysmenu", "small")
    cap_rects = {}
    for row, kind in enumerate(kinds):
        for col, (border, inside, glyph) in enumerate(((P.CAPTION_TOP, P.CAPTION_BOTTOM, P.GLYPH),
                                                      (P.GLYPH, P.ACCENT_LIGHT, P.GLYPH),
                                                      (P.GLYPH, P.ACCENT, P.GLYPH),
                                                      (P.INACTIVE_TOP, P.INACTIVE_BOTTOM, P.FACE))):
            x, y = col * 21, row * 21
            ground = P.CAPTION_BOTTOM if col < 3 else P.INACTIVE_BOTTOM
            cap.fill(x, y, 21, 21, ground)
            if P.captionbuttons == "round":
                for yy in range(19):
                    for xx in range(19):
                        d = (xx - 9) ** 2 + (yy - 9) ** 2
                        if d <= 90:
                            cap.set(x + 1 + xx, y + 1 + yy, border if d > 64 else inside)
            elif P.captionbuttons == "flat":
                cap.fill(x + 1, y + 1, 19, 19, ground if col in (0, 3) else inside)
            else:
                cap.rounded_box(x + 1, y + 1, 19, 19, border, inside)
            caption_glyph(cap, x + 1, y + 1, "close" if kind == "small" else kind, glyph)
            cap_rects[(kind, col)] = rect(x + 1, y + 1, 19, 19)

    def caption_button(name, kind, command, hint, restore=None, objkind="stdbutton"):
        keys = dict(hint=hint, skinrectinapicture=1, activepictureindex=1, skinrect=cap_rects[(kind, 0)],
                    activeskinrect=cap_rects[(kind, 1)], downrect=cap_rects[(kind, 2)],
                    inactiveskinrect=cap_rects[(kind, 3)], command=command)
        if restore:
            keys.update(restorerect=cap_rects[(restore, 0)], restoreactiverect=cap_rects[(restore, 1)],
                        restoredownrect=cap_rects[(restore, 2)], restoreinactiverect=cap_rects[(restore, 3)])
        if P.glow and objkind == "stdbutton":
            keys.update(glowlayerpictureindex=picture_index["captionglow.bmp"],
                        glowlayermaskpictureindex=picture_index["captionglowmask.bmp"], glowlayeroffsetx=6,
                        glowlayeroffsety=6, glowlayeralphablendvalue=230)
        skin.obj(name, objkind, **keys)

    caption_button("closebutton", "close", "cmclose", "Close")
    caption_button("maxbutton", "max", "cmmaximize", "Maximize", "restore")
    caption_button("minbutton", "min", "cmminimize", "Minimize")
    caption_button("sysmenubutton", "sysmenu", "cmsysmenu", "System menu")
    caption_button("mdiclosebutton", "small", "cmclose", "Close", objkind="mainmenubarbutton")
    caption_button("mdimaxbutton", "restore", "cmmaximize", "Maximize", objkind="mainmenubarbutton")
    caption_button("mdiminbutton", "min", "cmminimize", "Minimize", objkind="mainmenubarbutton")
    caption_button("mdisysmenubutton", "sysmenu", "cmsysmenu", "System menu", objkind="mainmenubarbutton")

    # -- the form frame (main picture), its inactive look and its mask --
    fw, fh, top, edge = 200, 120, P.top, P.edge
    radius, low_radius = P.frame_radius, min(P.frame_radius, P.edge)

    def frame_picture(c_top, c_bottom, border):
        pic = Picture(fw, fh, P.FACE)
        if P.caption == "flat":
            pic.fill(0, 0, fw, top, c_bottom)
        elif P.caption == "glossy":
            pic.vgradient(0, 0, fw, top // 2, mix(c_top, WHITE, 0.45), mix(c_top, WHITE, 0.15))
            pic.vgradient(0, top // 2, fw, top - top // 2, c_bottom, mix(c_bottom, c_top, 0.6))
        else:
            pic.vgradient(0, 0, fw, top, c_top, c_bottom)
        pic.fill(0, top, edge, fh - top, c_bottom)
        pic.fill(fw - edge, top, edge, fh - top, c_bottom)
        pic.fill(0, fh - edge, fw, edge, c_bottom)
        if P.texture:
            pic.texture(0, 0, fw, top, strength=0.8)
            pic.texture(0, top, edge, fh - top, strength=0.8)
            pic.texture(fw - edge, top, edge, fh - top, strength=0.8)
            pic.texture(0, fh - edge, fw, edge, strength=0.8)
        pic.frame(0, 0, fw, fh, border)
        pic.frame(edge - 1, top - 1, fw - 2 * edge + 2, fh - top - edge + 2, border)
        if P.caption != "flat":
            pic.fill(1, 1, fw - 2, 1, mix(c_top, WHITE, 0.35))
        # Rounded corners: the arc is the border; outside it lies under the mask.
        for r, corners in ((radius, ((0, 0, 1, 1), (fw - 1, 0, -1, 1))),
                           (low_radius, ((0, fh - 1, 1, -1), (fw - 1, fh - 1, -1, -1)))):
            for cx, cy, sx, sy in corners:
                for dy in range(r):
                    for dx in range(r):
                        d = (r - dx - 0.5) ** 2 + (r - dy - 0.5) ** 2
                        if d > r * r:
                            pic.set(cx + sx * dx, cy + sy * dy, border)
                        elif d > (r - 1.2) ** 2:
                            pic.set(cx + sx * dx, cy + sy * dy, border)
        return pic

    frame = frame_picture(P.CAPTION_TOP, P.CAPTION_BOTTOM, P.BORDER_DARK)
    frame.save(os.path.join(folder, "frame.bmp"))
    if P.inactive == "picture":
        frame_picture(P.INACTIVE_TOP, P.INACTIVE_BOTTOM, P.BORDER).save(os.path.join(folder, "frameinactive.bmp"))
    mask = Picture(fw, fh, BLACK)
    if radius == 0:
        for cx, cy in ((0, 0), (1, 0), (2, 0), (0, 1), (0, 2), (1, 1)):
            mask.set(cx, cy, WHITE)
            mask.set(fw - 1 - cx, cy, WHITE)
    for r, corners in ((radius, ((0, 0, 1, 1), (fw - 1, 0, -1, 1))),
                       (low_radius, ((0, fh - 1, 1, -1), (fw - 1, fh - 1, -1, -1)))):
        for cx, cy, sx, sy in corners:
            for dy in range(r):
                for dx in range(r):
                    if (r - dx - 0.5) ** 2 + (r - dy - 0.5) ** 2 > r * r:
                        mask.set(cx + sx * dx, cy + sy * dy, WHITE)
    mask.save(os.path.join(folder, "mask.bmp"))
    controls.save(os.path.join(folder, "controls.bmp"))
    cap.save(os.path.join(folder, "captionbuttons.bmp"))

    caption = dict(skinrect=rect(26, 0, 102, top - 1), textrect=rect(0, 0, 102, top - 1),
                   **font(P.fontheight + 1, P.GLYPH, "fsbold"), activefontcolor=color(P.GLYPH),
                   shadowcolor=color(P.CAPTION_BOTTOM), activeshadowcolor=color(P.BORDER_DARK),
                   alignment="taleftjustify", stretcheffect=1)
    if P.captionglow:
        caption.update(gloweffect=1, glowinactiveeffect=0, glowsize=3, glowcolor=color(P.INACTIVE_BOTTOM),
                       glowactivecolor=color(P.ACCENT), glowoffset=0, reflectioneffect=1,
                       reflactioncolor=color(P.INACTIVE_TOP), reflactionactivecolor=color(P.CAPTION_TOP),
                       reflectionoffset=1)
    skin.obj("caption", "caption", **caption)

    # -- popup menu window and hint window pictures --
    popup = Picture(40, 40, P.FIELD)
    popup.frame(0, 0, 40, 40, P.BORDER)
    popup.fill(1, 1, 22, 38, P.FACE)
    popup.texture(1, 1, 22, 38)
    popup.save(os.path.join(folder, "popup.bmp"))
    hint = Picture(32, 24, P.HINT)
    hint.rounded_box(0, 0, 32, 24, P.BORDER_DARK, P.HINT)
    hint.save(os.path.join(folder, "hint.bmp"))

    # -- the further pictures of the features this skin shows --
    for name, picture in extra_pictures.items():
        picture.save(os.path.join(folder, name))
    formextra = []
    if P.background:
        formextra += [("bgpictureindex", picture_index["clientbg.bmp"])]
    if "mdibg.bmp" in picture_index:
        formextra += [("mdibgpictureindex", picture_index["mdibg.bmp"]),
                      ("mdibgstretcheffect", 1 if P.background == "waves" or P.workspace_fade else 0),
                      ("mdibgstretchtype", P.stretchtype)]
    layer = []
    if P.layerframe:
        layer = [("LAYERFRAME", [("pictureindex", picture_index["layer.bmp"]),
                                 ("maskpictureindex", picture_index["layermask.bmp"]),
                                 ("inactivepictureindex", picture_index["layer.bmp"]),
                                 ("inactivemaskpictureindex", picture_index["layermask.bmp"]),
                                 ("lefttoppoint", point(14, 14)), ("righttoppoint", point(34, 14)),
                                 ("leftbottompoint", point(14, 34)), ("rightbottompoint", point(34, 34)),
                                 ("clientrect", rect(10, 10, 28, 28)), ("alphablendvalue", 220),
                                 ("inactivealphablendvalue", 150), ("hittestenable", 0)])]
    inactive = ([("autorenderinginactiveimage", 0), ("inactiveeffect", "iebrightness")]
                if P.inactive == "picture" else
                [("autorenderinginactiveimage", 1), ("inactiveeffect", P.inactive)])
    corner_x = max(edge, low_radius)
    mask_top = max(3, radius)
    stretch = P.edgestretch
    head = [
        ("VERSION", [("skinname", P.name), ("skinauthor", "Tarvolin developers"), ("authoremail", ""),
                     ("authorurl", ""), ("skincomments", P.comments), ("ver", "1")]),
        ("PICTURES", [("picture", "frame.bmp"),
                      ("inactivepicture", "frameinactive.bmp" if P.inactive == "picture" else ""),
                      ("mask", "mask.bmp"), ("activepicturescount", len(picture_names))] +
                     [(str(i), n) for i, n in enumerate(picture_names)]),
        ("FORMINFO", [("lefttoppoint", point(40, top)), ("righttoppoint", point(fw - 72, top)),
                      ("leftbottompoint", point(corner_x, fh - corner_x)),
                      ("rightbottompoint", point(fw - corner_x, fh - corner_x)),
                      ("clientrect", rect(edge, top, fw - 2 * edge, fh - top - edge)),
                      ("maskrectarea", rect(edge, mask_top, fw - 2 * edge, fh - mask_top - edge)),
                      ("buttonsrect", rect(fw - 2 * edge - 3 * 21, (top - 20) // 2, 3 * 21, 21)),
                      ("captionrect", rect(26, 0, 100, top)),
                      ("buttonsoffset", 2), ("borderwidth", edge), ("formminwidth", 160),
                      ("topstretch", 0), ("leftstretch", stretch), ("rightstretch", stretch),
                      ("bottomstretch", stretch)] + inactive + formextra),
        ("POPUPWINDOW", [("windowpictureindex", 2), ("lefttoppoint", point(24, 2)), ("righttoppoint", point(38, 2)),
                         ("leftbottompoint", point(24, 38)), ("rightbottompoint", point(38, 38)),
                         ("itemsrect", rect(2, 2, 36, 36)), ("scrollmarkercolor", color(P.BORDER)),
                         ("scrollmarkeractivecolor", color(P.ACCENT)), ("topstretch", stretch),
                         ("leftstretch", stretch), ("rightstretch", stretch), ("bottomstretch", stretch),
                         ("stretcheffect", 1)]),
        ("HINTWINDOW", [("windowpictureindex", 3), ("lefttoppoint", point(4, 4)), ("righttoppoint", point(28, 4)),
                        ("leftbottompoint", point(4, 20)), ("rightbottompoint", point(28, 20)),
                        ("clientrect", rect(4, 4, 24, 16)), ("fontname", P.fontname),
                        ("fontheight", P.fontheight - 1), ("fontcolor", color(P.TEXT)), ("topstretch", 1),
                        ("leftstretch", 1), ("rightstretch", 1), ("bottomstretch", 1), ("stretcheffect", 1)]),
    ] + layer + [
        ("SKINCOLORS", [("cbtnface", color(P.FACE)), ("cbtntext", color(P.TEXT)), ("cwindow", color(P.FIELD)),
                        ("cwindowtext", color(P.TEXT)), ("chighlight", color(P.ACCENT)),
                        ("chighlighttext", color(P.SELTEXT)), ("cbtnhighlight", color(P.LIGHT)),
                        ("cbtnshadow", color(P.BORDER))]),
        ("SKINOBJECTS", [("count", len(skin.objects))] + [(str(i), e) for i, e in enumerate(skin.objects)]),
        ("SKINCONTROLS", [("count", len(skin.controls))] + [(str(i), e) for i, e in enumerate(skin.controls)]),
    ]
    with open(os.path.join(folder, P.folder + ".ini"), "w", newline="", encoding="cp1252") as f:
        f.write(skin.text(head))


class Night(Look):
    """Dark: charcoal faces, light text and a teal accent, for a darkened room."""
    FACE = (52, 56, 62)
    FACE_DARK = (40, 43, 48)
    BORDER = (92, 100, 110)
    BORDER_DARK = (20, 22, 26)
    ACCENT = (0, 168, 168)
    ACCENT_LIGHT = (60, 190, 186)
    HOVER = (64, 76, 82)
    PRESSED = (30, 88, 90)
    LIGHT = (84, 90, 98)
    FIELD = (30, 32, 36)
    SELTEXT = (255, 255, 255)
    GLYPH = (232, 236, 240)
    TEXT = (228, 232, 236)
    GREY_TEXT = (128, 134, 142)
    CAPTION_TOP = (44, 48, 54)
    CAPTION_BOTTOM = (24, 26, 30)
    INACTIVE_TOP = (70, 74, 80)
    INACTIVE_BOTTOM = (56, 60, 66)
    HINT = (40, 43, 48)
    WORKSPACE = (20, 22, 26)  # darker than the windows on it
    MARK = (150, 160, 170)
    FRAMETEXT = (228, 232, 236)
    name, folder, comments = "Night", "night", "Light text on charcoal with a teal accent."
    corner = 3
    captionbuttons = "flat"
    morphkind = "mkdefault"
    inactive = "iedarkness"
    captionglow = True


class Beacon(Look):
    """High contrast for a projector: black on white, thick dark borders, a strong blue and yellow."""
    FACE = (255, 255, 255)
    FACE_DARK = (236, 236, 236)
    BORDER = (0, 0, 0)
    BORDER_DARK = (0, 0, 0)
    ACCENT = (0, 60, 200)
    ACCENT_LIGHT = (255, 214, 0)
    HOVER = (255, 236, 120)
    PRESSED = (255, 200, 0)
    LIGHT = (255, 255, 255)
    FIELD = (255, 255, 255)
    SELTEXT = (255, 255, 255)
    GLYPH = (255, 255, 255)
    TEXT = (0, 0, 0)
    GREY_TEXT = (100, 100, 100)
    CAPTION_TOP = (0, 0, 0)
    CAPTION_BOTTOM = (0, 0, 0)
    INACTIVE_TOP = (90, 90, 90)
    INACTIVE_BOTTOM = (90, 90, 90)
    HINT = (255, 255, 200)
    WORKSPACE = (0, 40, 140)  # a deep blue behind white windows, plain on any projector
    name, folder, comments = "Beacon", "beacon", "High contrast for projectors: black on white with strong borders."
    fontname = "Tahoma"
    bevel = "flat"
    corner = 0
    caption = "flat"
    top, edge = 30, 5
    captionbuttons = "box"
    morphkind = "mkpush"
    inactive = "picture"
    edgestretch = 0
    stretchtype = "sthorz"


class Paper(Look):
    """Warm paper: cream faces with a paper grain, brown ink and serif letters."""
    FACE = (246, 238, 220)
    FACE_DARK = (232, 220, 196)
    BORDER = (170, 140, 100)
    BORDER_DARK = (120, 90, 60)
    ACCENT = (150, 70, 30)
    ACCENT_LIGHT = (214, 160, 110)
    HOVER = (250, 230, 196)
    PRESSED = (226, 200, 160)
    LIGHT = (255, 250, 238)
    FIELD = (255, 252, 242)
    SELTEXT = (255, 250, 238)
    GLYPH = (255, 246, 226)
    TEXT = (60, 40, 24)
    GREY_TEXT = (160, 140, 118)
    CAPTION_TOP = (168, 112, 70)
    CAPTION_BOTTOM = (130, 80, 44)
    INACTIVE_TOP = (200, 176, 146)
    INACTIVE_BOTTOM = (180, 156, 126)
    HINT = (255, 248, 222)
    WORKSPACE = (200, 168, 122)  # a kraft-paper desk under the cream sheets
    name, folder, comments = "Paper", "paper", "Brown ink on warm, grained paper."
    fontname = "Times New Roman"
    fontheight = 15
    corner = 2
    texture = "paper"
    morphkind = "mkleftslide"
    inactive = "iebrightness"
    edgestretch = 0
    stretchtype = "stvert"
    background = "rings"


class Slate(Look):
    """Flat, without bevels: square slate-green blocks and a lime accent."""
    FACE = (226, 234, 230)
    FACE_DARK = (200, 214, 208)
    BORDER = (112, 138, 126)
    BORDER_DARK = (60, 84, 74)
    ACCENT = (46, 120, 84)
    ACCENT_LIGHT = (150, 200, 120)
    HOVER = (206, 232, 196)
    PRESSED = (170, 206, 160)
    LIGHT = (226, 234, 230)
    FIELD = (250, 252, 250)
    SELTEXT = (255, 255, 255)
    GLYPH = (240, 248, 244)
    TEXT = (20, 40, 32)
    GREY_TEXT = (140, 156, 148)
    CAPTION_TOP = (56, 92, 78)
    CAPTION_BOTTOM = (56, 92, 78)
    INACTIVE_TOP = (140, 160, 150)
    INACTIVE_BOTTOM = (140, 160, 150)
    HINT = (240, 250, 236)
    WORKSPACE = (72, 100, 90)  # a slate board
    name, folder, comments = "Slate", "slate", "Flat slate-green blocks without bevels."
    bevel = "flat"
    corner = 0
    caption = "flat"
    top, edge = 26, 3
    captionbuttons = "flat"
    morphkind = "mkrightslide"
    inactive = "ieinvert"


class Glass(Look):
    """Glossy: shining blue bars, round caption buttons, glowing buttons and a shadow around forms."""
    FACE = (232, 240, 250)
    FACE_DARK = (200, 218, 240)
    BORDER = (90, 130, 190)
    BORDER_DARK = (40, 80, 150)
    ACCENT = (20, 110, 220)
    ACCENT_LIGHT = (120, 190, 255)
    HOVER = (200, 228, 255)
    PRESSED = (150, 190, 240)
    LIGHT = (255, 255, 255)
    FIELD = (255, 255, 255)
    SELTEXT = (255, 255, 255)
    GLYPH = (255, 255, 255)
    TEXT = (10, 30, 70)
    GREY_TEXT = (140, 156, 180)
    CAPTION_TOP = (60, 140, 230)
    CAPTION_BOTTOM = (16, 70, 170)
    INACTIVE_TOP = (150, 180, 220)
    INACTIVE_BOTTOM = (110, 140, 190)
    HINT = (236, 246, 255)
    WORKSPACE = (150, 196, 240)  # sky fading to a deeper blue
    name, folder, comments = "Glass", "glass", "Glossy blue with glowing buttons."
    workspace_fade = (70, 130, 210)
    bevel = "glossy"
    corner = 3
    caption = "glossy"
    top = 30
    frame_radius = 8
    captionbuttons = "round"
    morphkind = "mkrightgradient"
    inactive = "iegrayscale"
    glow = True
    layerframe = True
    captionglow = True
    animate = True


class Linen(Look):
    """Textured: woven sage linen with raised bevels."""
    FACE = (216, 206, 176)
    FACE_DARK = (200, 190, 158)
    BORDER = (130, 140, 106)
    BORDER_DARK = (86, 96, 66)
    ACCENT = (110, 120, 40)
    ACCENT_LIGHT = (180, 190, 110)
    HOVER = (232, 226, 190)
    PRESSED = (190, 180, 146)
    LIGHT = (238, 232, 212)
    FIELD = (252, 252, 244)
    SELTEXT = (255, 255, 240)
    GLYPH = (250, 250, 236)
    TEXT = (40, 44, 24)
    GREY_TEXT = (150, 156, 130)
    CAPTION_TOP = (132, 144, 92)
    CAPTION_BOTTOM = (100, 112, 64)
    INACTIVE_TOP = (170, 176, 150)
    INACTIVE_BOTTOM = (156, 162, 136)
    HINT = (250, 250, 230)
    WORKSPACE = (140, 148, 100)  # olive sage cloth
    FRAMETEXT = (40, 44, 24)
    name, folder, comments = "Linen", "linen", "Woven sage linen with raised edges."
    bevel = "raised"
    corner = 0
    texture = "weave"
    edge = 5
    morphkind = "mkleftgradient"
    inactive = "ienoise"
    edgestretch = 0
    background = "grid"


class Pebble(Look):
    """A rounded frame cut by its mask: soft lavender pebbles."""
    FACE = (238, 234, 246)
    FACE_DARK = (220, 212, 236)
    BORDER = (150, 136, 182)
    BORDER_DARK = (100, 84, 140)
    ACCENT = (110, 76, 170)
    ACCENT_LIGHT = (186, 164, 226)
    HOVER = (232, 222, 250)
    PRESSED = (204, 190, 232)
    LIGHT = (255, 255, 255)
    FIELD = (255, 255, 255)
    SELTEXT = (255, 255, 255)
    GLYPH = (255, 255, 255)
    TEXT = (40, 28, 64)
    GREY_TEXT = (160, 152, 176)
    CAPTION_TOP = (142, 112, 196)
    CAPTION_BOTTOM = (104, 74, 160)
    INACTIVE_TOP = (190, 180, 210)
    INACTIVE_BOTTOM = (170, 160, 192)
    HINT = (248, 244, 255)
    WORKSPACE = (176, 160, 210)  # lavender
    name, folder, comments = "Pebble", "pebble", "Soft lavender with a rounded frame."
    corner = 4
    top, edge = 30, 6
    frame_radius = 12
    captionbuttons = "round"
    morphkind = "mkgradient"
    inactive = "iesplitblur"
    stretchtype = "sthorz"


class Ember(Look):
    """Warm and dark: deep red frames, raised bevels and an orange glow."""
    FACE = (240, 230, 222)
    FACE_DARK = (222, 204, 192)
    BORDER = (150, 90, 70)
    BORDER_DARK = (100, 40, 30)
    ACCENT = (200, 80, 20)
    ACCENT_LIGHT = (250, 160, 90)
    HOVER = (252, 222, 196)
    PRESSED = (236, 180, 140)
    LIGHT = (255, 246, 238)
    FIELD = (255, 252, 248)
    SELTEXT = (255, 255, 255)
    GLYPH = (255, 236, 210)
    TEXT = (50, 20, 10)
    GREY_TEXT = (166, 140, 128)
    CAPTION_TOP = (150, 40, 30)
    CAPTION_BOTTOM = (90, 16, 12)
    INACTIVE_TOP = (170, 130, 120)
    INACTIVE_BOTTOM = (150, 110, 100)
    HINT = (255, 240, 224)
    WORKSPACE = (110, 36, 26)  # the deep red of the frames, dimmed
    name, folder, comments = "Ember", "ember", "Deep red frames with an orange glow."
    bevel = "raised"
    corner = 2
    top, edge = 28, 5
    morphkind = "mkpush"
    inactive = "picture"
    captionglow = True
    stretchtype = "stvert"


class Meadow(Look):
    """Fresh greens and sky blue, with moving hover frames and a patterned background."""
    FACE = (222, 242, 206)
    FACE_DARK = (200, 228, 184)
    BORDER = (110, 170, 100)
    BORDER_DARK = (60, 120, 60)
    ACCENT = (30, 130, 190)
    ACCENT_LIGHT = (130, 200, 240)
    HOVER = (206, 236, 250)
    PRESSED = (170, 216, 240)
    LIGHT = (255, 255, 255)
    FIELD = (242, 255, 222)
    SELTEXT = (255, 255, 255)
    GLYPH = (255, 255, 255)
    TEXT = (20, 50, 30)
    GREY_TEXT = (140, 164, 140)
    CAPTION_TOP = (90, 180, 90)
    CAPTION_BOTTOM = (40, 130, 60)
    INACTIVE_TOP = (170, 200, 170)
    INACTIVE_BOTTOM = (150, 180, 150)
    HINT = (244, 255, 240)
    WORKSPACE = (80, 168, 70)  # grass
    name, folder, comments = "Meadow", "meadow", "Fresh greens and sky blue."
    texture = "dots"
    corner = 3
    top = 28
    frame_radius = 5
    captionbuttons = "box"
    morphkind = "mkleftgradient"
    inactive = "picture"
    background = "waves"
    animate = True


LOOKS = [Look, Night, Beacon, Paper, Slate, Glass, Linen, Pebble, Ember, Meadow]


def main(target):
    os.makedirs(target, exist_ok=True)
    for look in LOOKS:
        folder = os.path.join(target, look.folder)
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        build(folder, look)
    with open(os.path.join(target, "skins.list"), "w", newline="\n") as f:
        f.write("".join(look.folder + "\n" for look in LOOKS))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join("resources", "skins"))
