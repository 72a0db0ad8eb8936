#!/usr/bin/python3
"""Draws every image of the Zendrik skin package.

Run from anywhere:  tools/skin-art/draw_skin.py [OUTPUT_DIR]
OUTPUT_DIR defaults to the repository's skin/ folder. The PNG files it writes
(and scrollbar.bmp) are committed, so the build never runs this script; run it
again only to change the artwork. Needs python3-cairo (Debian package).

Everything is drawn from shapes: no fonts, no text, no outside files. The
drawing is deterministic (fixed random seeds), so running it twice gives the
same pixels.

Palette (see skin/README.md): deep teal hero, a cyan-to-green brand gradient
(#0ab3cb -> #28bf74, the two link colours of the layouts), graphite devices,
light mint surfaces, amber for warnings.
"""

import math
import os
import random
import struct
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "skin"))

# ---------------------------------------------------------------- palette

DEEP = "#0a4553"        # deepest teal of the hero
TEAL = "#0e6f76"        # hero middle
CYAN = "#0ab3cb"        # brand cyan (setting link colour)
GREEN = "#28bf74"       # brand green (link colour)
MINT = "#e7f6f1"        # light surfaces
MINT2 = "#d4efe6"
INK = "#213238"         # graphite of devices
INK2 = "#34474e"
GREY = "#4a4a4a"        # body text colour of the layouts
LINE = "#d3dfe0"        # hairlines and borders
DISABLED = "#b4c1c3"    # disabled button fill (white text stays readable)
AMBER = "#f2a516"
AMBER2 = "#e18407"      # link hover colour
CORAL = "#ef5b4c"       # close button hover
WHITE = "#ffffff"


def rgb(hexstr):
    h = hexstr.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def src(ctx, hexstr, a=1.0):
    r, g, b = rgb(hexstr)
    ctx.set_source_rgba(r, g, b, a)


def mix(c1, c2, t):
    a, b = rgb(c1), rgb(c2)
    v = [a[i] + (b[i] - a[i]) * t for i in range(3)]
    return "#%02x%02x%02x" % tuple(int(round(x * 255)) for x in v)


def lin(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col, a in stops:
        r, gg, b = rgb(col)
        g.add_color_stop_rgba(off, r, gg, b, a)
    return g


def rad(cx, cy, r0, r1, stops, cx1=None, cy1=None):
    g = cairo.RadialGradient(cx, cy, r0, cx if cx1 is None else cx1,
                             cy if cy1 is None else cy1, r1)
    for off, col, a in stops:
        r, gg, b = rgb(col)
        g.add_color_stop_rgba(off, r, gg, b, a)
    return g


def brand(x0, y0, x1, y1, a=1.0, c0=CYAN, c1=GREEN):
    return lin(x0, y0, x1, y1, [(0, c0, a), (1, c1, a)])


# ---------------------------------------------------------------- shapes

def rrect(ctx, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def star4(ctx, cx, cy, r, inner=0.28):
    """A four-pointed sparkle."""
    ctx.new_sub_path()
    for i in range(8):
        ang = -math.pi / 2 + i * math.pi / 4
        rr = r if i % 2 == 0 else r * inner
        x, y = cx + rr * math.cos(ang), cy + rr * math.sin(ang)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def surface(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)


# ---------------------------------------------------------------- blur

def _box_blur_line(vals, n, r):
    out = [0] * n
    acc = 0
    win = 2 * r + 1
    for i in range(min(r, n - 1) + 1):
        acc += vals[i]
    for i in range(n):
        out[i] = acc // win
        add = i + r + 1
        rem = i - r
        if add < n:
            acc += vals[add]
        if rem >= 0:
            acc -= vals[rem]
    return out


def blur_a8(surf, radius):
    """Approximate gaussian blur of an A8 surface: three box passes."""
    if radius < 1:
        return surf
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    data = surf.get_data()
    px = [[data[y * stride + x] for x in range(w)] for y in range(h)]
    r = max(1, int(round(radius / 1.7)))
    for _ in range(3):
        px = [_box_blur_line(row, w, r) for row in px]
        cols = [_box_blur_line([px[y][x] for y in range(h)], h, r) for x in range(w)]
        px = [[cols[x][y] for x in range(w)] for y in range(h)]
    for y in range(h):
        row = px[y]
        base = y * stride
        for x in range(w):
            data[base + x] = row[x]
    surf.mark_dirty()
    return surf


def soft_shadow(ctx, shape, radius, color, alpha, dx=0, dy=0):
    """Paints a blurred copy of the path that shape(ctx) builds, offset by dx, dy."""
    probe = cairo.Context(cairo.ImageSurface(cairo.FORMAT_A8, 1, 1))
    shape(probe)
    x0, y0, x1, y1 = probe.path_extents()
    pad = int(math.ceil(radius * 2)) + 2
    x0, y0 = int(math.floor(x0 + dx)) - pad, int(math.floor(y0 + dy)) - pad
    x1, y1 = int(math.ceil(x1 + dx)) + pad, int(math.ceil(y1 + dy)) + pad
    m = cairo.ImageSurface(cairo.FORMAT_A8, x1 - x0, y1 - y0)
    mc = cairo.Context(m)
    mc.translate(dx - x0, dy - y0)
    shape(mc)
    mc.set_source_rgba(0, 0, 0, 1)
    mc.fill()
    blur_a8(m, radius)
    ctx.save()
    src(ctx, color, alpha)
    ctx.mask_surface(m, x0, y0)
    ctx.restore()


# ---------------------------------------------------------------- output

def save(surf, out, name):
    path = os.path.join(out, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surf.write_to_png(path)


def strip(out, name, w, h, painter):
    """Four states side by side: normal, hot, pushed, disabled."""
    s = surface(4 * w, h)
    for i, state in enumerate(("normal", "hot", "pushed", "disabled")):
        ctx = cairo.Context(s)
        ctx.rectangle(i * w, 0, w, h)
        ctx.clip()
        ctx.translate(i * w, 0)
        painter(ctx, w, h, state)
    save(s, out, name)


def write_bmp(surf, path):
    """24-bit bottom-up BMP of an opaque ARGB32 surface."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    data = surf.get_data()
    rowlen = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            o = y * stride + x * 4
            b, g, r = data[o], data[o + 1], data[o + 2]
            row += bytes((b, g, r))
        row += b"\0" * (rowlen - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


# ---------------------------------------------------------------- brand mark

def z_mark(ctx, x, y, s, color=WHITE, alpha=1.0):
    """The Zendrik mark: a rounded Z ribbon with a spark, in a box of size s."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(s, s)
    ctx.move_to(0.31, 0.335)
    ctx.line_to(0.62, 0.335)
    ctx.line_to(0.33, 0.665)
    ctx.line_to(0.69, 0.665)
    ctx.set_line_width(0.118)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    src(ctx, color, alpha)
    ctx.stroke()
    star4(ctx, 0.735, 0.285, 0.105, 0.3)
    ctx.fill()
    ctx.restore()


def brand_tile(ctx, x, y, s):
    """Rounded-square app tile with the mark, top-left corner at x, y."""
    r = s * 0.27
    ctx.save()
    rrect(ctx, x, y, s, s, r)
    ctx.set_source(lin(x, y, x + s, y + s, [(0, "#14c6da", 1), (0.55, "#17b9a6", 1), (1, "#2cc476", 1)]))
    ctx.fill_preserve()
    ctx.clip()
    # soft light from the top-left and a gloss over the upper half
    ctx.set_source(rad(x + s * 0.2, y + s * 0.1, 0, s * 0.9, [(0, WHITE, 0.28), (1, WHITE, 0)]))
    ctx.paint()
    ctx.set_source(lin(x, y, x, y + s * 0.55, [(0, WHITE, 0.16), (1, WHITE, 0)]))
    ctx.rectangle(x, y, s, s * 0.55)
    ctx.fill()
    ctx.restore()
    # hairline rim
    rrect(ctx, x + 0.5, y + 0.5, s - 1, s - 1, r - 0.5)
    src(ctx, WHITE, 0.28)
    ctx.set_line_width(1)
    ctx.stroke()
    # mark with a faint shadow
    z_mark(ctx, x, y + s * 0.02, s, "#07505a", 0.22)
    z_mark(ctx, x, y, s, WHITE, 1.0)


def draw_logo(out):
    w, h, s = 136, 110, 90
    surf = surface(w, h)
    ctx = cairo.Context(surf)
    x, y = (w - s) / 2.0, 5
    soft_shadow(ctx, lambda c: rrect(c, x + 4, y + 6, s - 8, s - 4, s * 0.27), 7, "#03262e", 0.45)
    brand_tile(ctx, x, y, s)
    save(surf, out, "skin/logo.png")


def draw_logo_running(out):
    """Horizontal variant: small tile and a sweep of light (no text)."""
    w, h = 188, 56
    surf = surface(w, h)
    ctx = cairo.Context(surf)
    s = 44
    soft_shadow(ctx, lambda c: rrect(c, 8, 9, s - 4, s - 4, 12), 4, "#03262e", 0.35)
    brand_tile(ctx, 6, 5, s)
    # a swept ribbon of three strokes with dots: the hand-over to the product
    for i, (yy, a, ww) in enumerate(((20, 0.95, 5.0), (28, 0.7, 4.0), (36, 0.45, 3.0))):
        x0, x1 = 62, 150 - i * 22
        ctx.move_to(x0, yy)
        ctx.line_to(x1, yy)
        ctx.set_line_width(ww)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source(brand(x0, 0, 170, 0, a))
        ctx.stroke()
        circle(ctx, x1 + 12, yy, ww * 0.55)
        src(ctx, GREEN, a)
        ctx.fill()
    star4(ctx, 176, 16, 7)
    src(ctx, CYAN, 0.9)
    ctx.fill()
    save(surf, out, "skin/logo_running.png")


# ---------------------------------------------------------------- buttons

def pill_filled(ctx, w, h, state, c0, c1, inset, shadow_col="#0a5f66"):
    x, y = inset, inset
    pw, ph = w - 2 * inset, h - 2 * inset - 2
    r = ph / 2.0
    if state == "disabled":
        rrect(ctx, x, y + 1, pw, ph, r)
        src(ctx, DISABLED)
        ctx.fill()
        return
    dy = 1 if state == "pushed" else 0
    if state != "pushed":
        soft_shadow(ctx, lambda c: rrect(c, x + 3, y + 3, pw - 6, ph - 2, r), 3 if state == "normal" else 4,
                    shadow_col, 0.30 if state == "normal" else 0.40)
    if state == "hot":
        c0, c1 = mix(c0, WHITE, 0.14), mix(c1, WHITE, 0.14)
    elif state == "pushed":
        c0, c1 = mix(c0, DEEP, 0.22), mix(c1, DEEP, 0.22)
    ctx.save()
    rrect(ctx, x, y + dy, pw, ph, r)
    ctx.set_source(lin(x, 0, x + pw, 0, [(0, c0, 1), (1, c1, 1)]))
    ctx.fill_preserve()
    ctx.clip()
    if state == "pushed":
        ctx.set_source(lin(0, y + dy, 0, y + dy + 6, [(0, "#000000", 0.18), (1, "#000000", 0)]))
        ctx.paint()
    else:
        ctx.set_source(lin(0, y, 0, y + ph * 0.55, [(0, WHITE, 0.22 if state == "hot" else 0.15), (1, WHITE, 0)]))
        ctx.rectangle(x, y, pw, ph * 0.55)
        ctx.fill()
    ctx.restore()


def pill_outline(ctx, w, h, state, border, hot_fill, pushed_fill):
    x, y = 1, 1.5
    pw, ph = w - 2, h - 4
    r = ph / 2.0
    if state == "disabled":
        rrect(ctx, x, y, pw, ph, r)
        src(ctx, DISABLED)
        ctx.fill()
        return
    fill = {"normal": WHITE, "hot": hot_fill, "pushed": pushed_fill}[state]
    rrect(ctx, x, y, pw, ph, r)
    if state == "normal":
        ctx.set_source(lin(0, y, 0, y + ph, [(0, WHITE, 1), (1, "#f3f7f7", 1)]))
    else:
        src(ctx, fill)
    ctx.fill()
    rrect(ctx, x + 0.5, y + 0.5, pw - 1, ph - 1, r - 0.5)
    src(ctx, border if state != "normal" else mix(border, WHITE, 0.25))
    ctx.set_line_width(1)
    ctx.stroke()


def draw_buttons(out):
    strip(out, "skin/btn_install.png", 200, 40,
          lambda c, w, h, s: pill_filled(c, w, h, s, "#10b7cc", "#27be79", 2))
    strip(out, "skin/btn_start_now.png", 200, 40,
          lambda c, w, h, s: pill_filled(c, w, h, s, "#1fb46f", "#31c98c", 2, "#0d6b45"))
    strip(out, "skin/btn_yes.png", 110, 28,
          lambda c, w, h, s: pill_filled(c, w, h, s, "#10b7cc", "#27be79", 1))
    strip(out, "skin/btn_no.png", 110, 28,
          lambda c, w, h, s: pill_outline(c, w, h, s, "#b9c7c9", "#f0f6f6", "#e1eaeb"))
    strip(out, "skin/btn_min.png", 110, 28,
          lambda c, w, h, s: pill_outline(c, w, h, s, "#b9c7c9", "#f0f6f6", "#e1eaeb"))
    strip(out, "skin/btn_browse.png", 110, 28,
          lambda c, w, h, s: pill_outline(c, w, h, s, CYAN, "#e6f7fa", "#cdeff5"))


def title_button(ctx, w, h, state, glyph):
    cx, cy = w / 2.0, h / 2.0
    if state in ("hot", "pushed"):
        circle(ctx, cx, cy, 9.5)
        if glyph == "close":
            src(ctx, CORAL if state == "hot" else mix(CORAL, "#000000", 0.18))
        else:
            src(ctx, WHITE, 0.20 if state == "hot" else 0.32)
        ctx.fill()
    a = {"normal": 0.88, "hot": 1.0, "pushed": 1.0, "disabled": 0.35}[state]
    src(ctx, WHITE, a)
    ctx.set_line_width(1.6)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    if glyph == "close":
        d = 3.6
        ctx.move_to(cx - d, cy - d)
        ctx.line_to(cx + d, cy + d)
        ctx.move_to(cx + d, cy - d)
        ctx.line_to(cx - d, cy + d)
    else:
        ctx.move_to(cx - 4.2, cy + 0.5)
        ctx.line_to(cx + 4.2, cy + 0.5)
    ctx.stroke()


def draw_title_buttons(out):
    strip(out, "skin/button_close.png", 20, 20, lambda c, w, h, s: title_button(c, w, h, s, "close"))
    strip(out, "skin/button_Min.png", 20, 20, lambda c, w, h, s: title_button(c, w, h, s, "min"))


def draw_checkboxes(out):
    for name, checked in (("skin/checkbox_h.png", False), ("skin/checkbox_p.png", True)):
        s = surface(20, 20)
        ctx = cairo.Context(s)
        if checked:
            rrect(ctx, 2, 2, 16, 16, 4.5)
            ctx.set_source(lin(2, 2, 18, 18, [(0, "#12b9cc", 1), (1, "#27be79", 1)]))
            ctx.fill()
            ctx.move_to(6.0, 10.2)
            ctx.line_to(8.8, 13.0)
            ctx.line_to(14.2, 7.4)
            src(ctx, WHITE)
            ctx.set_line_width(2.0)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.stroke()
        else:
            rrect(ctx, 2.5, 2.5, 15, 15, 4)
            ctx.set_source(lin(0, 2, 0, 18, [(0, "#f4f7f7", 1), (1, WHITE, 1)]))
            ctx.fill_preserve()
            src(ctx, "#a7b8bb")
            ctx.set_line_width(1.1)
            ctx.stroke()
        save(s, out, name)


def combo_frame(ctx, hot):
    """300 x 28: a text box (x 0..268) joined to an arrow box (x 271..300).

    The text box alone (source 0,0,269,28) doubles as the frame of the
    install-folder edit box."""
    border = CYAN if hot else "#c3d0d2"
    rrect(ctx, 0.5, 0.5, 268, 27, 4)
    src(ctx, WHITE)
    ctx.fill_preserve()
    src(ctx, border)
    ctx.set_line_width(1)
    ctx.stroke()
    rrect(ctx, 271.5, 0.5, 28, 27, 4)
    src(ctx, "#e3f6f9" if hot else "#f1f5f5")
    ctx.fill_preserve()
    src(ctx, border)
    ctx.stroke()
    ctx.move_to(281, 12)
    ctx.line_to(285.5, 16.5)
    ctx.line_to(290, 12)
    src(ctx, CYAN if hot else "#6f8588")
    ctx.set_line_width(1.7)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def draw_combo(out):
    for name, hot in (("skin/Combo_nor.png", False), ("skin/combo_over.png", True)):
        s = surface(300, 28)
        combo_frame(cairo.Context(s), hot)
        save(s, out, name)


def draw_progress(out):
    s = surface(590, 6)
    ctx = cairo.Context(s)
    rrect(ctx, 0, 0, 590, 6, 3)
    src(ctx, "#e1eaeb")
    ctx.fill()
    rrect(ctx, 0, 0, 590, 6, 3)
    ctx.set_source(lin(0, 0, 0, 6, [(0, "#000000", 0.06), (0.5, "#000000", 0), (1, "#000000", 0)]))
    ctx.fill()
    save(s, out, "skin/bkprogress.png")
    s = surface(590, 6)
    ctx = cairo.Context(s)
    rrect(ctx, 0, 0, 590, 6, 3)
    ctx.set_source(lin(0, 0, 590, 0, [(0, "#0fb5cb", 1), (0.6, "#1bbb9c", 1), (1, "#2ac176", 1)]))
    ctx.fill()
    rrect(ctx, 0, 0, 590, 3, 1.5)
    src(ctx, WHITE, 0.22)
    ctx.fill()
    save(s, out, "skin/progress.png")


def draw_dots(out):
    s = surface(6, 6)
    ctx = cairo.Context(s)
    circle(ctx, 3, 3, 2.6)
    src(ctx, "#c4d0d2")
    ctx.fill()
    save(s, out, "skin/OptionNormal.png")
    s = surface(6, 6)
    ctx = cairo.Context(s)
    circle(ctx, 3, 3, 3)
    ctx.set_source(lin(0, 0, 6, 6, [(0, CYAN, 1), (1, GREEN, 1)]))
    ctx.fill()
    save(s, out, "skin/OptionSelected.png")


def draw_message_icons(out):
    # help: a brand-coloured disc with a question mark drawn as strokes
    s = surface(40, 40)
    ctx = cairo.Context(s)
    soft_shadow(ctx, lambda c: circle(c, 20, 21, 16.5), 2, "#0a5f66", 0.35)
    circle(ctx, 20, 19.5, 17.5)
    ctx.set_source(lin(4, 4, 36, 36, [(0, "#14c3d8", 1), (1, "#17a88f", 1)]))
    ctx.fill()
    circle(ctx, 20, 19.5, 17.5)
    ctx.set_source(lin(0, 2, 0, 20, [(0, WHITE, 0.22), (1, WHITE, 0)]))
    ctx.fill()
    ctx.arc(20, 15.2, 5.0, math.pi * 1.05, math.pi * 2.32)
    ctx.curve_to(22.0, 19.6, 20.0, 20.2, 20.0, 22.6)
    src(ctx, WHITE)
    ctx.set_line_width(3.1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    circle(ctx, 20, 27.6, 2.0)
    ctx.fill()
    save(s, out, "skin/message_help.png")
    # exclamation: an amber disc
    s = surface(40, 40)
    ctx = cairo.Context(s)
    soft_shadow(ctx, lambda c: circle(c, 20, 21, 16.5), 2, "#7a4a00", 0.35)
    circle(ctx, 20, 19.5, 17.5)
    ctx.set_source(lin(4, 4, 36, 36, [(0, "#f7b733", 1), (1, AMBER2, 1)]))
    ctx.fill()
    circle(ctx, 20, 19.5, 17.5)
    ctx.set_source(lin(0, 2, 0, 20, [(0, WHITE, 0.25), (1, WHITE, 0)]))
    ctx.fill()
    ctx.move_to(20, 10.5)
    ctx.line_to(20, 21.8)
    src(ctx, WHITE)
    ctx.set_line_width(3.4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    circle(ctx, 20, 27.6, 2.1)
    ctx.fill()
    save(s, out, "skin/message_exclamation.png")


# ---------------------------------------------------------------- scroll bar

MAGENTA = (1.0, 0.0, 1.0)


def draw_scrollbar(out):
    """42 x 108, mask colour #FF00FF. Pieces (x, y, w, h):
    vertical thumb normal / hot / pushed: (0|14|28, 0, 14, 42), corner 0,7,0,7
    vertical rail: (0, 42, 14, 24), corner 0,7,0,7
    horizontal rail: (14, 42, 28, 14), corner 7,0,7,0
    horizontal thumb normal / hot / pushed: (0, 66|80|94, 42, 14), corner 7,0,7,0
    Edges are drawn without antialiasing so no pixel blends into the mask."""
    s = surface(42, 108)
    ctx = cairo.Context(s)
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    ctx.set_source_rgb(*MAGENTA)
    ctx.paint()
    thumbs = ("#b4c3c5", "#8ea4a8", "#0ab3cb")
    for i, col in enumerate(thumbs):
        rrect(ctx, i * 14 + 4, 2, 6, 38, 3)
        src(ctx, col)
        ctx.fill()
    rrect(ctx, 5, 44, 4, 20, 2)
    src(ctx, "#e1e9ea")
    ctx.fill()
    rrect(ctx, 16, 47, 24, 4, 2)
    ctx.fill()
    for i, col in enumerate(thumbs):
        rrect(ctx, 2, 66 + i * 14 + 4, 38, 6, 3)
        src(ctx, col)
        ctx.fill()
    os.makedirs(out, exist_ok=True)
    write_bmp(s, os.path.join(out, "scrollbar.bmp"))


# ---------------------------------------------------------------- backgrounds

def hero_wave(ctx):
    """The lower edge of the hero, from the right edge to the left."""
    ctx.curve_to(575, 198, 470, 212, 350, 198)
    ctx.curve_to(230, 184, 110, 176, 0, 196)


def hero_path(ctx):
    ctx.move_to(0, 0)
    ctx.line_to(650, 0)
    ctx.line_to(650, 172)
    hero_wave(ctx)
    ctx.close_path()


def under_wave_path(ctx):
    ctx.move_to(0, 150)
    ctx.line_to(650, 150)
    ctx.line_to(650, 186)
    ctx.curve_to(560, 214, 460, 222, 340, 208)
    ctx.curve_to(220, 194, 100, 196, 0, 214)
    ctx.close_path()


def constellation(ctx, rng, count, keep_out, area, alpha=1.0):
    pts = []
    while len(pts) < count:
        x = rng.uniform(area[0], area[2])
        y = rng.uniform(area[1], area[3])
        if keep_out[0] < x < keep_out[2] and keep_out[1] < y < keep_out[3]:
            continue
        pts.append((x, y, rng.uniform(0.8, 2.3), rng.uniform(0.12, 0.42)))
    ctx.set_line_width(0.8)
    for i, (x, y, _, _) in enumerate(pts):
        near = sorted(pts[i + 1:], key=lambda p: (p[0] - x) ** 2 + (p[1] - y) ** 2)[:2]
        for (x2, y2, _, _) in near:
            d = math.hypot(x2 - x, y2 - y)
            if d < 70:
                src(ctx, WHITE, 0.10 * alpha * (1 - d / 70) + 0.02)
                ctx.move_to(x, y)
                ctx.line_to(x2, y2)
                ctx.stroke()
    for (x, y, r, a) in pts:
        circle(ctx, x, y, r)
        src(ctx, WHITE, a * alpha)
        ctx.fill()


def hero(ctx, complete):
    logo_c = (325, 95)
    # white body with a whisper of mint at the bottom, hairline frame
    ctx.set_source(lin(0, 180, 0, 360, [(0, WHITE, 1), (1, "#f6fafa", 1)]))
    ctx.paint()
    src(ctx, LINE)
    ctx.set_line_width(1)
    ctx.rectangle(0.5, -1, 649, 360.5)
    ctx.stroke()
    # translucent ribbon under the hero edge
    under_wave_path(ctx)
    ctx.set_source(brand(0, 0, 650, 0, 0.22))
    ctx.fill()
    under_wave_path(ctx)
    ctx.set_source(lin(0, 0, 650, 0, [(0, WHITE, 0.35), (0.5, WHITE, 0), (1, WHITE, 0.2)]))
    ctx.fill()
    # the hero itself
    ctx.save()
    hero_path(ctx)
    ctx.clip()
    if complete:
        base = [(0, "#0a4a4a", 1), (0.55, "#0f6f5f", 1), (1, "#14896a", 1)]
        glow1, glow2 = GREEN, CYAN
    else:
        base = [(0, DEEP, 1), (0.55, TEAL, 1), (1, "#118072", 1)]
        glow1, glow2 = CYAN, GREEN
    ctx.set_source(lin(0, 0, 650, 220, base))
    ctx.paint()
    ctx.set_source(rad(70, -10, 0, 300, [(0, glow1, 0.55), (1, glow1, 0)]))
    ctx.paint()
    ctx.set_source(rad(640, 200, 0, 290, [(0, glow2, 0.50), (1, glow2, 0)]))
    ctx.paint()
    # a halo behind the logo and quiet rings around it
    ctx.set_source(rad(logo_c[0], logo_c[1], 0, 150,
                       [(0, WHITE, 0.20 if complete else 0.13), (0.45, WHITE, 0.05), (1, WHITE, 0)]))
    ctx.paint()
    for i, rr in enumerate((78, 112, 150, 192)):
        circle(ctx, logo_c[0], logo_c[1], rr)
        src(ctx, WHITE, (0.10 if complete else 0.075) - i * 0.015)
        ctx.set_line_width(1)
        ctx.stroke()
    rng = random.Random(7 if complete else 3)
    constellation(ctx, rng, 34, (215, 20, 435, 175), (10, 40, 640, 200), 0.8 if complete else 1.0)
    if complete:
        confetti(ctx, random.Random(11))
    ctx.restore()
    # a soft light along the wave
    ctx.save()
    ctx.new_path()
    ctx.move_to(650, 172)
    hero_wave(ctx)
    ctx.set_line_width(2)
    ctx.set_source(lin(0, 0, 650, 0, [(0, "#7fe0ee", 0.0), (0.4, "#a8f0d0", 0.55), (1, "#7fe0ee", 0.0)]))
    ctx.stroke()
    ctx.restore()


def confetti(ctx, rng):
    colours = (WHITE, "#8ef0c0", "#7fdff0", "#ffd36b", GREEN, "#b9f5ff")
    n = 0
    while n < 46:
        x, y = rng.uniform(12, 638), rng.uniform(8, 190)
        if 230 < x < 420 and 25 < y < 170:
            continue
        if x > 570 and y < 42:
            continue
        n += 1
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(rng.uniform(0, math.pi))
        col = rng.choice(colours)
        a = rng.uniform(0.45, 0.9)
        kind = rng.random()
        if kind < 0.45:
            rrect(ctx, -3.5, -1.3, 7, 2.6, 1.2)
        elif kind < 0.8:
            circle(ctx, 0, 0, rng.uniform(1.4, 2.6))
        else:
            star4(ctx, 0, 0, rng.uniform(3.5, 5.5))
        src(ctx, col, a)
        ctx.fill()
        ctx.restore()


def draw_backgrounds(out):
    for name, complete in (("skin/backgroud.png", False), ("skin/backgroud_complete.png", True)):
        s = surface(650, 360)
        hero(cairo.Context(s), complete)
        save(s, out, name)
    # settings / licence panel, below the fold: a drawer under the hero
    s = surface(650, 200)
    ctx = cairo.Context(s)
    ctx.set_source(lin(0, 0, 0, 200, [(0, "#f1f6f6", 1), (1, "#fafcfc", 1)]))
    ctx.paint()
    ctx.set_source(lin(0, 0, 0, 10, [(0, DEEP, 0.10), (1, DEEP, 0)]))
    ctx.rectangle(0, 0, 650, 10)
    ctx.fill()
    ctx.set_source(rad(650, 200, 0, 260, [(0, GREEN, 0.06), (1, GREEN, 0)]))
    ctx.paint()
    src(ctx, LINE)
    ctx.set_line_width(1)
    ctx.rectangle(0.5, -1, 649, 200.5)
    ctx.stroke()
    save(s, out, "skin/bg_setting.png")
    # message box: header band (36 high) over a white body; the layout slices
    # it with corner 50,40,50,12 so the band keeps its height
    s = surface(650, 200)
    ctx = cairo.Context(s)
    ctx.set_source(lin(0, 40, 0, 200, [(0, WHITE, 1), (1, "#f4f8f8", 1)]))
    ctx.paint()
    ctx.save()
    ctx.rectangle(0, 0, 650, 36)
    ctx.clip()
    ctx.set_source(lin(0, 0, 650, 0, [(0, DEEP, 1), (0.6, TEAL, 1), (1, "#118072", 1)]))
    ctx.paint()
    ctx.set_source(rad(40, -20, 0, 220, [(0, CYAN, 0.45), (1, CYAN, 0)]))
    ctx.paint()
    ctx.set_source(rad(650, 40, 0, 220, [(0, GREEN, 0.35), (1, GREEN, 0)]))
    ctx.paint()
    ctx.restore()
    ctx.move_to(0, 35.5)
    ctx.line_to(650, 35.5)
    ctx.set_source(lin(0, 0, 650, 0, [(0, CYAN, 0.9), (1, GREEN, 0.9)]))
    ctx.set_line_width(1)
    ctx.stroke()
    brand_tile(ctx, 12, 7, 22)
    src(ctx, "#c4d1d3")
    ctx.rectangle(0.5, 36, 649, 163.5)
    ctx.stroke()
    save(s, out, "skin/bg_message.png")


# ---------------------------------------------------------------- devices

def device_shadow(ctx, x, y, w, h, r, strength=0.28):
    soft_shadow(ctx, lambda c: rrect(c, x + w * 0.08, y + h * 0.1, w * 0.84, h * 0.92, r), 9,
                "#0b3f47", strength, 0, 6)


def phone(ctx, x, y, w, h, screen):
    r = w * 0.17
    device_shadow(ctx, x, y, w, h, r)
    rrect(ctx, x, y, w, h, r)
    ctx.set_source(lin(x, y, x + w, y + h, [(0, "#30454d", 1), (1, "#172328", 1)]))
    ctx.fill()
    rrect(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r)
    src(ctx, "#6d8790", 0.55)
    ctx.set_line_width(1)
    ctx.stroke()
    sx, sy, sw, sh = x + 4, y + 4, w - 8, h - 8
    ctx.save()
    rrect(ctx, sx, sy, sw, sh, r - 3)
    ctx.clip()
    screen(ctx, sx, sy, sw, sh)
    ctx.restore()
    rrect(ctx, x + w / 2.0 - 9, y + 7, 18, 4.5, 2.25)
    src(ctx, "#172328")
    ctx.fill()


def tablet(ctx, x, y, w, h, screen):
    r = 12
    device_shadow(ctx, x, y, w, h, r)
    rrect(ctx, x, y, w, h, r)
    ctx.set_source(lin(x, y, x + w, y + h, [(0, "#30454d", 1), (1, "#172328", 1)]))
    ctx.fill()
    rrect(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r)
    src(ctx, "#6d8790", 0.55)
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.save()
    rrect(ctx, x + 7, y + 7, w - 14, h - 14, 5)
    ctx.clip()
    screen(ctx, x + 7, y + 7, w - 14, h - 14)
    ctx.restore()


def laptop(ctx, x, y, w, h, screen):
    soft_shadow(ctx, lambda c: rrect(c, x - 10, y + h - 4, w + 20, 16, 8), 8, "#0b3f47", 0.30, 0, 6)
    device_shadow(ctx, x, y, w, h, 9, 0.18)
    rrect(ctx, x, y, w, h, 9)
    ctx.set_source(lin(x, y, x, y + h, [(0, "#30454d", 1), (1, "#1a282d", 1)]))
    ctx.fill()
    ctx.save()
    rrect(ctx, x + 7, y + 7, w - 14, h - 12, 3)
    ctx.clip()
    screen(ctx, x + 7, y + 7, w - 14, h - 12)
    ctx.restore()
    # base
    bx0, bx1, by = x - 22, x + w + 22, y + h
    ctx.move_to(bx0, by)
    ctx.line_to(bx1, by)
    ctx.line_to(bx1 - 4, by + 9)
    ctx.curve_to(bx1 - 8, by + 11, bx1 - 8, by + 11, bx1 - 12, by + 11)
    ctx.line_to(bx0 + 12, by + 11)
    ctx.curve_to(bx0 + 8, by + 11, bx0 + 8, by + 11, bx0 + 4, by + 9)
    ctx.close_path()
    ctx.set_source(lin(0, by, 0, by + 11, [(0, "#e9f0f1", 1), (0.35, "#d2dcde", 1), (1, "#a9b8bb", 1)]))
    ctx.fill()
    rrect(ctx, x + w / 2.0 - 22, by, 44, 4, 2)
    src(ctx, "#b5c3c6")
    ctx.fill()


def bar(ctx, x, y, w, h, col, a=1.0):
    rrect(ctx, x, y, w, h, h / 2.0)
    src(ctx, col, a)
    ctx.fill()


def screen_bg(ctx, x, y, w, h, header=12):
    ctx.rectangle(x, y, w, h)
    src(ctx, "#f6fafa")
    ctx.fill()
    ctx.rectangle(x, y, w, header)
    ctx.set_source(brand(x, 0, x + w, 0))
    ctx.fill()


def mountain(ctx, x, y, w, h, col="#ffffff", a=0.95):
    ctx.move_to(x, y + h)
    ctx.line_to(x + w * 0.38, y + h * 0.35)
    ctx.line_to(x + w * 0.58, y + h * 0.65)
    ctx.line_to(x + w * 0.72, y + h * 0.5)
    ctx.line_to(x + w, y + h)
    ctx.close_path()
    src(ctx, col, a)
    ctx.fill()


def laptop_screen(ctx, x, y, w, h):
    screen_bg(ctx, x, y, w, h, 13)
    for i in range(3):
        circle(ctx, x + 8 + i * 7, y + 6.5, 2)
        src(ctx, WHITE, 0.8)
        ctx.fill()
    ctx.rectangle(x, y + 13, 38, h - 13)
    src(ctx, "#e6f0f0")
    ctx.fill()
    for i in range(5):
        bar(ctx, x + 7, y + 23 + i * 14, 24 - (i % 2) * 7, 5, "#b9cbcd" if i else CYAN)
    tiles = (("#7fd8e6", "#3fb8cf"), ("#9fe3bf", "#3cc283"), ("#ffd88a", "#f2a516"),
             ("#b7e4f0", "#58b9d6"), ("#c3ecd4", "#5ccb93"), ("#ffe0b0", "#f4b54a"))
    tw, th = (w - 38 - 8 * 4) / 3.0, (h - 13 - 8 * 3) / 2.0
    for i, (c0, c1) in enumerate(tiles):
        tx = x + 38 + 8 + (i % 3) * (tw + 8)
        ty = y + 13 + 8 + (i // 3) * (th + 8)
        ctx.save()
        rrect(ctx, tx, ty, tw, th, 4)
        ctx.clip()
        ctx.set_source(lin(tx, ty, tx, ty + th, [(0, c0, 1), (1, c1, 1)]))
        ctx.paint()
        if i in (0, 4):
            mountain(ctx, tx, ty + th * 0.35, tw, th * 0.65)
            circle(ctx, tx + tw * 0.75, ty + th * 0.3, 4)
            src(ctx, WHITE, 0.9)
            ctx.fill()
        elif i == 2:
            ctx.move_to(tx + tw / 2 - 6, ty + th / 2 - 8)
            ctx.line_to(tx + tw / 2 + 8, ty + th / 2)
            ctx.line_to(tx + tw / 2 - 6, ty + th / 2 + 8)
            ctx.close_path()
            src(ctx, WHITE, 0.95)
            ctx.fill()
        else:
            note(ctx, tx + tw / 2 - 1, ty + th / 2 + 1, 0.75, WHITE)
        ctx.restore()


def phone_list_screen(ctx, x, y, w, h):
    screen_bg(ctx, x, y, w, h, 22)
    cols = (CYAN, GREEN, AMBER, "#5aa9e6", GREEN, CYAN)
    for i, col in enumerate(cols):
        ry = y + 32 + i * 17
        circle(ctx, x + 11, ry + 4, 5)
        src(ctx, col, 0.85)
        ctx.fill()
        bar(ctx, x + 20, ry, w - 30 - (i % 3) * 6, 4, "#c7d5d7")
        bar(ctx, x + 20, ry + 6, w - 44, 3, "#e1e9ea")


def note(ctx, cx, cy, s, col):
    """A pair of quavers, centred near cx, cy; s scales it."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    src(ctx, col)
    ctx.move_to(-5, 6)
    ctx.line_to(-5, -8)
    ctx.line_to(8, -11)
    ctx.line_to(8, 3)
    ctx.set_line_width(2.4)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    ctx.move_to(-5, -8)
    ctx.line_to(8, -11)
    ctx.line_to(8, -7)
    ctx.line_to(-5, -4)
    ctx.close_path()
    ctx.fill()
    for (hx, hy) in ((-7.8, 6.5), (5.2, 3.5)):
        ctx.save()
        ctx.translate(hx, hy)
        ctx.scale(1.25, 1.0)
        circle(ctx, 0, 0, 3.2)
        ctx.restore()
        ctx.fill()
    ctx.restore()


def chip(ctx, cx, cy, r, kind):
    soft_shadow(ctx, lambda c: circle(c, cx, cy + 3, r - 1), 5, "#0b4f5c", 0.22)
    circle(ctx, cx, cy, r)
    src(ctx, WHITE)
    ctx.fill()
    col = {"music": CYAN, "photo": GREEN, "video": AMBER, "contact": "#2a9fd6"}[kind]
    if kind == "music":
        note(ctx, cx, cy + 1, r / 19.0, col)
    elif kind == "photo":
        s = r * 0.95
        ctx.save()
        rrect(ctx, cx - s / 2, cy - s * 0.4, s, s * 0.8, 3)
        ctx.clip()
        src(ctx, col, 0.2)
        ctx.paint()
        mountain(ctx, cx - s / 2, cy - s * 0.1, s, s * 0.5, col, 1.0)
        circle(ctx, cx + s * 0.22, cy - s * 0.16, s * 0.09)
        src(ctx, col)
        ctx.fill()
        ctx.restore()
    elif kind == "video":
        s = r * 0.42
        ctx.move_to(cx - s * 0.7, cy - s)
        ctx.line_to(cx + s, cy)
        ctx.line_to(cx - s * 0.7, cy + s)
        ctx.close_path()
        src(ctx, col)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(2.5)
        ctx.fill_preserve()
        ctx.stroke()
    else:
        src(ctx, col)
        circle(ctx, cx, cy - r * 0.2, r * 0.24)
        ctx.fill()
        ctx.save()
        circle(ctx, cx, cy, r * 0.72)
        ctx.clip()
        ctx.save()
        ctx.translate(cx, cy + r * 0.55)
        ctx.scale(1.0, 0.8)
        circle(ctx, 0, 0, r * 0.45)
        ctx.restore()
        ctx.fill()
        ctx.restore()


def arrow_arc(ctx, cx, cy, r, a0, a1, width, c0, c1, head=True, dash=None):
    ctx.save()
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    if dash:
        ctx.set_dash(dash)
    p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
    ctx.set_source(lin(p0[0], p0[1], p1[0], p1[1], [(0, c0, 1), (1, c1, 1)]))
    if a1 > a0:
        ctx.arc(cx, cy, r, a0, a1)
    else:
        ctx.arc_negative(cx, cy, r, a0, a1)
    ctx.stroke()
    ctx.restore()
    if head:
        # arrowhead tangent to the circle at a1
        d = 1 if a1 > a0 else -1
        tx, ty = -math.sin(a1) * d, math.cos(a1) * d
        nx, ny = math.cos(a1), math.sin(a1)
        hx, hy = p1[0] + tx * width * 1.6, p1[1] + ty * width * 1.6
        s = width * 1.7
        ctx.move_to(hx, hy)
        ctx.line_to(p1[0] + nx * s - tx * s * 0.4, p1[1] + ny * s - ty * s * 0.4)
        ctx.line_to(p1[0] - nx * s - tx * s * 0.4, p1[1] - ny * s - ty * s * 0.4)
        ctx.close_path()
        src(ctx, c1)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(1.5)
        ctx.fill_preserve()
        ctx.stroke()


def shield(ctx, cx, cy, w, h):
    def path(c):
        c.move_to(cx, cy - h / 2)
        c.curve_to(cx + w * 0.22, cy - h * 0.38, cx + w * 0.38, cy - h * 0.36, cx + w / 2, cy - h * 0.36)
        c.curve_to(cx + w / 2, cy + h * 0.05, cx + w * 0.35, cy + h * 0.36, cx, cy + h / 2)
        c.curve_to(cx - w * 0.35, cy + h * 0.36, cx - w / 2, cy + h * 0.05, cx - w / 2, cy - h * 0.36)
        c.curve_to(cx - w * 0.38, cy - h * 0.36, cx - w * 0.22, cy - h * 0.38, cx, cy - h / 2)
        c.close_path()
    soft_shadow(ctx, path, 6, "#0b4f5c", 0.30, 0, 5)
    path(ctx)
    ctx.set_source(lin(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, [(0, "#14c3d8", 1), (1, "#27be79", 1)]))
    ctx.fill()
    ctx.save()
    path(ctx)
    ctx.clip()
    ctx.rectangle(cx - w, cy - h, w, 2 * h)
    src(ctx, WHITE, 0.10)
    ctx.fill()
    ctx.restore()
    ctx.move_to(cx - w * 0.2, cy + h * 0.0)
    ctx.line_to(cx - w * 0.04, cy + h * 0.15)
    ctx.line_to(cx + w * 0.22, cy - h * 0.12)
    src(ctx, WHITE)
    ctx.set_line_width(w * 0.1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def gear(ctx, cx, cy, r, col, teeth=8):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.new_path()
    n = teeth * 4
    for i in range(n):
        ang = i * 2 * math.pi / n - math.pi / n
        rr = r if (i % 4) in (1, 2) else r * 0.78
        x, y = rr * math.cos(ang), rr * math.sin(ang)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()
    ctx.new_sub_path()
    ctx.arc_negative(0, 0, r * 0.36, 0, -2 * math.pi)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source(col)
    ctx.fill()
    ctx.restore()


def wrench(ctx, cx, cy, length, angle, col):
    """An open-ended spanner: handle, ring head with a jaw cut out."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.push_group()
    hw = length * 0.085
    ctx.move_to(-length / 2 + hw, 0)
    ctx.line_to(length / 2 - length * 0.16, 0)
    ctx.set_line_width(hw * 2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    src(ctx, WHITE)
    ctx.stroke()
    hr = length * 0.18
    hx = length / 2 - hr
    circle(ctx, hx, 0, hr)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_DEST_OUT)
    rrect(ctx, hx - hr * 0.05, -hr * 0.34, hr * 1.5, hr * 0.68, hr * 0.12)
    ctx.fill()
    circle(ctx, -length / 2 + hw * 1.6, 0, hw * 0.45)
    ctx.fill()
    mask = ctx.pop_group()
    ctx.set_source(col)
    ctx.mask(mask)
    ctx.restore()


# ---------------------------------------------------------------- slides

SLIDE_W, SLIDE_H = 650, 300


def slide_base(ctx, seed):
    """Light backdrop; the caption band (y 40..95) and the dot row stay calm."""
    ctx.set_source(lin(0, 0, 0, SLIDE_H, [(0, "#fbfdfd", 1), (0.45, "#f5fbfa", 1), (1, "#e9f6f2", 1)]))
    ctx.paint()
    ctx.save()
    ctx.translate(325, 215)
    ctx.scale(1.0, 0.5)
    ctx.set_source(rad(0, 0, 0, 330, [(0, "#d7f1e8", 0.9), (1, "#d7f1e8", 0)]))
    ctx.paint()
    ctx.restore()
    rng = random.Random(seed)
    for (cx, cy, r, col) in ((-30, 60, 120, CYAN), (690, 250, 150, GREEN), (600, -40, 90, CYAN)):
        circle(ctx, cx, cy, r)
        src(ctx, col, 0.07)
        ctx.set_line_width(1.2)
        ctx.stroke()
        circle(ctx, cx, cy, r * 0.72)
        src(ctx, col, 0.05)
        ctx.stroke()
    placed = 0
    while placed < 14:
        x, y = rng.uniform(20, 630), rng.uniform(12, 285)
        if 70 < x < 580 and 28 < y < 100:
            continue
        if 130 < x < 520 and 100 <= y:
            continue
        placed += 1
        col = rng.choice((CYAN, GREEN, "#7fd8e6"))
        if rng.random() < 0.35:
            star4(ctx, x, y, rng.uniform(4, 6.5))
            src(ctx, col, 0.55)
        else:
            circle(ctx, x, y, rng.uniform(1.5, 3.2))
            src(ctx, col, rng.uniform(0.25, 0.5))
        ctx.fill()
    # ground shadow
    ctx.save()
    ctx.translate(325, 270)
    ctx.scale(1.0, 0.06)
    ctx.set_source(rad(0, 0, 0, 240, [(0, "#0b4f5c", 0.16), (1, "#0b4f5c", 0)]))
    ctx.paint()
    ctx.restore()


def slide_transfer(ctx):
    slide_base(ctx, 21)
    laptop(ctx, 178, 128, 212, 130, laptop_screen)
    phone(ctx, 446, 136, 70, 132, phone_list_screen)
    # the transfer arc between them, with packets travelling on it
    cx, cy, r = 412, 236, 134
    a0, a1 = math.radians(-125), math.radians(-58)
    arrow_arc(ctx, cx, cy, r, a0, a1, 3, CYAN, GREEN, head=True, dash=[1, 7])
    for t, col in ((0.3, CYAN), (0.55, "#19b9a0"), (0.78, GREEN)):
        ang = a0 + (a1 - a0) * t
        circle(ctx, cx + r * math.cos(ang), cy + r * math.sin(ang), 4.2)
        src(ctx, col)
        ctx.fill()
    chip(ctx, 116, 158, 20, "photo")
    chip(ctx, 108, 224, 17, "music")
    chip(ctx, 566, 150, 18, "video")
    chip(ctx, 574, 218, 20, "contact")


def backup_phone_screen(ctx, x, y, w, h):
    screen_bg(ctx, x, y, w, h, 22)
    for i in range(5):
        ry = y + 32 + i * 19
        rrect(ctx, x + 6, ry, 12, 12, 3)
        src(ctx, (CYAN, GREEN, AMBER, CYAN, GREEN)[i], 0.85)
        ctx.fill()
        bar(ctx, x + 22, ry + 1, w - 44, 4, "#c7d5d7")
        bar(ctx, x + 22, ry + 7, w - 52, 3, "#e1e9ea")
        circle(ctx, x + w - 10, ry + 6, 4.2)
        src(ctx, GREEN)
        ctx.fill()
        ctx.move_to(x + w - 12, ry + 6)
        ctx.line_to(x + w - 10.5, ry + 7.5)
        ctx.line_to(x + w - 7.8, ry + 4.6)
        src(ctx, WHITE)
        ctx.set_line_width(1.2)
        ctx.stroke()


def ring_screen(ctx, x, y, w, h):
    screen_bg(ctx, x, y, w, h, 16)
    cx, cy, r = x + w / 2.0, y + h * 0.47, min(w, h) * 0.27
    circle(ctx, cx, cy, r)
    src(ctx, "#e1eaeb")
    ctx.set_line_width(7)
    ctx.stroke()
    ctx.new_path()
    ctx.arc(cx, cy, r, -math.pi / 2, -math.pi / 2 + 2 * math.pi * 0.72)
    ctx.set_source(brand(cx - r, cy - r, cx + r, cy + r))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    # cloud glyph in the ring
    src(ctx, CYAN, 0.9)
    for (dx, dy, rr) in ((-7, 3, 6), (0, -3, 8), (8, 2, 6.5)):
        circle(ctx, cx + dx, cy + dy, rr)
        ctx.fill()
    rrect(ctx, cx - 13, cy + 1, 27, 8.5, 4)
    ctx.fill()
    bar(ctx, x + 14, y + h - 26, w - 28, 5, "#c7d5d7")
    bar(ctx, x + 24, y + h - 16, w - 48, 4, "#e1e9ea")


def slide_backup(ctx):
    slide_base(ctx, 22)
    phone(ctx, 160, 132, 72, 136, backup_phone_screen)
    tablet(ctx, 420, 120, 126, 150, ring_screen)
    # links from the devices to the safe in the middle
    for (x0, x1) in ((240, 262), (388, 410)):
        ctx.move_to(x0, 200)
        ctx.line_to(x1, 200)
        src(ctx, CYAN, 0.7)
        ctx.set_line_width(2.5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_dash([1, 6])
        ctx.stroke()
        ctx.set_dash([])
    cx, cy = 325, 196
    soft_shadow(ctx, lambda c: circle(c, cx, cy + 4, 60), 8, "#0b4f5c", 0.22)
    circle(ctx, cx, cy, 62)
    src(ctx, WHITE)
    ctx.fill()
    circle(ctx, cx, cy, 62)
    src(ctx, MINT2)
    ctx.set_line_width(1)
    ctx.stroke()
    arrow_arc(ctx, cx, cy, 50, math.radians(200), math.radians(332), 5, CYAN, "#19b9a0")
    arrow_arc(ctx, cx, cy, 50, math.radians(20), math.radians(152), 5, GREEN, "#19b9a0")
    shield(ctx, cx, cy + 1, 48, 58)


def rescue_screen(ctx, x, y, w, h):
    screen_bg(ctx, x, y, w, h, 22)
    # a faint grid and a pulse that calms into a steady line
    src(ctx, "#e3eeee")
    ctx.set_line_width(1)
    for i in range(1, 6):
        ctx.move_to(x, y + 22 + i * 16)
        ctx.line_to(x + w, y + 22 + i * 16)
    ctx.stroke()
    base = y + 64
    pts = [(0, 0), (0.12, 0), (0.2, -6), (0.27, 8), (0.34, -26), (0.42, 18), (0.5, -4), (0.58, 0), (1, 0)]
    ctx.move_to(x + pts[0][0] * w, base + pts[0][1])
    for (px, py) in pts[1:]:
        ctx.line_to(x + px * w, base + py)
    ctx.set_source(lin(x, 0, x + w, 0, [(0, CORAL, 1), (0.45, AMBER, 1), (0.62, GREEN, 1), (1, GREEN, 1)]))
    ctx.set_line_width(2.4)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    cx, cy = x + w / 2.0, y + h - 34
    circle(ctx, cx, cy, 15)
    ctx.set_source(brand(cx - 15, cy - 15, cx + 15, cy + 15))
    ctx.fill()
    ctx.move_to(cx - 6, cy + 0.5)
    ctx.line_to(cx - 1.5, cy + 5)
    ctx.line_to(cx + 7, cy - 4.5)
    src(ctx, WHITE)
    ctx.set_line_width(2.6)
    ctx.stroke()


def slide_rescue(ctx):
    slide_base(ctx, 23)
    cx, cy = 325, 192
    ctx.set_source(rad(cx, cy, 0, 140, [(0, CYAN, 0.16), (0.6, GREEN, 0.06), (1, GREEN, 0)]))
    ctx.paint()
    for rr, a in ((104, 0.22), (128, 0.12)):
        circle(ctx, cx, cy, rr)
        src(ctx, CYAN, a)
        ctx.set_line_width(1.2)
        ctx.set_dash([2, 6])
        ctx.stroke()
        ctx.set_dash([])
    phone(ctx, 286, 114, 78, 154, rescue_screen)
    g = lin(150, 140, 250, 240, [(0, "#14c3d8", 1), (1, "#17a88f", 1)])
    soft_shadow(ctx, lambda c: circle(c, 196, 196, 34), 7, "#0b4f5c", 0.18, 0, 4)
    circle(ctx, 196, 192, 36)
    src(ctx, WHITE)
    ctx.fill()
    wrench(ctx, 196, 192, 58, math.radians(-40), g)
    soft_shadow(ctx, lambda c: circle(c, 456, 196, 34), 7, "#0b4f5c", 0.18, 0, 4)
    circle(ctx, 456, 192, 36)
    src(ctx, WHITE)
    ctx.fill()
    gear(ctx, 450, 186, 18, lin(430, 166, 470, 206, [(0, "#2cc476", 1), (1, "#17a88f", 1)]), 8)
    gear(ctx, 469, 207, 10.5, lin(459, 197, 480, 218, [(0, "#14c3d8", 1), (1, "#0e9fb5", 1)]), 7)
    for (x, y, r, col) in ((370, 118, 6, GREEN), (262, 128, 4.5, CYAN), (392, 250, 5, CYAN)):
        star4(ctx, x, y, r)
        src(ctx, col, 0.8)
        ctx.fill()


def draw_slides(out):
    for i, painter in enumerate((slide_transfer, slide_backup, slide_rescue), 1):
        s = surface(SLIDE_W, SLIDE_H)
        ctx = cairo.Context(s)
        painter(ctx)
        save(s, out, "skin/anima/%d.png" % i)


# ---------------------------------------------------------------- waiting window

WAIT = 320
WAIT_C = (160.0, 160.0)
DISC_R = 136
RING_R = 121


def draw_waiting(out):
    """Background disc; the logo (92, 90) and the version label sit on it."""
    s = surface(WAIT, WAIT)
    ctx = cairo.Context(s)
    cx, cy = WAIT_C
    soft_shadow(ctx, lambda c: circle(c, cx, cy + 5, DISC_R - 2), 9, "#06323a", 0.35)
    circle(ctx, cx, cy, DISC_R)
    ctx.set_source(rad(cx, cy - 40, 0, DISC_R + 40, [(0, WHITE, 1), (0.7, "#f7fbfb", 1), (1, "#e8f2f1", 1)]))
    ctx.fill()
    circle(ctx, cx, cy, DISC_R - 0.5)
    src(ctx, "#d2e0e0")
    ctx.set_line_width(1)
    ctx.stroke()
    # the track the spinner runs on
    circle(ctx, cx, cy, RING_R)
    src(ctx, "#e4eded")
    ctx.set_line_width(5)
    ctx.stroke()
    save(s, out, "skin/waiting.png")


def draw_spinner_frames(out):
    """skin/gif/1..9: a comet running round the track, 40 degrees a frame."""
    cx, cy = WAIT_C
    sweep = math.radians(150)
    for f in range(9):
        s = surface(WAIT, WAIT)
        ctx = cairo.Context(s)
        head = -math.pi / 2 + f * 2 * math.pi / 9
        steps = 60
        ctx.set_line_width(5)
        ctx.set_line_cap(cairo.LINE_CAP_BUTT)
        for i in range(steps):
            t0 = i / float(steps)
            t1 = (i + 1) / float(steps)
            a0 = head - sweep + sweep * t0
            a1 = head - sweep + sweep * t1 + 0.004
            col = mix(CYAN, GREEN, t1)
            src(ctx, col, t1 ** 1.6)
            ctx.new_path()
            ctx.arc(cx, cy, RING_R, a0, a1)
            ctx.stroke()
        hx, hy = cx + RING_R * math.cos(head), cy + RING_R * math.sin(head)
        ctx.set_source(rad(hx, hy, 0, 13, [(0, GREEN, 0.55), (1, GREEN, 0)]))
        circle(ctx, hx, hy, 13)
        ctx.fill()
        circle(ctx, hx, hy, 4.2)
        src(ctx, WHITE)
        ctx.fill()
        circle(ctx, hx, hy, 4.2)
        src(ctx, GREEN)
        ctx.set_line_width(2)
        ctx.stroke()
        save(s, out, "skin/gif/%d.png" % (f + 1))


def draw_light_frames(out):
    """skin/light_gif/1..12: a halo that swells and fades (frame 1 is dark,
    frame 7 the brightest, frame 12 nearly gone, so the loop and the moment
    the window drops the layer are both seamless), with sparkles turning
    slowly the other way round."""
    cx, cy = WAIT_C
    for f in range(12):
        k = 0.5 - 0.5 * math.cos(2 * math.pi * f / 12.0)
        s = surface(WAIT, WAIT)
        ctx = cairo.Context(s)
        if k > 0.001:
            # outer halo just outside the disc
            ctx.set_source(rad(cx, cy, DISC_R - 6, DISC_R + 22,
                               [(0, CYAN, 0.0), (0.25, CYAN, 0.42 * k), (0.6, GREEN, 0.16 * k), (1, GREEN, 0)]))
            circle(ctx, cx, cy, DISC_R + 22)
            ctx.fill()
            # inner glow along the track
            ctx.set_source(rad(cx, cy, RING_R - 22, RING_R + 10,
                               [(0, GREEN, 0), (0.7, GREEN, 0.22 * k), (1, CYAN, 0)]))
            circle(ctx, cx, cy, RING_R + 10)
            ctx.fill()
            for i in range(6):
                ang = -math.pi / 2 - f * math.radians(9) + i * math.pi / 3
                r = DISC_R + 10 + 3 * math.sin(i * 1.7)
                x, y = cx + r * math.cos(ang), cy + r * math.sin(ang)
                size = (3.5 + 2.5 * ((i * 5) % 3) / 2.0) * (0.6 + 0.4 * k)
                star4(ctx, x, y, size)
                src(ctx, WHITE if i % 2 else "#bff6ff", 0.95 * k)
                ctx.fill()
        save(s, out, "skin/light_gif/%d.png" % (f + 1))


# ---------------------------------------------------------------- main

def main():
    out = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUT
    for step in (draw_backgrounds, draw_logo, draw_logo_running, draw_buttons, draw_title_buttons,
                 draw_checkboxes, draw_combo, draw_progress, draw_dots, draw_message_icons,
                 draw_slides, draw_waiting, draw_spinner_frames, draw_light_frames, draw_scrollbar):
        step(out)
    print("skin images written to", out)


if __name__ == "__main__":
    main()
