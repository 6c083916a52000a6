"""Full-screen pictures, logos and overlays: the stage, its darkening, the strobes, the intro logos, the
title, the credits, and the engine's two catalogue pictures."""
import math
import random

import numpy as np

from . import layout as L
from .draw import (FONT_BOLD, FONT_COND_BOLD, FONT_REGULAR, Layer, blur, darken, grow, lighten, outlined)
from .sprites import INK

PARTY = [(255, 140, 26), (40, 132, 255), (52, 210, 74), (255, 214, 30), (236, 64, 200), (40, 220, 230)]

# The engine logo: five filled polygons on a 100 x 100 square, in drawing order.
LOGO_POLYGONS = [
    (0x00B922, [(50, 13), (51, 13), (87, 50), (87, 51), (51, 87), (50, 87), (13, 51), (13, 50), (50, 13)]),
    (0xFFC132, [(0, 0), (25, 0), (50, 13), (13, 50), (0, 25), (0, 0)]),
    (0xF5274E, [(100, 0), (75, 0), (51, 13), (87, 50), (100, 25), (100, 0)]),
    (0x3641FF, [(0, 100), (25, 100), (50, 87), (13, 51), (0, 75), (0, 100)]),
    (0x04CDFB, [(100, 100), (75, 100), (51, 87), (87, 51), (100, 75), (100, 100)]),
]


def hexrgb(v):
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)


def engine_logo(size):
    lay = Layer(size, size, ss=8)
    k = size / 100.0
    for colour, pts in LOGO_POLYGONS:
        lay.paint(lay.poly_mask([(x * k, y * k) for x, y in pts]), hexrgb(colour))
    return lay.final()


# ---------------------------------------------------------------- the stage

def make_bg():
    W, H = 1280, 720
    lay = Layer(W, H, ss=2)
    s = lay.ss
    rnd = random.Random(6)
    horizon = 430
    lay.paint(np.ones(lay.px.shape[:2], np.float32), lay.vgrad((14, 8, 40), (96, 24, 120), 0, horizon))
    ys, xs = lay.coords()
    # warm glow behind the DJ
    glow = np.clip(1 - np.hypot((xs - 640) / 520, (ys - 330) / 300), 0, 1) ** 1.6
    lay.paint(glow, (255, 80, 190), 0.55)
    # bokeh lights on the back wall
    for _ in range(70):
        x, y, r = rnd.uniform(0, W), rnd.uniform(20, horizon - 30), rnd.uniform(4, 16)
        col = rnd.choice(PARTY)
        lay.paint(blur(lay.ellipse_mask((x - r, y - r, x + r, y + r)), r * 0.6 * s), col, rnd.uniform(0.25, 0.6))
    # light beams from the truss
    for i in range(9):
        x0 = 80 + i * 140
        x1 = x0 + rnd.uniform(-260, 260)
        beam = lay.poly_mask([(x0 - 8, 40), (x0 + 8, 40), (x1 + 70, horizon + 40), (x1 - 70, horizon + 40)])
        lay.paint(blur(beam, 10 * s) * np.clip(1 - (ys - 40) / 520, 0, 1), PARTY[i % len(PARTY)], 0.28)
    # the truss with its lamps
    lay.paint(lay.rrect_mask((-10, 22, W + 10, 44), 4), (40, 36, 60))
    for x in range(0, W + 40, 40):
        lay.paint(lay.line_mask([(x, 24), (x + 20, 42)], 2.5), (90, 86, 120))
        lay.paint(lay.line_mask([(x + 20, 42), (x + 40, 24)], 2.5), (90, 86, 120))
    for i in range(9):
        x = 80 + i * 140
        lay.paint(lay.rrect_mask((x - 14, 40, x + 14, 62), 5), (30, 26, 44))
        lay.paint(lay.ellipse_mask((x - 9, 50, x + 9, 64)), lighten(PARTY[i % len(PARTY)], 0.5))
    # dance floor in perspective, tiles lit in party colours
    vx, vy = 640, 250
    floor = np.zeros(lay.px.shape[:2], np.float32)
    floor[int(horizon * s):] = 1
    lay.paint(floor, (24, 12, 44))
    rows = [horizon + (H - horizon) * ((k / 8) ** 1.6) for k in range(9)]
    for r in range(8):
        ya, yb = rows[r], rows[r + 1]
        for c in range(-12, 12):
            def xat(col, y):
                return vx + (col * 110) * (y - vy) / (H - vy)
            quad = [(xat(c, ya) + 1.5, ya + 1.5), (xat(c + 1, ya) - 1.5, ya + 1.5),
                    (xat(c + 1, yb) - 1.5, yb - 1.5), (xat(c, yb) + 1.5, yb - 1.5)]
            col = PARTY[(r * 7 + c * 3 + 12) % len(PARTY)] if (r + c) % 2 == 0 else (60, 40, 100)
            lit = 0.75 if (r + c) % 2 == 0 else 0.6
            lay.paint(lay.poly_mask(quad), lay.vgrad(lighten(col, 0.25), darken(col, 0.3), ya, yb), lit)
    lay.paint(np.clip(1 - (ys - horizon) / 40, 0, 1) * (ys >= horizon), (255, 120, 220), 0.35)
    # speaker stacks
    for x0 in (8, W - 148):
        for j, (h0, h1) in enumerate(((250, 380), (380, 560))):
            box = lay.rrect_mask((x0, h0, x0 + 140, h1 - 6), 10)
            outlined(lay, box, lay.vgrad((60, 52, 84), (24, 20, 36), h0, h1), (8, 4, 16), 3, shade=False)
            cy = (h0 + h1) / 2 - 3
            r = (h1 - h0) * 0.33
            lay.paint(lay.ellipse_mask((x0 + 70 - r, cy - r, x0 + 70 + r, cy + r)), (16, 12, 26))
            lay.paint(lay.ellipse_mask((x0 + 70 - r * 0.45, cy - r * 0.45, x0 + 70 + r * 0.45, cy + r * 0.45)),
                      (90, 80, 120))
            ring = np.clip(lay.ellipse_mask((x0 + 70 - r - 3, cy - r - 3, x0 + 70 + r + 3, cy + r + 3))
                           - lay.ellipse_mask((x0 + 70 - r, cy - r, x0 + 70 + r, cy + r)), 0, 1)
            lay.paint(ring, PARTY[j * 3 + (x0 > 100)], 0.9)
    # DJ booth
    booth = lay.poly_mask([(470, 420), (810, 420), (790, 520), (490, 520)])
    outlined(lay, booth, lay.vgrad((70, 50, 110), (30, 20, 56), 420, 520), (8, 4, 16), 3, shade=False)
    lay.paint(lay.rrect_mask((460, 410, 820, 428), 6), (110, 96, 150))
    for k, x in enumerate(range(505, 790, 40)):
        lay.paint(lay.rrect_mask((x, 452, x + 26, 462), 3), PARTY[k % len(PARTY)])
    text = lay.text_mask("ZUMBRIVEL", FONT_BOLD, 24, (640, 492))
    lay.paint(blur(grow(text, 2 * s), 3 * s), (255, 80, 200), 0.9)
    lay.paint(text, (255, 240, 255))
    return lay.final()[..., :3]


def make_bottom_gradient():
    h, w = 720, 1280
    ys = np.arange(h, dtype=np.float64)
    xs = np.arange(w, dtype=np.float64)
    t = np.clip((ys - 237) / (719 - 237), 0, 1)[:, None]
    side = ((xs - 639.5) / 639.5)[None, :] ** 2
    alpha = t ** 1.5 * (128 + 48 * side)  # the sides darken faster: 176 at the bottom corners
    img = np.zeros((h, w, 4), np.uint8)
    alpha = np.round(alpha)
    alpha[238:] = np.maximum(alpha[238:], 1)  # every row below the clear band darkens, if only just
    img[..., 3] = alpha.astype(np.uint8)
    return img


def make_strobe(tint):
    h, w = 740, 3178
    tip_x = 3076.0
    ys = np.arange(h, dtype=np.float64)[:, None]
    xs = np.arange(w, dtype=np.float64)[None, :] + 0.5
    yc = ys + 0.5
    u = (xs - tip_x) / yc * 296.0  # where the ray through the pixel meets y = 296, relative to the tip
    left, right = 1790.0 - tip_x, 3154.0 - tip_x
    a = (u - left) / (right - left)  # 0 at the left edge, 1 at the right
    edge = np.clip(np.minimum(a, 1 - a) / 0.12, 0, 1)
    across = edge * edge * (3 - 2 * edge)
    streaks = 0.86 + 0.14 * np.cos(a * 2 * math.pi * 7)
    along = np.where(yc < 296, 1.0 - 0.5 * (yc / 296.0), 0.5)
    end = np.clip((368.0 - yc) / (368.0 - 296.0), 0, 1)
    end = end * end * (3 - 2 * end)
    alpha = L.STROBE_MAX_ALPHA * across * streaks * along * end
    alpha = np.where((a >= 0) & (a <= 1), alpha, 0)
    img = np.zeros((h, w, 4), np.uint8)
    al = np.clip(np.round(alpha), 0, L.STROBE_MAX_ALPHA).astype(np.uint8)
    img[..., 3] = al
    img[..., :3] = np.where(al[..., None] > 0, np.array(tint, np.uint8), 0)
    return img




# ---------------------------------------------------------------- logos and screens

def _bubble_text(lay, text, font, size, x0, baseline, colours, wave=0.0, outline=7):
    from PIL import ImageFont

    f = ImageFont.truetype(font, size)
    x = x0
    s = lay.ss
    for i, ch in enumerate(text):
        adv = f.getlength(ch)
        dy = wave * math.sin(i * 1.1)
        m = lay.text_mask(ch, font, size, (x + adv / 2, baseline + dy), anchor="ms")
        col = colours[i % len(colours)]
        lay.paint(np.roll(grow(m, (outline + 3) * s), (int(6 * s), int(4 * s)), axis=(0, 1)), (20, 8, 40), 0.55)
        outlined(lay, m, lay.vgrad(lighten(col, 0.55), darken(col, 0.1), baseline - size * 0.75 + dy,
                                   baseline + dy), INK, outline)
        x += adv - size * 0.02


def make_title_logo():
    lay = Layer(1024, 275, ss=2)
    from PIL import ImageFont

    size = 190
    f = ImageFont.truetype(FONT_COND_BOLD, size)
    word = "Zumbrivel"
    width = sum(f.getlength(c) - size * 0.02 for c in word)
    cols = [(255, 140, 26), (40, 132, 255), (52, 210, 74), (255, 214, 30), (236, 64, 200)]
    _bubble_text(lay, word, FONT_COND_BOLD, size, (1024 - width) / 2, 200, cols, wave=10)
    for x, y, r, c in ((40, 60, 16, 3), (990, 48, 14, 4), (70, 230, 10, 1), (960, 225, 12, 2)):
        pts = [(x + (r if k % 2 == 0 else r * 0.45) * math.cos(-math.pi / 2 + k * math.pi / 5),
                y + (r if k % 2 == 0 else r * 0.45) * math.sin(-math.pi / 2 + k * math.pi / 5)) for k in range(10)]
        outlined(lay, lay.poly_mask(pts), PARTY[c], INK, 3)
    tag = lay.text_mask("DANCE  PARTY", FONT_BOLD, 30, (512, 252))
    lay.paint(grow(tag, 4 * lay.ss), INK)
    lay.paint(tag, (255, 255, 255))
    return lay.final()


def make_pvx():
    lay = Layer(1280, 720, ss=2)
    s = lay.ss
    ys, xs = lay.coords()
    lay.paint(np.ones(lay.px.shape[:2], np.float32), lay.radial((60, 20, 90), (6, 2, 14), 640, 360, 800))
    for i, col in enumerate(((40, 220, 230), (236, 64, 200))):
        ring = lay.ellipse_mask((640 - 300 - i * 30, 360 - 300 - i * 30, 640 + 300 + i * 30, 360 + 300 + i * 30))
        inner = lay.ellipse_mask((640 - 292 - i * 30, 360 - 292 - i * 30, 640 + 292 + i * 30, 360 + 292 + i * 30))
        band = np.clip(ring - inner, 0, 1)
        lay.paint(blur(band, 8 * s), col, 0.8)
        lay.paint(band, lighten(col, 0.5))
    text = lay.text_mask("PVX", FONT_BOLD, 250, (640, 350))
    lay.paint(blur(grow(text, 6 * s), 16 * s), (40, 220, 230), 0.9)
    lay.paint(grow(text, 5 * s), INK)
    lay.paint(text, lay.vgrad((255, 255, 255), (160, 240, 255), 250, 450))
    sub = lay.text_mask("P R E S E N T S", FONT_BOLD, 34, (640, 530))
    lay.paint(blur(sub, 4 * s), (236, 64, 200), 0.9)
    lay.paint(sub, (255, 220, 250))
    return lay.final()


def make_made_in_zrb():
    lay = Layer(640, 640, ss=2)
    s = lay.ss
    outer = lay.ellipse_mask((40, 40, 600, 600))
    outlined(lay, outer, lay.vgrad((255, 90, 170), (140, 30, 200), 40, 600), INK, 10, shade=False)
    inner = lay.ellipse_mask((90, 90, 550, 550))
    outlined(lay, inner, lay.vgrad((40, 20, 80), (20, 10, 40), 90, 550), INK, 6, shade=False)
    for k in range(12):
        a = k * math.pi / 6
        x, y = 320 + 250 * math.cos(a), 320 + 250 * math.sin(a)
        lay.paint(lay.ellipse_mask((x - 7, y - 7, x + 7, y + 7)), (255, 240, 120))
    made = lay.text_mask("MADE IN", FONT_BOLD, 64, (320, 215))
    lay.paint(grow(made, 4 * s), INK)
    lay.paint(made, (255, 255, 255))
    zrb = lay.text_mask("ZRB", FONT_BOLD, 190, (320, 360))
    lay.paint(grow(zrb, 8 * s), INK)
    lay.paint(zrb, lay.vgrad((255, 240, 90), (255, 130, 30), 290, 430))
    bar = lay.rrect_mask((170, 445, 470, 490), 22)
    outlined(lay, bar, (40, 220, 230), INK, 4, shade=False)
    st = lay.text_mask("STUDIO", FONT_BOLD, 32, (320, 468))
    lay.paint(st, INK)
    return lay.final()


def make_credits():
    W, H = 686, 524
    lay = Layer(W, H, ss=2)
    s = lay.ss
    rnd = random.Random(19)
    lay.paint(np.ones(lay.px.shape[:2], np.float32), lay.vgrad((40, 14, 80), (110, 30, 130), 0, H))
    for _ in range(90):
        x, y = rnd.uniform(0, W), rnd.uniform(0, H)
        a = rnd.uniform(0, math.pi)
        pts = [(x + 7 * math.cos(a + k * math.pi / 2) * (1.6 if k % 2 else 0.6),
                y + 7 * math.sin(a + k * math.pi / 2) * (1.6 if k % 2 else 0.6)) for k in range(4)]
        lay.paint(lay.poly_mask(pts), rnd.choice(PARTY), 0.7)
    card = lay.rrect_mask((34, 118, W - 34, H - 24), 24)
    lay.paint(blur(card, 8 * s), (0, 0, 0), 0.5)
    outlined(lay, card, lay.vgrad((34, 20, 64), (20, 10, 40), 118, H - 24), INK, 4, shade=False)
    from PIL import ImageFont

    size = 84
    f = ImageFont.truetype(FONT_COND_BOLD, size)
    word = "Zumbrivel"
    width = sum(f.getlength(c) - size * 0.02 for c in word)
    _bubble_text(lay, word, FONT_COND_BOLD, size, (W - width) / 2, 92, PARTY[:5], wave=4, outline=4)
    lines = [
        ("CREDITS", FONT_BOLD, 30, (255, 214, 30)),
        ("A game by the Zumbrivel project", FONT_BOLD, 22, (255, 255, 255)),
        ("", None, 10, None),
        ("Game and engine code", FONT_REGULAR, 17, (160, 220, 255)),
        ("the Zumbrivel team, on the Quadrillo engine", FONT_BOLD, 19, (255, 255, 255)),
        ("Pictures, music and sounds", FONT_REGULAR, 17, (160, 220, 255)),
        ("made by the Zumbrivel project's own generators", FONT_BOLD, 19, (255, 255, 255)),
        ("Fonts", FONT_REGULAR, 17, (160, 220, 255)),
        ("Pixel Small; Debug Sans, derived from DejaVu Sans", FONT_BOLD, 19, (255, 255, 255)),
        ("", None, 10, None),
        ("Thanks for dancing!", FONT_BOLD, 26, (255, 120, 200)),
    ]
    y = 160
    for text, font, size, col in lines:
        if text:
            m = lay.text_mask(text, font, size, (W / 2, y))
            lay.paint(grow(m, 2 * s), INK)
            lay.paint(m, col)
        y += size * 1.55 + 2
    return lay.final()[..., :3]


def make_button():
    lay = Layer(80, 60)
    b = lay.rrect_mask((4, 4, 76, 56), 14)
    outlined(lay, b, lay.vgrad((120, 200, 255), (30, 90, 220), 4, 56), INK, 3)
    gloss = lay.rrect_mask((10, 8, 70, 26), 9)
    lay.paint(gloss, (255, 255, 255), 0.35)
    return lay.final()
