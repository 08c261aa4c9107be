#!/usr/bin/env python3
"""Draws the "Calm" skin: its pictures (24-bit BMP files) and its INI text.

Every rectangle of the text is computed from the same layout that draws the pictures, so the
two cannot drift apart. Run it again after a change and commit its output:

    tools/skinart/make_calm_skin.py resources/skins/calm
"""
import os
import struct
import sys

# Palette (red, green, blue): a quiet grey-blue look with one accent colour.
FACE = (236, 239, 243)
FACE_DARK = (214, 220, 228)
BORDER = (140, 155, 175)
BORDER_DARK = (98, 112, 132)
ACCENT = (70, 110, 160)
ACCENT_LIGHT = (150, 182, 220)
HOVER = (222, 232, 245)
PRESSED = (196, 210, 228)
WHITE = (255, 255, 255)
TEXT = (30, 40, 55)
GREY_TEXT = (150, 156, 165)
CAPTION_TOP = (92, 130, 176)
CAPTION_BOTTOM = (62, 98, 142)
INACTIVE_TOP = (150, 164, 184)
INACTIVE_BOTTOM = (128, 142, 162)
BLACK = (0, 0, 0)


def color(rgb):
    """The platform colour value 0x00BBGGRR as the skin text writes it."""
    r, g, b = rgb
    return str(b << 16 | g << 8 | r)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Picture:
    def __init__(self, width, height, fill=FACE):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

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

    def rounded_box(self, x, y, w, h, border, inside, top=None):
        """A box with a one-pixel border and cut corners; `top` gives a soft gradient."""
        if top:
            self.vgradient(x + 1, y + 1, w - 2, h - 2, top, inside)
        else:
            self.fill(x + 1, y + 1, w - 2, h - 2, inside)
        self.frame(x, y, w, h, border)
        for cx, cy in ((x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)):
            self.set(cx, cy, mix(border, inside, 0.5))

    def save(self, path):
        stride = (self.width * 3 + 3) & ~3
        rows = []
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for r, g, b in self.px[y]:
                row += bytes((b, g, r))
            row += bytes(stride - len(row))
            rows.append(bytes(row))
        data = b"".join(rows)
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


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

def arrow(pic, cx, cy, direction, rgb):
    """A small filled triangle pointing up, down, left or right around (cx, cy)."""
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
        pic.fill(x + 4, y + 7, 7, 6, CAPTION_BOTTOM if rgb == WHITE else FACE)
        pic.frame(x + 4, y + 7, 7, 6, rgb)
        pic.fill(x + 4, y + 8, 7, 1, rgb)
    elif kind == "min":
        pic.fill(x + 5, y + 11, 8, 2, rgb)
    elif kind == "sysmenu":
        pic.rounded_box(x + 4, y + 4, 10, 10, rgb, ACCENT_LIGHT)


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


def font(height=14, fcolor=TEXT, style=""):
    return dict(fontname="Arial", fontheight=height, fontstyle=style, fontcolor=color(fcolor))


def frame_keys(w, h, edge, stretch=True):
    """Corner points and client rectangle of a look whose border is `edge` pixels wide."""
    keys = dict(lefttoppoint=point(edge, edge), righttoppoint=point(w - edge, edge),
                leftbottompoint=point(edge, h - edge), rightbottompoint=point(w - edge, h - edge),
                clientrect=rect(edge, edge, w - 2 * edge, h - 2 * edge))
    if stretch:
        keys.update(leftstretch=1, topstretch=1, rightstretch=1, bottomstretch=1, stretcheffect=1, stretchtype="stfull")
    return keys


def build(folder):
    skin = Skin()
    ctl = Picture(256, 1000)
    pack = Packer(256)

    # -- push buttons: normal, hover, pressed, disabled, focused looks of 64 x 23 --
    bw, bh = 64, 23
    looks = {}
    for state, (border, inside, top) in {
        "normal": (BORDER, FACE_DARK, WHITE),
        "active": (ACCENT, HOVER, WHITE),
        "down": (BORDER_DARK, PRESSED, PRESSED),
        "disabled": (mix(BORDER, FACE, 0.5), FACE, FACE),
        "focused": (ACCENT, FACE_DARK, WHITE),
    }.items():
        x, y = pack.take(bw, bh)
        ctl.rounded_box(x, y, bw, bh, border, inside, top)
        looks[state] = rect(x, y, bw, bh)
    button_keys = dict(pictureindex=0, skinrect=looks["normal"], activeskinrect=looks["active"],
                       downskinrect=looks["down"], disabledskinrect=looks["disabled"],
                       focusedskinrect=looks["focused"], **frame_keys(bw, bh, 3), **font(),
                       activefontcolor=color(TEXT), downfontcolor=color(TEXT),
                       disabledfontcolor=color(GREY_TEXT), morphing=1, morphkind="mkgradient", showfocus=1)
    for name in ("button", "resizebutton", "toolbutton", "resizetoolbutton", "bigtoolbutton",
                 "menuitembutton", "officequickbutton", "editbutton", "combobutton"):
        skin.control(name, "button", **button_keys)

    # -- menu button: the button looks plus a separate arrow part --
    tx, ty = pack.take(14, bh)
    ctl.rounded_box(tx, ty, 14, bh, BORDER, FACE_DARK, WHITE)
    arrow(ctl, tx + 7, ty + 10, "down", TEXT)
    skin.control("toolmenubutton", "menubutton", **button_keys, trackbuttonrect=rect(tx, ty, 14, bh))

    # -- panels and bars --
    pw, ph = 48, 48
    x, y = pack.take(pw, ph)
    ctl.rounded_box(x, y, pw, ph, BORDER, FACE)
    panel = dict(pictureindex=0, skinrect=rect(x, y, pw, ph), **frame_keys(pw, ph, 2),
                 captionrect=rect(4, 2, pw - 8, 16), alignment="taleftjustify", **font())
    skin.control("panel", "panel", **panel)
    x, y = pack.take(pw, 26)
    ctl.vgradient(x, y, pw, 26, WHITE, FACE_DARK)
    ctl.fill(x, y + 25, pw, 1, BORDER)
    bar = dict(pictureindex=0, skinrect=rect(x, y, pw, 26), **frame_keys(pw, 26, 2), **font())
    skin.control("toolpanel", "panel", **bar)
    skin.control("resizetoolpanel", "panel", **bar)
    x, y = pack.take(pw, 21)
    ctl.vgradient(x, y, pw, 21, FACE_DARK, FACE)
    ctl.fill(x, y, pw, 1, BORDER)
    skin.control("statusbar", "panel", pictureindex=0, skinrect=rect(x, y, pw, 21), **frame_keys(pw, 21, 2),
                 **font(12))

    # -- labels --
    x, y = pack.take(pw, 20)
    ctl.vgradient(x, y, pw, 20, HOVER, FACE_DARK)
    ctl.fill(x, y + 19, pw, 1, BORDER)
    label = dict(pictureindex=0, skinrect=rect(x, y, pw, 20), **frame_keys(pw, 20, 2), **font(14, ACCENT, "fsbold"))
    skin.control("menuheader", "label", **label)
    skin.control("label", "label", **dict(label, fontstyle="", fontcolor=color(TEXT)))
    skin.control("stdlabel", "stdlabel", **font(), activefontcolor=color(ACCENT))

    # -- check and radio boxes: a 64 x 17 field with 13 x 13 marks --
    images = {}
    for kind in ("check", "radio"):
        for state, (border, inside) in {"": (BORDER_DARK, WHITE), "active": (ACCENT, HOVER),
                                        "unenabled": (mix(BORDER, FACE, 0.5), FACE)}.items():
            for ticked in (True, False):
                x, y = pack.take(13, 13)
                if kind == "check":
                    ctl.rounded_box(x, y, 13, 13, border, inside)
                    if ticked:
                        for i, (dx, dy) in enumerate(((3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4))):
                            ctl.fill(x + dx, y + dy, 1, 2, ACCENT if state != "unenabled" else GREY_TEXT)
                else:
                    for yy in range(13):
                        for xx in range(13):
                            d = (xx - 6) ** 2 + (yy - 6) ** 2
                            if d <= 36:
                                ctl.set(x + xx, y + yy, border if d > 25 else inside)
                    if ticked:
                        ctl.fill(x + 4, y + 4, 5, 5, ACCENT if state != "unenabled" else GREY_TEXT)
                images[(kind, state, ticked)] = rect(x, y, 13, 13)
        x, y = pack.take(13, 13)
        ctl.rounded_box(x, y, 13, 13, BORDER_DARK, FACE_DARK)
        ctl.fill(x + 3, y + 6, 7, 2, GREY_TEXT)
        images[(kind, "grayed")] = rect(x, y, 13, 13)
    fx, fy = pack.take(64, 17)
    ctl.fill(fx, fy, 64, 17, FACE)
    ax, ay = pack.take(64, 17)
    ctl.fill(ax, ay, 64, 17, HOVER)
    for name, kind in (("checkbox", "check"), ("radiobox", "radio")):
        skin.control(name, "checkradio", pictureindex=0, skinrect=rect(fx, fy, 64, 17),
                     activeskinrect=rect(ax, ay, 64, 17), **frame_keys(64, 17, 1), **font(),
                     activefontcolor=color(ACCENT), unenabledfontcolor=color(GREY_TEXT),
                     checkimagearea=rect(1, 2, 13, 13), textarea=rect(18, 0, 46, 17),
                     checkimagerect=images[(kind, "", True)], uncheckimagerect=images[(kind, "", False)],
                     activecheckimagerect=images[(kind, "active", True)],
                     activeuncheckimagerect=images[(kind, "active", False)],
                     unenabledcheckimagerect=images[(kind, "unenabled", True)],
                     unenableduncheckimagerect=images[(kind, "unenabled", False)],
                     grayedcheckimagerect=images[(kind, "grayed")],
                     activegrayedcheckimagerect=images[(kind, "grayed")], framefontcolor=color(ACCENT))

    # -- edits, memo and spin edit: white fields with a thin border --
    ew, eh = 64, 21
    x, y = pack.take(ew, eh)
    ctl.rounded_box(x, y, ew, eh, BORDER, WHITE)
    edit_normal = rect(x, y, ew, eh)
    x, y = pack.take(ew, eh)
    ctl.rounded_box(x, y, ew, eh, ACCENT, WHITE)
    edit_active = rect(x, y, ew, eh)
    small = {}
    for state, (border, inside) in {"normal": (BORDER, FACE_DARK), "active": (ACCENT, HOVER),
                                    "down": (BORDER_DARK, PRESSED), "disabled": (mix(BORDER, FACE, 0.5), FACE)}.items():
        x, y = pack.take(17, 17)
        ctl.rounded_box(x, y, 17, 17, border, inside)
        for dot in (4, 8, 12):
            ctl.fill(x + dot - 1, y + 11, 2, 2, TEXT)
        small[state] = rect(x, y, 17, 17)
    edit = dict(pictureindex=0, skinrect=edit_normal, activeskinrect=edit_active, **frame_keys(ew, eh, 2),
                **font(), activefontcolor=color(TEXT), disabledfontcolor=color(GREY_TEXT))
    skin.control("edit", "edit", **edit)
    skin.control("buttonedit", "edit", **edit, buttonrect=small["normal"], activebuttonrect=small["active"],
                 downbuttonrect=small["down"], unenabledbuttonrect=small["disabled"])
    skin.control("memo", "memo", **edit, bgcolor=color(WHITE), activebgcolor=color(WHITE))

    def arrow_buttons(w, h, direction):
        out = {}
        for state, (border, inside) in {"normal": (BORDER, FACE_DARK), "active": (ACCENT, HOVER),
                                        "down": (BORDER_DARK, PRESSED)}.items():
            x, y = pack.take(w, h)
            ctl.rounded_box(x, y, w, h, border, inside)
            arrow(ctl, x + w // 2, y + h // 2 - 1, direction, TEXT)
            out[state] = rect(x, y, w, h)
        return out

    up, down = arrow_buttons(15, 10, "up"), arrow_buttons(15, 10, "down")
    updown_keys = dict(upbuttonrect=up["normal"], activeupbuttonrect=up["active"], downupbuttonrect=up["down"],
                       downbuttonrect=down["normal"], activedownbuttonrect=down["active"],
                       downdownbuttonrect=down["down"])
    skin.control("spinedit", "spinedit", pictureindex=0, skinrect=edit_normal, activeskinrect=edit_active,
                 **frame_keys(ew, eh, 2), **font(), activefontcolor=color(TEXT),
                 disabledfontcolor=color(GREY_TEXT), **updown_keys)
    skin.control("vupdown", "updown", pictureindex=0, **updown_keys)
    left, right = arrow_buttons(10, 15, "left"), arrow_buttons(10, 15, "right")
    skin.control("hupdown", "updown", pictureindex=0, upbuttonrect=right["normal"],
                 activeupbuttonrect=right["active"], downupbuttonrect=right["down"],
                 downbuttonrect=left["normal"], activedownbuttonrect=left["active"],
                 downdownbuttonrect=left["down"])

    # -- scroll bars: 16 pixels thick --
    s = 16
    for name, horizontal in (("hscrollbar", True), ("vscrollbar", False), ("bothhscrollbar", True)):
        length = 64
        w, h = (length, s) if horizontal else (s, length)
        x, y = pack.take(w, h)
        ctl.fill(x, y, w, h, FACE_DARK)
        ctl.frame(x, y, w, h, mix(BORDER, FACE, 0.4))
        bar_rect = rect(x, y, w, h)
        first = arrow_buttons(s, s, "left" if horizontal else "up")
        second = arrow_buttons(s, s, "right" if horizontal else "down")
        thumb = {}
        tw, th = (24, s) if horizontal else (s, 24)
        for state, (border, inside) in {"normal": (BORDER, FACE), "active": (ACCENT, HOVER),
                                        "down": (BORDER_DARK, PRESSED)}.items():
            x, y = pack.take(tw, th)
            ctl.rounded_box(x, y, tw, th, border, inside, WHITE)
            thumb[state] = rect(x, y, tw, th)
        track = rect(s, 0, length - 2 * s, s) if horizontal else rect(0, s, s, length - 2 * s)
        skin.control(name, "scrollbar", pictureindex=0, skinrect=bar_rect, **frame_keys(w, h, 1),
                     trackarea=track, upbuttonrect=first["normal"], activeupbuttonrect=first["active"],
                     downupbuttonrect=first["down"], downbuttonrect=second["normal"],
                     activedownbuttonrect=second["active"], downdownbuttonrect=second["down"],
                     thumbrect=thumb["normal"], activethumbrect=thumb["active"], downthumbrect=thumb["down"],
                     thumboffset1=4, thumboffset2=4, thumbstretcheffect=1, thumbminsize=12, thumbminpagesize=8)

    # -- list and combo boxes: a white field, items of 18 pixels --
    lw, lh = 64, 48
    x, y = pack.take(lw, lh)
    ctl.rounded_box(x, y, lw, lh, BORDER, WHITE)
    list_rect = rect(x, y, lw, lh)
    items = {}
    for state, (top, bottom) in {"normal": (WHITE, WHITE), "active": (HOVER, HOVER),
                                 "focus": (ACCENT_LIGHT, ACCENT)}.items():
        x, y = pack.take(48, 18)
        ctl.vgradient(x, y, 48, 18, top, bottom)
        items[state] = rect(x, y, 48, 18)
    item_keys = dict(itemrect=items["normal"], activeitemrect=items["active"], focusitemrect=items["focus"],
                     itemleftoffset=2, itemrightoffset=2, itemtextrect=rect(3, 0, 42, 18), **font(),
                     activefontcolor=color(TEXT), focusfontcolor=color(WHITE), showfocus=0)
    skin.control("listbox", "listbox", pictureindex=0, skinrect=list_rect, **frame_keys(lw, lh, 2), **item_keys,
                 captionfontname="Arial", captionfontheight=14, captionfontcolor=color(TEXT))
    x, y = pack.take(lw, eh)
    ctl.rounded_box(x, y, lw, eh, BORDER, WHITE)
    combo_rect = rect(x, y, lw, eh)
    x, y = pack.take(lw, eh)
    ctl.rounded_box(x, y, lw, eh, ACCENT, WHITE)
    combo_active = rect(x, y, lw, eh)
    drop = {}
    for state, (border, inside) in {"normal": (BORDER, FACE_DARK), "active": (ACCENT, HOVER),
                                    "down": (BORDER_DARK, PRESSED), "disabled": (mix(BORDER, FACE, 0.5), FACE)}.items():
        x, y = pack.take(17, 19)
        ctl.rounded_box(x, y, 17, 19, border, inside)
        arrow(ctl, x + 8, y + 8, "down", TEXT if state != "disabled" else GREY_TEXT)
        drop[state] = rect(x, y, 17, 19)
    skin.control("combobox", "combobox", pictureindex=0, skinrect=combo_rect, activeskinrect=combo_active,
                 **frame_keys(lw, eh, 2), **item_keys, buttonrect=drop["normal"], activebuttonrect=drop["active"],
                 downbuttonrect=drop["down"], unenabledbuttonrect=drop["disabled"], listboxname="listbox")

    # -- tree view, list view, rich edit, bevel --
    for name in ("treeview", "listview", "richedit"):
        skin.control(name, name, pictureindex=0, skinrect=list_rect, **font(), bgcolor=color(WHITE))
    skin.control("bevel", "bevel", lightcolor=color(WHITE), darkcolor=color(BORDER))

    # -- slider --
    x, y = pack.take(48, 6)
    ctl.rounded_box(x, y, 48, 6, BORDER, FACE_DARK)
    hruler = rect(x, y, 48, 6)
    x, y = pack.take(11, 19)
    ctl.rounded_box(x, y, 11, 19, ACCENT, HOVER, WHITE)
    hthumb = rect(x, y, 11, 19)
    x, y = pack.take(6, 48)
    ctl.rounded_box(x, y, 6, 48, BORDER, FACE_DARK)
    vruler = rect(x, y, 6, 48)
    x, y = pack.take(19, 11)
    ctl.rounded_box(x, y, 19, 11, ACCENT, HOVER, WHITE)
    vthumb = rect(x, y, 19, 11)
    skin.control("slider", "slider", pictureindex=0, hrulerrect=hruler, hthumbrect=hthumb, vrulerrect=vruler,
                 vthumbrect=vthumb, edgesize=3, bgcolor=color(FACE), pointscolor=color(BORDER_DARK))

    # -- gauge --
    x, y = pack.take(64, 16)
    ctl.rounded_box(x, y, 64, 16, BORDER, WHITE)
    gauge = rect(x, y, 64, 16)
    x, y = pack.take(16, 12)
    ctl.vgradient(x, y, 16, 12, ACCENT_LIGHT, ACCENT)
    skin.control("gauge", "gauge", pictureindex=0, skinrect=gauge, **frame_keys(64, 16, 2),
                 progressarea=rect(2, 2, 60, 12), progressrect=rect(x, y, 16, 12), progressstretch=1, **font(12))

    # -- tabs --
    tabs = {}
    for state, (border, inside) in {"normal": (BORDER, FACE_DARK), "active": (BORDER, FACE),
                                    "focus": (ACCENT, FACE), "mousein": (ACCENT, HOVER)}.items():
        x, y = pack.take(40, 22)
        ctl.rounded_box(x, y, 40, 23, border, inside, WHITE)
        ctl.fill(x, y + 22, 40, 1, border if state == "normal" else inside)
        tabs[state] = rect(x, y, 40, 22)
    x, y = pack.take(48, 48)
    ctl.rounded_box(x, y, 48, 48, BORDER, FACE)
    skin.control("tab", "tab", pictureindex=0, skinrect=rect(x, y, 48, 48), tabrect=tabs["normal"],
                 activetabrect=tabs["active"], focustabrect=tabs["focus"], mouseintabrect=tabs["mousein"],
                 clientrect=rect(2, 2, 44, 44), lefttoppoint=point(2, 2), righttoppoint=point(46, 2),
                 leftbottompoint=point(2, 46), rightbottompoint=point(46, 46), tableftoffset=4,
                 tabrightoffset=4, **font(), activefontcolor=color(TEXT), focusfontcolor=color(ACCENT),
                 mouseinfontcolor=color(ACCENT), updown="hupdown", leftstretch=1, topstretch=1,
                 rightstretch=1, bottomstretch=1, stretcheffect=1)

    # -- main menu bar and its items --
    x, y = pack.take(64, 24)
    ctl.vgradient(x, y, 64, 24, WHITE, FACE)
    ctl.fill(x, y + 23, 64, 1, FACE_DARK)
    skin.control("mainmenubar", "mainmenubar", pictureindex=0, skinrect=rect(x, y, 64, 24),
                 itemsrect=rect(2, 1, 60, 22), menubaritem="mainmenubaritem", closebutton="mdiclosebutton",
                 maxbutton="mdimaxbutton", minbutton="mdiminbutton", sysmenubutton="mdisysmenubutton",
                 trackmarkcolor=color(BORDER), trackmarkactivecolor=color(ACCENT), stretcheffect=1)
    bar_items = {}
    for state, (border, inside, top) in {"normal": (WHITE, FACE, WHITE), "active": (ACCENT_LIGHT, HOVER, WHITE),
                                         "down": (ACCENT, PRESSED, PRESSED)}.items():
        x, y = pack.take(32, 20)
        ctl.rounded_box(x, y, 32, 20, border, inside, top)
        bar_items[state] = rect(x, y, 32, 20)
    skin.obj("mainmenubaritem", "mainmenubaritem", skinrectinapicture=1, activepictureindex=0,
             skinrect=bar_items["normal"], activeskinrect=bar_items["active"], downrect=bar_items["down"],
             **font(), activefontcolor=color(TEXT), downfontcolor=color(TEXT), unenabledfontColor=color(GREY_TEXT),
             textrect=rect(4, 0, 24, 20), itemleftoffset=3, itemrightoffset=3, stretcheffect=1)
    menu_items = {}
    for state, (top, bottom) in {"normal": (WHITE, WHITE), "active": (ACCENT_LIGHT, ACCENT)}.items():
        x, y = pack.take(64, 20)
        ctl.vgradient(x, y, 64, 20, top, bottom)
        menu_items[state] = rect(x, y, 64, 20)
    x, y = pack.take(64, 5)
    ctl.fill(x, y, 64, 5, WHITE)
    ctl.fill(x + 2, y + 2, 60, 1, FACE_DARK)
    divider = rect(x, y, 64, 5)
    marks = {}
    for name, painter in (("check", "check"), ("radio", "radio"), ("arrow", "arrow")):
        for state, rgb in (("", TEXT), ("active", WHITE)):
            x, y = pack.take(12, 12)
            ctl.fill(x, y, 12, 12, WHITE if state == "" else ACCENT)
            if painter == "check":
                for dx, dy in ((2, 6), (3, 7), (4, 8), (5, 7), (6, 6), (7, 5), (8, 4), (9, 3)):
                    ctl.fill(x + dx, y + dy - 1, 1, 2, rgb)
            elif painter == "radio":
                ctl.fill(x + 4, y + 3, 4, 6, rgb)
                ctl.fill(x + 3, y + 4, 6, 4, rgb)
            else:
                arrow(ctl, x + 5, y + 6, "right", rgb)
            marks[(name, state)] = rect(x, y, 12, 12)
    skin.obj("menuitem", "menuitem", skinrectinapicture=1, activepictureindex=0, skinrect=menu_items["normal"],
             activeskinrect=menu_items["active"], dividerrect=divider, dividerleftoffset=2, dividerrightoffset=2,
             itemleftoffset=2, itemrightoffset=2, **font(), unenabledfontcolor=color(GREY_TEXT),
             activefontcolor=color(WHITE), textrect=rect(24, 0, 36, 20), imagerect=rect(2, 2, 16, 16),
             stretcheffect=1, dividerstretcheffect=1, checkimagerect=marks[("check", "")],
             activecheckimagerect=marks[("check", "active")], radioimagerect=marks[("radio", "")],
             activeradioimagerect=marks[("radio", "active")], arrowimagerect=marks[("arrow", "")],
             activearrowimagerect=marks[("arrow", "active")])
    # -- step buttons drawn inside their controls' looks: the spin edit's field holds its two
    # buttons (control coordinates, in the right edge so they follow the width), the up-downs
    # hold theirs; the hot and pressed looks lie beside them --
    def step_button(x, y, w, h, direction, border, inside):
        ctl.rounded_box(x, y, w, h, border, inside)
        arrow(ctl, x + w // 2, y + h // 2 - 1, direction, TEXT)

    sw, sh, bx, bw_, bh_ = 64, 21, 47, 15, 8
    spin_looks = {}
    for state, border in (("normal", BORDER), ("active", ACCENT)):
        x, y = pack.take(sw, sh)
        ctl.rounded_box(x, y, sw, sh, border, WHITE)
        step_button(x + bx, y + 2, bw_, bh_, "up", BORDER, FACE_DARK)
        step_button(x + bx, y + 2 + bh_, bw_, bh_, "down", BORDER, FACE_DARK)
        spin_looks[state] = rect(x, y, sw, sh)
    steps = {}
    for direction, w, h in (("up", 15, 8), ("down", 15, 8), ("left", 10, 15), ("right", 10, 15)):
        for state, (border, inside) in {"active": (ACCENT, HOVER), "down": (BORDER_DARK, PRESSED)}.items():
            x, y = pack.take(w, h)
            step_button(x, y, w, h, direction, border, inside)
            steps[direction, state] = rect(x, y, w, h)
    skin.patch("spinedit", pictureindex=0, skinrect=spin_looks["normal"], activeskinrect=spin_looks["active"],
               lefttoppoint=point(2, 2), righttoppoint=point(bx - 1, 2), leftbottompoint=point(2, sh - 2),
               rightbottompoint=point(bx - 1, sh - 2), clientrect=rect(2, 2, bx - 3, sh - 4), leftstretch=1,
               topstretch=1, rightstretch=1, bottomstretch=1, stretcheffect=1, stretchtype="stfull", **font(),
               activefontcolor=color(TEXT), disabledfontcolor=color(GREY_TEXT),
               upbuttonrect=rect(bx, 2, bw_, bh_), activeupbuttonrect=steps["up", "active"],
               downupbuttonrect=steps["up", "down"], downbuttonrect=rect(bx, 2 + bh_, bw_, bh_),
               activedownbuttonrect=steps["down", "active"], downdownbuttonrect=steps["down", "down"])
    x, y = pack.take(15, 16)
    step_button(x, y, 15, 8, "up", BORDER, FACE_DARK)
    step_button(x, y + 8, 15, 8, "down", BORDER, FACE_DARK)
    skin.patch("vupdown", pictureindex=0, skinrect=rect(x, y, 15, 16), upbuttonrect=rect(0, 0, 15, 8),
               activeupbuttonrect=steps["up", "active"], downupbuttonrect=steps["up", "down"],
               downbuttonrect=rect(0, 8, 15, 8), activedownbuttonrect=steps["down", "active"],
               downdownbuttonrect=steps["down", "down"])
    x, y = pack.take(20, 15)
    step_button(x, y, 10, 15, "left", BORDER, FACE_DARK)
    step_button(x + 10, y, 10, 15, "right", BORDER, FACE_DARK)
    skin.patch("hupdown", pictureindex=0, skinrect=rect(x, y, 20, 15), upbuttonrect=rect(10, 0, 10, 15),
               activeupbuttonrect=steps["right", "active"], downupbuttonrect=steps["right", "down"],
               downbuttonrect=rect(0, 0, 10, 15), activedownbuttonrect=steps["left", "active"],
               downdownbuttonrect=steps["left", "down"])

    # -- the button edit: its normal button inside the look (control coordinates) --
    ebx = sw - 2 - 17
    x, y = pack.take(sw, sh)
    ctl.rounded_box(x, y, sw, sh, BORDER, WHITE)
    ctl.rounded_box(x + ebx, y + 2, 17, 17, BORDER, FACE_DARK)
    for dot in (4, 8, 12):
        ctl.fill(x + ebx + dot - 1, y + 2 + 11, 2, 2, TEXT)
    buttonedit = dict(edit, skinrect=rect(x, y, sw, sh), activeskinrect=rect(x, y, sw, sh))
    buttonedit.update(righttoppoint=point(ebx - 1, 2), rightbottompoint=point(ebx - 1, sh - 2),
                      clientrect=rect(2, 2, ebx - 3, sh - 4))
    skin.patch("buttonedit", **buttonedit, buttonrect=rect(ebx, 2, 17, 17), activebuttonrect=small["active"],
               downbuttonrect=small["down"], unenabledbuttonrect=small["disabled"])

    # -- slider thumbs: the normal and the pressed state side by side --
    x, y = pack.take(22, 19)
    ctl.rounded_box(x, y, 11, 19, ACCENT, HOVER, WHITE)
    ctl.rounded_box(x + 11, y, 11, 19, BORDER_DARK, PRESSED)
    hthumb2 = rect(x, y, 22, 19)
    x, y = pack.take(38, 11)
    ctl.rounded_box(x, y, 19, 11, ACCENT, HOVER, WHITE)
    ctl.rounded_box(x + 19, y, 19, 11, BORDER_DARK, PRESSED)
    vthumb2 = rect(x, y, 38, 11)
    skin.patch("slider", pictureindex=0, hrulerrect=hruler, hthumbrect=hthumb2, vrulerrect=vruler,
               vthumbrect=vthumb2, edgesize=3, bgcolor=color(FACE), pointscolor=color(BORDER_DARK))

    ctl_height = pack.height() + 1
    controls = Picture(256, ctl_height)
    controls.px = ctl.px[:ctl_height]

    # -- caption buttons: 19 x 19, normal, hover, pressed and inactive looks per kind --
    cap = Picture(4 * 21, 6 * 21, CAPTION_BOTTOM)
    kinds = ("close", "max", "restore", "min", "sysmenu", "small")
    cap_rects = {}
    for row, kind in enumerate(kinds):
        for col, (border, inside, glyph) in enumerate(((CAPTION_TOP, CAPTION_BOTTOM, WHITE),
                                                      (WHITE, ACCENT_LIGHT, WHITE),
                                                      (WHITE, ACCENT, WHITE),
                                                      (INACTIVE_TOP, INACTIVE_BOTTOM, FACE))):
            x, y = col * 21, row * 21
            cap.fill(x, y, 21, 21, CAPTION_BOTTOM if col < 3 else INACTIVE_BOTTOM)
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
    fw, fh, top, edge = 200, 120, 28, 4
    def frame_picture(c_top, c_bottom, border):
        pic = Picture(fw, fh, FACE)
        pic.vgradient(0, 0, fw, top, c_top, c_bottom)
        pic.fill(0, top, edge, fh - top, c_bottom)
        pic.fill(fw - edge, top, edge, fh - top, c_bottom)
        pic.fill(0, fh - edge, fw, edge, c_bottom)
        pic.frame(0, 0, fw, fh, border)
        pic.frame(edge - 1, top - 1, fw - 2 * edge + 2, fh - top - edge + 2, border)
        pic.fill(1, 1, fw - 2, 1, mix(c_top, WHITE, 0.35))
        return pic

    frame_picture(CAPTION_TOP, CAPTION_BOTTOM, BORDER_DARK).save(os.path.join(folder, "frame.bmp"))
    frame_picture(INACTIVE_TOP, INACTIVE_BOTTOM, BORDER).save(os.path.join(folder, "frameinactive.bmp"))
    mask = Picture(fw, fh, BLACK)
    for cx, cy in ((0, 0), (1, 0), (2, 0), (0, 1), (0, 2), (1, 1)):
        mask.set(cx, cy, WHITE)
        mask.set(fw - 1 - cx, cy, WHITE)
    mask.save(os.path.join(folder, "mask.bmp"))
    controls.save(os.path.join(folder, "controls.bmp"))
    cap.save(os.path.join(folder, "captionbuttons.bmp"))

    skin.obj("caption", "caption", skinrect=rect(26, 0, 102, top - 1), textrect=rect(0, 0, 102, top - 1),
             **font(15, WHITE, "fsbold"), activefontcolor=color(WHITE), shadowcolor=color(CAPTION_BOTTOM),
             activeshadowcolor=color(BORDER_DARK), alignment="taleftjustify", stretcheffect=1)

    # -- popup menu window and hint window pictures --
    popup = Picture(40, 40, WHITE)
    popup.frame(0, 0, 40, 40, BORDER)
    popup.fill(1, 1, 22, 38, FACE)
    popup.save(os.path.join(folder, "popup.bmp"))
    hint = Picture(32, 24, (255, 252, 232))
    hint.rounded_box(0, 0, 32, 24, BORDER_DARK, (255, 252, 232))
    hint.save(os.path.join(folder, "hint.bmp"))

    head = [
        ("VERSION", [("skinname", "Calm"), ("skinauthor", "Tarvolin developers"), ("authoremail", ""),
                     ("authorurl", ""), ("skincomments", "A quiet grey-blue look."), ("ver", "1")]),
        ("PICTURES", [("picture", "frame.bmp"), ("inactivepicture", "frameinactive.bmp"), ("mask", "mask.bmp"),
                      ("activepicturescount", 4), ("0", "controls.bmp"), ("1", "captionbuttons.bmp"),
                      ("2", "popup.bmp"), ("3", "hint.bmp")]),
        ("FORMINFO", [("lefttoppoint", point(40, top)), ("righttoppoint", point(fw - 72, top)),
                      ("leftbottompoint", point(edge, fh - edge)), ("rightbottompoint", point(fw - edge, fh - edge)),
                      ("clientrect", rect(edge, top, fw - 2 * edge, fh - top - edge)),
                      ("maskrectarea", rect(edge, 3, fw - 2 * edge, fh - 3 - edge)),
                      ("buttonsrect", rect(fw - 2 * edge - 3 * 21, 4, 3 * 21, 21)), ("captionrect", rect(26, 0, 100, top)),
                      ("buttonsoffset", 2), ("borderwidth", edge), ("formminwidth", 160),
                      ("topstretch", 0), ("leftstretch", 1), ("rightstretch", 1), ("bottomstretch", 1),
                      ("autorenderinginactiveimage", 0), ("inactiveeffect", "iebrightness")]),
        ("POPUPWINDOW", [("windowpictureindex", 2), ("lefttoppoint", point(24, 2)), ("righttoppoint", point(38, 2)),
                         ("leftbottompoint", point(24, 38)), ("rightbottompoint", point(38, 38)),
                         ("itemsrect", rect(2, 2, 36, 36)), ("scrollmarkercolor", color(BORDER)),
                         ("scrollmarkeractivecolor", color(ACCENT)), ("topstretch", 1), ("leftstretch", 1),
                         ("rightstretch", 1), ("bottomstretch", 1), ("stretcheffect", 1)]),
        ("HINTWINDOW", [("windowpictureindex", 3), ("lefttoppoint", point(4, 4)), ("righttoppoint", point(28, 4)),
                        ("leftbottompoint", point(4, 20)), ("rightbottompoint", point(28, 20)),
                        ("clientrect", rect(4, 4, 24, 16)), ("fontname", "Arial"), ("fontheight", 13),
                        ("fontcolor", color(TEXT)), ("topstretch", 1), ("leftstretch", 1), ("rightstretch", 1),
                        ("bottomstretch", 1), ("stretcheffect", 1)]),
        ("SKINCOLORS", [("cbtnface", color(FACE)), ("cbtntext", color(TEXT)), ("cwindow", color(WHITE)),
                        ("cwindowtext", color(TEXT)), ("chighlight", color(ACCENT)), ("chighlighttext", color(WHITE)),
                        ("cbtnhighlight", color(WHITE)), ("cbtnshadow", color(BORDER))]),
        ("SKINOBJECTS", [("count", len(skin.objects))] + [(str(i), e) for i, e in enumerate(skin.objects)]),
        ("SKINCONTROLS", [("count", len(skin.controls))] + [(str(i), e) for i, e in enumerate(skin.controls)]),
    ]
    with open(os.path.join(folder, "calm.ini"), "w", newline="") as f:
        f.write(skin.text(head))


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join("resources", "skins", "calm")
    os.makedirs(target, exist_ok=True)
    build(target)
