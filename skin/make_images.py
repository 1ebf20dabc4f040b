#!/usr/bin/env python3
"""Draws every picture of the skin with ImageMagick.

Usage: make_images.py OUTDIR [--montage FILE]

Shapes are drawn at four times their size and scaled down (clean anti-aliased
edges); texts are drawn afterwards at their real size so that the CJK glyphs
stay crisp. The output is the same bytes on every run: PNG time chunks are
left out and GIF frames carry no time stamps.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SS = 4  # supersampling factor for shapes

# One palette for the whole skin.
ACCENT = "#2D7FF9"
ACCENT_HOT = "#4A92FA"
ACCENT_DOWN = "#1F66D1"
TINT = "#E3EEFF"
TINT_HOT = "#F0F6FF"
TINT_DOWN = "#DCE9FE"
WHITE = "#FFFFFF"
PANEL = "#F5F7FA"
SEPARATOR = "#E4E8EE"
FRAME = "#D0D5DD"
TEXT = "#1F2329"
TEXT2 = "#646A73"
PASS = "#50D137"
FAIL = "#EF5D5D"
WARN = "#FF8F1F"
DIS_TEXT = "#C9CDD4"
DIS_BG = "#F2F3F5"

PNG_OPTS = ["-depth", "8", "-strip", "-define", "png:exclude-chunks=date,time",
            "+set", "date:create", "+set", "date:modify"]


def convert_binary():
    for cand in ("/usr/bin/convert", shutil.which("convert")):
        if cand and os.path.exists(cand):
            return cand
    sys.exit("make_images: ImageMagick's convert is missing (apt-get install imagemagick)")


CONVERT = convert_binary()


def run(args):
    subprocess.run([CONVERT] + args, check=True)


def quote(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


# ---------------------------------------------------------------- drawing

class Pic:
    """One picture: shapes (drawn supersampled) and texts (drawn at 1x)."""

    def __init__(self, w, h, bg="none"):
        self.w, self.h, self.bg = w, h, bg
        self.shapes = []
        self.texts = []

    def add(self, mvg):
        self.shapes.append(mvg)
        return self

    def text(self, x, y, s, size=12, color=TEXT, anchor="middle", weight=0.0):
        """Text with its baseline at y; weight > 0 thickens the strokes a little."""
        stroke = f"stroke {color} stroke-width {weight}" if weight else "stroke none"
        self.texts += ["-font", FONT, "-pointsize", str(size), "-draw",
                       f"fill {color} {stroke} text-anchor {anchor} text {x},{y} {quote(s)}"]
        return self

    def args(self):
        """convert arguments that leave the picture as the current image."""
        a = ["-size", f"{self.w * SS}x{self.h * SS}", "xc:none"]
        if self.shapes:
            a += ["-draw", f"scale {SS},{SS} " + " ".join(self.shapes)]
        a += ["-filter", "box", "-resize", f"{self.w}x{self.h}!"]
        if self.bg != "none":
            a += ["-background", self.bg, "-flatten"]
        return a + self.texts

    def save(self, path):
        run(self.args() + PNG_OPTS + [path])


def save_sprite(path, pics):
    """States side by side, left to right (normal, hot, pushed, disabled)."""
    a = []
    for p in pics:
        a += ["("] + p.args() + [")"]
    run(a + ["+append"] + PNG_OPTS + [path])


def save_gif(path, frames, delay_cs=8):
    """An endlessly looping GIF; frames are opaque, so no halo around edges."""
    a = []
    for p in frames:
        a += ["("] + p.args() + ["-alpha", "off", ")"]
    run(["-delay", str(delay_cs), "-dispose", "none"] + a +
        ["+dither", "-colors", "128", "-loop", "0", "+set", "date:create",
         "+set", "date:modify", path])


def rrect(x0, y0, x1, y1, r, fill, stroke="none", sw=1.0):
    return (f"fill {fill} stroke {stroke} stroke-width {sw} "
            f"roundrectangle {x0},{y0} {x1},{y1} {r},{r}")


def circle(cx, cy, r, fill, stroke="none", sw=1.0):
    return f"fill {fill} stroke {stroke} stroke-width {sw} circle {cx},{cy} {cx + r},{cy}"


def arc(cx, cy, r, start, end, color, sw):
    """An open arc from angle start to end (degrees, clockwise from 3 o'clock)."""
    if end - start >= 360:
        return circle(cx, cy, r, "none", color, sw)
    a0, a1 = math.radians(start), math.radians(end)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    large = 1 if end - start > 180 else 0
    return path(f"M {x0:.3f},{y0:.3f} A {r},{r} 0 {large},1 {x1:.3f},{y1:.3f}", "none", color, sw)


def arc_arrow(cx, cy, r, start, end, color, sw, head):
    """An arc with an arrow head at its end (clockwise when end > start)."""
    turn = 1 if end > start else -1
    lo, hi = min(start, end), max(start, end)
    e = math.radians(end)
    ex, ey = cx + r * math.cos(e), cy + r * math.sin(e)
    tx, ty = -math.sin(e) * turn, math.cos(e) * turn        # direction of travel
    nx, ny = math.cos(e), math.sin(e)                       # outward
    tip = [(ex + tx * head, ey + ty * head), (ex + nx * head * 0.85, ey + ny * head * 0.85),
           (ex - nx * head * 0.85, ey - ny * head * 0.85)]
    pts = " ".join(f"{x:.2f},{y:.2f}" for x, y in tip)
    return (arc(cx, cy, r, lo, hi, color, sw) +
            f" fill {color} stroke {color} stroke-width 1 stroke-linejoin round polygon {pts}")


def lines(points, color, sw, fill="none"):
    pts = " ".join(f"{x},{y}" for x, y in points)
    return (f"fill {fill} stroke {color} stroke-width {sw} stroke-linecap round "
            f"stroke-linejoin round polyline {pts}")


def path(d, fill, stroke="none", sw=1.0):
    return (f"fill {fill} stroke {stroke} stroke-width {sw} stroke-linecap round "
            f"stroke-linejoin round path '{d}'")


# ---------------------------------------------------------------- icons
# Each icon draws into the square (cx - s/2, cy - s/2) .. (cx + s/2, cy + s/2)
# in two tones: a line colour and a light fill.

def icon_globe(cx, cy, s, line=ACCENT, fill=TINT):
    r = s * 0.44
    sw = max(1.5, s / 16)
    return " ".join([
        circle(cx, cy, r, fill, line, sw),
        f"fill none stroke {line} stroke-width {sw} ellipse {cx},{cy} {r * 0.42},{r} 0,360",
        lines([(cx - r, cy), (cx + r, cy)], line, sw),
        lines([(cx - r * 0.86, cy - r * 0.5), (cx + r * 0.86, cy - r * 0.5)], line, sw * 0.8),
        lines([(cx - r * 0.86, cy + r * 0.5), (cx + r * 0.86, cy + r * 0.5)], line, sw * 0.8),
    ])


def icon_dns_tag(cx, cy, s, line=ACCENT, fill=TINT):
    """A label tag; the word DNS is written on it as text (see dns_tag_text)."""
    w, h = s * 0.92, s * 0.62
    sw = max(1.5, s / 16)
    x0, y0 = cx - w / 2, cy - h / 2
    return rrect(x0, y0, x0 + w, y0 + h, s * 0.12, fill, line, sw)


def dns_tag_text(pic, cx, cy, s, color=ACCENT):
    size = round(s * 0.34)
    pic.text(cx, cy + size * 0.36, "DNS", size=size, color=color, weight=0.5)


def icon_stack(cx, cy, s, line=ACCENT, fill=TINT):
    """A cylinder of three discs: the resolver cache."""
    rx, ry = s * 0.36, s * 0.12
    sw = max(1.5, s / 16)
    top, bot = cy - s * 0.30, cy + s * 0.30
    body = (f"M {cx - rx},{top} L {cx - rx},{bot} A {rx},{ry} 0 0,0 {cx + rx},{bot} "
            f"L {cx + rx},{top} Z")
    mid1, mid2 = top + (bot - top) / 3, top + 2 * (bot - top) / 3
    return " ".join([
        path(body, fill, line, sw),
        f"fill none stroke {line} stroke-width {sw} ellipse {cx},{mid1} {rx},{ry} 0,180",
        f"fill none stroke {line} stroke-width {sw} ellipse {cx},{mid2} {rx},{ry} 0,180",
        f"fill {WHITE} stroke {line} stroke-width {sw} ellipse {cx},{top} {rx},{ry} 0,360",
    ])


def icon_shield_check(cx, cy, s, line=ACCENT, fill=TINT):
    sw = max(1.5, s / 16)
    w, t, b = s * 0.36, cy - s * 0.42, cy + s * 0.44
    d = (f"M {cx},{t} L {cx + w},{t + s * 0.13} L {cx + w},{cy + s * 0.02} "
         f"Q {cx + w},{b - s * 0.14} {cx},{b} Q {cx - w},{b - s * 0.14} {cx - w},{cy + s * 0.02} "
         f"L {cx - w},{t + s * 0.13} Z")
    return " ".join([
        path(d, fill, line, sw),
        lines([(cx - s * 0.16, cy), (cx - s * 0.03, cy + s * 0.13), (cx + s * 0.18, cy - s * 0.12)],
              line, sw * 1.2),
    ])


def icon_link(cx, cy, s, line=ACCENT, fill=TINT):
    """Two hosts joined by a line: this machine and the server."""
    sw = max(1.5, s / 16)
    r = s * 0.15
    a, b = (cx - s * 0.28, cy + s * 0.2), (cx + s * 0.28, cy - s * 0.2)
    return " ".join([
        lines([a, b], line, sw),
        circle(a[0], a[1], r, fill, line, sw),
        circle(b[0], b[1], r, fill, line, sw),
        circle(cx, cy, s * 0.07, line),
    ])


def icon_broom(cx, cy, s, line=ACCENT, fill=TINT):
    """The cache stack with a sweeping sparkle: clearing it."""
    sw = max(1.5, s / 16)
    sx, sy = cx + s * 0.30, cy - s * 0.30
    k = s * 0.13
    star = (f"M {sx},{sy - k} Q {sx},{sy} {sx + k},{sy} Q {sx},{sy} {sx},{sy + k} "
            f"Q {sx},{sy} {sx - k},{sy} Q {sx},{sy} {sx},{sy - k} Z")
    return " ".join([icon_stack(cx - s * 0.08, cy + s * 0.06, s * 0.86, line, fill),
                     path(star, line, line, sw * 0.6)])


def icon_headset(cx, cy, s, line=ACCENT, fill=TINT):
    sw = max(1.5, s / 16)
    r = s * 0.32
    return " ".join([
        arc(cx, cy + s * 0.02, r, 180, 360, line, sw),
        rrect(cx - r - s * 0.08, cy, cx - r + s * 0.1, cy + s * 0.28, s * 0.06, fill, line, sw),
        rrect(cx + r - s * 0.1, cy, cx + r + s * 0.08, cy + s * 0.28, s * 0.06, fill, line, sw),
        lines([(cx + r, cy + s * 0.28), (cx + r, cy + s * 0.36), (cx + s * 0.06, cy + s * 0.42)],
              line, sw),
    ])


def icon_undo(cx, cy, s, line=ACCENT, fill=TINT):
    sw = max(1.5, s / 16)
    return " ".join([circle(cx, cy, s * 0.46, fill),
                     arc_arrow(cx, cy, s * 0.28, 500, 200, line, sw, s * 0.14)])


# ---------------------------------------------------------------- pictures

def logo(s, tile, mark):
    """The program's mark: a globe on a rounded tile."""
    p = Pic(s, s)
    p.add(rrect(0.5, 0.5, s - 0.5, s - 0.5, s * 0.22, tile))
    p.add(icon_globe(s / 2, s / 2, s * 0.72, mark, tile))
    return p


def make_logos(out, tmp):
    logo(20, WHITE, ACCENT).save(f"{out}/logo.png")        # on the accent title band
    logo(40, ACCENT, WHITE).save(f"{out}/logo_big.png")    # on the login page
    sizes = []
    for s in (16, 32, 48):
        f = f"{tmp}/logo{s}.png"
        logo(s, ACCENT, WHITE).save(f)
        sizes.append(f)
    run(sizes + ["-strip", f"{out}/logo.ico"])


STAGES = {  # file stem: icon
    "net": icon_globe,
    "dns": icon_dns_tag,
    "dns-cache": icon_stack,
}


def stage_pic(icon, size, ring=None):
    """A stage icon (25 px in a 40 px square); ring = angle of the turning arc.
    The animation is opaque on the panel grey of the result rows it turns in."""
    c = size / 2
    p = Pic(size, size, PANEL if ring is not None else "none")
    if ring is not None:
        p.add(arc(c, c, size * 0.45, 0, 360, TINT, 2.5))
        p.add(arc(c, c, size * 0.45, ring, ring + 100, ACCENT, 2.5))
    p.add(icon(c, c, size * 0.62))
    if icon is icon_dns_tag:
        dns_tag_text(p, c, c, size * 0.62)
    return p


def make_stages(out):
    for stem, icon in STAGES.items():
        stage_pic(icon, 40).save(f"{out}/{stem}.png")
        save_gif(f"{out}/{stem}.gif", [stage_pic(icon, 40, a) for a in range(0, 360, 30)])


def det_still(color, mark):
    p = Pic(96, 96)
    p.add(circle(48, 48, 40, color))
    if mark == "ok":
        p.add(lines([(30, 49), (43, 62), (67, 36)], WHITE, 8))
    elif mark == "warn":
        p.add(lines([(48, 26), (48, 54)], WHITE, 8))
        p.add(circle(48, 68, 4.8, WHITE))
    else:
        p.add(lines([(33, 33), (63, 63)], WHITE, 8))
        p.add(lines([(63, 33), (33, 63)], WHITE, 8))
    return p


def det_checking(angle):
    p = Pic(96, 96, WHITE)
    p.add(arc(48, 48, 40, 0, 360, TINT, 6))
    p.add(arc(48, 48, 40, angle, angle + 110, ACCENT, 6))
    p.add(icon_shield_check(48, 48, 44))
    return p


def make_det(out):
    det_still(PASS, "ok").save(f"{out}/det_ok.png")
    det_still(WARN, "warn").save(f"{out}/det_warnning.png")
    det_still(FAIL, "fail").save(f"{out}/det_failed.png")
    save_gif(f"{out}/det_checking.gif", [det_checking(a) for a in range(0, 360, 30)])


RANKS = [  # file, text, colour
    ("rank_free.png", "免费", "#86909C"),
    ("rank_vip.png", "VIP", "#E8A317"),
    ("rank_enterprise.png", "企业", "#722ED1"),
    ("rank_personal.png", "个人", ACCENT),
    ("rank_nat.png", "NAT", "#0FB5AE"),
    ("rank_natmobile.png", "NAT移动", "#E0458F"),
    ("rank_nat_yun.png", "NAT云", "#F77234"),
]


def make_ranks(out):
    for name, text, color in RANKS:
        p = Pic(56, 20)
        p.add(rrect(0.5, 0.5, 55.5, 19.5, 4, color))
        p.text(28, 14.5, text, size=12, color=WHITE, weight=0.3)
        p.save(f"{out}/{name}")


# (fill, edge) of the four states: normal, hot, pushed, disabled.
LOOKS = {
    "primary": [(ACCENT, ACCENT), (ACCENT_HOT, ACCENT_HOT), (ACCENT_DOWN, ACCENT_DOWN),
                (DIS_BG, DIS_TEXT)],
    "secondary": [(WHITE, FRAME), (TINT_HOT, ACCENT_HOT), (TINT_DOWN, ACCENT), (DIS_BG, DIS_TEXT)],
    "card": [(WHITE, SEPARATOR), (TINT_HOT, ACCENT_HOT), (TINT_DOWN, ACCENT), (DIS_BG, SEPARATOR)],
}


def button_states(w, h, look, radius=4):
    """The four state faces of a button of one look."""
    pics = []
    for fill, edge in LOOKS[look]:
        p = Pic(w, h)
        p.add(rrect(0.5, 0.5, w - 0.5, h - 0.5, radius, fill, edge, 1))
        pics.append(p)
    return pics


def make_buttons(out):
    save_sprite(f"{out}/btn_login.png", button_states(330, 36, "primary"))
    save_sprite(f"{out}/btn_primary.png", button_states(282, 36, "primary"))
    save_sprite(f"{out}/btn_ok.png", button_states(76, 28, "primary"))
    save_sprite(f"{out}/btn_cancel.png", button_states(76, 28, "secondary"))
    save_sprite(f"{out}/btn_secondary.png", button_states(84, 36, "secondary"))


DNS_BUTTONS = [  # file, icon, title, subtitle, primary
    ("btn_korveldns.png", icon_shield_check, "切换到Korvel DNS", "推荐：解析记录最及时", True),
    ("btn_commondns.png", icon_shield_check, "切换到推荐DNS", "推荐：解析记录最及时", False),
    ("btn_publicdns.png", icon_globe, "切换到公共DNS", "114.114.114.114", False),
    ("btn_recoverdns.png", icon_undo, "恢复原来的DNS", "还原首次启动时的设置", False),
]


def make_dns_buttons(out):
    """215 x 53 faces with icon, title and subtitle, four states each."""
    for name, icon, title, sub, primary in DNS_BUTTONS:
        pics = button_states(215, 53, "primary" if primary else "secondary")
        for i, p in enumerate(pics):
            disabled = i == 3
            if primary and not disabled:
                line, fill, t1, t2 = WHITE, "none", WHITE, "#D6E6FE"
            else:
                line, fill = (DIS_TEXT, DIS_BG) if disabled else (ACCENT, TINT)
                t1, t2 = (DIS_TEXT, DIS_TEXT) if disabled else (TEXT, TEXT2)
            p.add(icon(30, 26.5, 26, line, fill))
            p.text(54, 24, title, size=14, color=t1, anchor="start", weight=0.2)
            p.text(54, 41, sub, size=12, color=t2, anchor="start")
        save_sprite(f"{out}/{name}", pics)


TILES = [  # file, icon, caption
    ("tile_checkall.png", icon_shield_check, "一键检测"),
    ("tile_checklink.png", icon_link, "链路检测"),
    ("tile_changedns.png", icon_dns_tag, "修改DNS"),
    ("tile_cleancache.png", icon_broom, "清除DNS缓存"),
]


def make_tiles(out):
    w, h = 135, 100
    for name, icon, caption in TILES:
        pics = button_states(w, h, "card", 8)
        for i, p in enumerate(pics):
            line, fill, tc = (DIS_TEXT, DIS_BG, DIS_TEXT) if i == 3 else (ACCENT, TINT, TEXT)
            p.add(icon(w / 2, 38, 38, line, fill))
            if icon is icon_dns_tag:
                dns_tag_text(p, w / 2, 38, 38, line)
            p.text(w / 2, 82, caption, size=14, color=tc)
        save_sprite(f"{out}/{name}", pics)
    w, h = 282, 56
    pics = button_states(w, h, "card", 8)
    for i, p in enumerate(pics):
        line, fill, t1, t2 = ((DIS_TEXT, DIS_BG, DIS_TEXT, DIS_TEXT) if i == 3
                              else (ACCENT, TINT, TEXT, TEXT2))
        p.add(icon_headset(30, 28, 28, line, fill))
        p.text(56, 25, "远程协助", size=14, color=t1, anchor="start", weight=0.2)
        p.text(56, 43, "请技术人员远程帮您排查问题", size=12, color=t2, anchor="start")
        p.add(lines([(262, 22), (268, 28), (262, 34)], DIS_TEXT if i == 3 else TEXT2, 1.5))
    save_sprite(f"{out}/tile_tandrix.png", pics)


def make_caption_buttons(out):
    """Close and minimise glyphs for the title band (14 x 30 each, white)."""
    for name, glyph in (("btn_close.png", "close"), ("btn_mini.png", "mini")):
        pics = []
        for halo in ("none", "#FFFFFF33", "#0000002E"):
            p = Pic(14, 30)
            if halo != "none":
                p.add(circle(7, 15, 7, halo))
            if glyph == "close":
                p.add(lines([(3.5, 11.5), (10.5, 18.5)], WHITE, 1.6))
                p.add(lines([(10.5, 11.5), (3.5, 18.5)], WHITE, 1.6))
            else:
                p.add(lines([(3.5, 15.5), (10.5, 15.5)], WHITE, 1.6))
            pics.append(p)
        save_sprite(f"{out}/{name}", pics)
    pics = []
    for halo, color in (("none", TEXT2), (TINT, ACCENT), (TINT_DOWN, ACCENT_DOWN)):
        p = Pic(24, 24)
        if halo != "none":
            p.add(circle(12, 12, 12, halo))
        p.add(lines([(14, 6.5), (8.5, 12), (14, 17.5)], color, 2))
        pics.append(p)
    save_sprite(f"{out}/btn_return.png", pics)


def checknetwork(phase):
    """This machine and the server; phase None is the still picture."""
    p = Pic(72, 72, WHITE if phase is not None else "none")
    # the machine: a monitor
    p.add(rrect(4, 24, 24, 40, 2.5, TINT, ACCENT, 2))
    p.add(lines([(10, 46), (18, 46)], ACCENT, 2))
    p.add(lines([(14, 40), (14, 46)], ACCENT, 2))
    # the server: two stacked units
    for y in (20, 34):
        p.add(rrect(50, y, 68, y + 12, 2.5, TINT, ACCENT, 2))
        p.add(circle(55, y + 6, 1.5, ACCENT))
    # the link between them: dots, one lit dot travels along
    xs = [30, 35, 40, 45]
    for i, x in enumerate(xs):
        lit = phase is not None and i == phase % len(xs)
        p.add(circle(x, 34, 2.6 if lit else 1.6, ACCENT if lit else "#A9C8FC"))
    return p


def dns_clear(angle):
    """The cache with two turning arrows; angle None is the still picture."""
    p = Pic(96, 96, WHITE if angle is not None else "none")
    a = angle or 0
    p.add(circle(48, 48, 44, TINT))
    for start in (a + 20, a + 200):
        p.add(arc_arrow(48, 48, 34, start, start + 120, ACCENT, 4, 8))
    p.add(icon_stack(48, 48, 40, ACCENT, WHITE))
    return p


def make_pictures(out):
    checknetwork(None).save(f"{out}/checknetwork.png")
    save_gif(f"{out}/checknetwork.gif", [checknetwork(i) for i in range(4)], delay_cs=20)
    dns_clear(None).save(f"{out}/dns_clear.png")
    save_gif(f"{out}/dns_clear.gif", [dns_clear(a) for a in range(0, 360, 30)])


def make_backgrounds(out):
    """The main panel's header band: panel grey with a faint globe on the right."""
    p = Pic(312, 86, PANEL)
    p.add(f"fill {PANEL} stroke none rectangle 0,0 312,86")
    p.add(icon_globe(280, 62, 110, "#E6EBF2", PANEL))
    p.add(f"fill {SEPARATOR} stroke none rectangle 0,85 312,86")
    p.save(f"{out}/bg_header.png")


def make_uninstall(out):
    """The uninstaller's pictures: the program's mark with a badge saying what
    happens to it, and the dimmed close glyph of the progress page."""
    def mark(badge):
        p = Pic(72, 72)
        p.add(rrect(4.5, 4.5, 63.5, 63.5, 13, ACCENT))
        p.add(icon_globe(34, 34, 42, WHITE, ACCENT))
        if badge == "remove":
            p.add(circle(58, 58, 12, WARN, WHITE, 2.5))
            p.add(lines([(52, 58), (64, 58)], WHITE, 3))
        elif badge == "working":
            p.add(circle(58, 58, 12, WHITE, ACCENT, 2.5))
            p.add(arc_arrow(58, 58, 6, 200, 470, ACCENT, 2.2, 3.5))
        return p
    mark("remove").save(f"{out}/un_ask.png")
    mark("working").save(f"{out}/un_working.png")
    done = Pic(72, 72)
    done.add(circle(36, 36, 31, PASS))
    done.add(lines([(23, 37), (32, 46), (50, 27)], WHITE, 6))
    done.save(f"{out}/un_done.png")
    close = Pic(14, 30)
    close.add(lines([(3.5, 11.5), (10.5, 18.5)], "#FFFFFF73", 1.6))
    close.add(lines([(10.5, 11.5), (3.5, 18.5)], "#FFFFFF73", 1.6))
    close.save(f"{out}/un_close_disabled.png")


def make_all(out):
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        make_logos(out, tmp)
    make_stages(out)
    make_det(out)
    make_ranks(out)
    make_buttons(out)
    make_dns_buttons(out)
    make_tiles(out)
    make_caption_buttons(out)
    make_pictures(out)
    make_backgrounds(out)
    make_uninstall(out)


def montage(out, dest):
    """A contact sheet of everything, on a grey ground, for looking at."""
    files = sorted(f for f in os.listdir(out) if f.endswith((".png", ".gif")))
    args = ["montage", "-background", "#BFC5CC", "-font", FONT, "-pointsize", "10",
            "-geometry", "+6+6", "-tile", "6x"]
    for f in files:
        src = f"{out}/{f}" + ("[0]" if f.endswith(".gif") else "")
        args += ["-label", f, src]
    subprocess.run(args + [dest], check=True)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    make_all(sys.argv[1])
    if len(sys.argv) == 4 and sys.argv[2] == "--montage":
        montage(sys.argv[1], sys.argv[3])
