"""The game's sprites: arrows, target boxes, the puppet, faces, cats, confetti, HUD pieces."""
import math
import random

import numpy as np

from . import layout as L
from .draw import FONT_BOLD, Layer, blur, darken, grow, lighten, outlined, rotate_pts

INK = (34, 22, 58)  # the dark outline every sprite shares
DIR_ANGLE = {"Up": 0, "Right": 90, "Down": 180, "Left": 270}


def _atlas_canvas(atlas_id):
    kind, w, h = L.CATALOGUE_IMAGES[L.ATLASES[atlas_id]["image"]]
    return np.zeros((h, w, 4), np.uint8)


def _place(img, frame_px, x, y):
    h, w = frame_px.shape[:2]
    img[y:y + h, x:x + w] = frame_px


def _frames(atlas_id):
    return {n: (x, y, w, h) for n, x, y, w, h in L.ATLASES[atlas_id]["frames"]}


# ---------------------------------------------------------------- arrows

def arrow_points(deg, cx=48, cy=48, scale=1.0):
    pts = [(48, 9), (87, 48), (65, 48), (65, 86), (31, 86), (31, 48), (9, 48)]
    pts = [(cx + (x - 48) * scale, cy + (y - 48) * scale) for x, y in pts]
    return rotate_pts(pts, deg, cx, cy)


def arrow_frame(direction):
    lay = Layer(96, 96)
    col = L.ARROW_COLOURS[direction]
    m = lay.poly_mask(arrow_points(DIR_ANGLE[direction], scale=0.93))
    m = blur(m, 1.2 * lay.ss) * 0 + m
    outlined(lay, m, lay.vgrad(lighten(col, 0.45), darken(col, 0.15), 8, 88), INK, 3.5)
    inner = lay.poly_mask(arrow_points(DIR_ANGLE[direction], scale=0.55))
    lay.paint(inner, lighten(col, 0.7), 0.55)
    return lay.final()


def glow_frame():
    lay = Layer(96, 96)
    shape = lay.poly_mask(arrow_points(0, scale=0.93))
    halo = np.clip(blur(grow(shape, 8 * lay.ss), 5 * lay.ss) - shape * 0.85, 0, 1)
    lay.paint(halo, (255, 250, 200), 0.95)
    ring = np.clip(grow(shape, 4 * lay.ss) - grow(shape, 1.5 * lay.ss), 0, 1)
    lay.paint(ring, (255, 255, 255), 0.9)
    return lay.final()


def miss_frame():
    lay = Layer(96, 96)
    m = np.maximum(lay.line_mask([(24, 24), (72, 72)], 15), lay.line_mask([(72, 24), (24, 72)], 15))
    outlined(lay, m, lay.vgrad((255, 110, 110), (200, 20, 40), 20, 76), INK, 3.5)
    return lay.final()


def make_arrows():
    img = _atlas_canvas("assets/images/arrows.xml")
    fr = _frames("assets/images/arrows.xml")
    for d in ("Down", "Left", "Right", "Up"):
        x, y, _, _ = fr[f"Arrow{d}.png"]
        _place(img, arrow_frame(d), x, y)
    _place(img, glow_frame(), *fr["ArrowGlow.png"][:2])
    _place(img, miss_frame(), *fr["XX.png"][:2])
    return img


def box_frame(direction, state):
    lay = Layer(96, 96)
    col = L.ARROW_COLOURS[direction]
    s = lay.ss
    frame = lay.rrect_mask((5, 5, 91, 91), 16)
    hole = lay.rrect_mask((11, 11, 85, 85), 11)
    arrow = lay.poly_mask(arrow_points(DIR_ANGLE[direction], scale=0.72))
    if state == "off":
        lay.paint(hole, (20, 12, 40), 0.45)
        lay.paint(np.clip(frame - hole, 0, 1), (170, 165, 190), 0.9)
        lay.paint(np.clip(grow(arrow, 2.5 * s) - arrow, 0, 1), (200, 196, 215), 0.95)
        lay.paint(arrow, (60, 50, 90), 0.6)
    elif state == "on":
        lay.paint(blur(frame, 3 * s) * 0.9, lighten(col, 0.3))
        lay.paint(hole, darken(col, 0.55), 0.55)
        lay.paint(np.clip(frame - hole, 0, 1), lighten(col, 0.25))
        outlined(lay, arrow, lay.vgrad(lighten(col, 0.6), col, 18, 80), INK, 2.5)
    else:  # "good": the hit flash
        lay.paint(blur(grow(frame, 2 * s), 4 * s), (255, 255, 230), 0.95)
        lay.paint(hole, lighten(col, 0.35), 0.85)
        lay.paint(np.clip(frame - hole, 0, 1), (255, 255, 255))
        outlined(lay, arrow, lay.vgrad((255, 255, 255), lighten(col, 0.4), 18, 80), INK, 2.5)
        ys, xs = lay.coords()
        for k in range(8):  # sparkle rays
            a = k * math.pi / 4 + math.pi / 8
            ray = lay.line_mask([(48 + 30 * math.cos(a), 48 + 30 * math.sin(a)),
                                 (48 + 40 * math.cos(a), 48 + 40 * math.sin(a))], 3)
            lay.paint(ray * hole, (255, 255, 255))
    return lay.final()


def make_arrow_boxes():
    img = _atlas_canvas("assets/images/arrow_boxes.xml")
    for n, x, y, w, h in L.ATLASES["assets/images/arrow_boxes.xml"]["frames"]:
        d = n[len("ArrowBox"):].split("_")[0].split(".")[0]
        state = "on" if "_Glow" in n else "good" if "_Goal" in n else "off"
        _place(img, box_frame(d, state), x, y)
    return img


# ---------------------------------------------------------------- puppet

def torso_frame(col):
    lay = Layer(96, 48)
    body = lay.rrect_mask((6, 4, 90, 45), 14)
    outlined(lay, body, lay.vgrad(lighten(col, 0.35), darken(col, 0.2), 4, 46), INK, 3)
    neck = lay.poly_mask([(36, 4), (60, 4), (48, 18)])
    lay.paint(neck, (255, 255, 255), 0.85)
    stripe = lay.rrect_mask((8, 27, 88, 33), 3)
    lay.paint(stripe * body, lighten(col, 0.75))
    return lay.final()


def head_frame(col):
    lay = Layer(96, 96)
    s = lay.ss
    band = np.clip(lay.ellipse_mask((9, 6, 87, 84)) - lay.ellipse_mask((16, 13, 80, 77)), 0, 1)
    band *= (lay.coords()[0] < 46)
    lay.paint(grow(band, 3 * s), INK)
    lay.paint(band, (70, 62, 96))
    head = lay.ellipse_mask((14, 12, 82, 88))
    outlined(lay, head, lay.radial(lighten(col, 0.45), darken(col, 0.15), 38, 34, 52), INK, 3)
    for x0 in (4, 78):
        cup = lay.rrect_mask((x0, 38, x0 + 14, 66), 6)
        outlined(lay, cup, lay.vgrad((90, 84, 120), (40, 34, 64), 38, 66), INK, 2.5, shade=False)
        lay.paint(lay.rrect_mask((x0 + 4, 43, x0 + 10, 61), 3), lighten(col, 0.2))
    return lay.final()


def hand_frame(col):
    lay = Layer(32, 32)
    m = lay.ellipse_mask((4, 4, 28, 28))
    outlined(lay, m, lay.radial(lighten(col, 0.55), darken(col, 0.1), 13, 12, 16), INK, 2.2)
    return lay.final()


def _puppet(atlas, maker):
    img = _atlas_canvas(atlas)
    for n, x, y, w, h in L.ATLASES[atlas]["frames"]:
        colour = n.split("_")[1].split(".")[0]
        _place(img, maker(L.DJ_COLOURS[colour]), x, y)
    return img


def make_torso():
    return _puppet("assets/images/torso.xml", torso_frame)


def make_head():
    return _puppet("assets/images/head.xml", head_frame)


def make_hand():
    return _puppet("assets/images/hand.xml", hand_frame)


# ---------------------------------------------------------------- faces

FACE_STYLES = {  # eyes, mouth, extra
    "happy_head.png": ("dot", "smile", None),
    "grin_head.png": ("dot", "teeth", None),
    "wink_head.png": ("wink", "smile", None),
    "cool_head.png": ("shades", "smirk", None),
    "oh_head.png": ("wide", "o", None),
    "sing_head.png": ("closed", "open", "note"),
    "laugh_head.png": ("happy", "open", None),
    "star_head.png": ("star", "open", None),
    "love_head.png": ("heart", "smile", None),
    "tongue.png": ("dot", "tongue", None),
    "dizzy_head.png": ("x", "wavy", None),
    "sleepy_head.png": ("closed", "flat", "zz"),
    "focus_head.png": ("wide", "flat", None),
    "hum_head.png": ("happy", "o", "note"),
    "cheeky_head.png": ("wink", "tongue", None),
    "shout_head.png": ("angry", "open", None),
    "smile_head.png": ("happy", "smile", None),
    "blush_head.png": ("dot", "smile", "blush"),
    "party_head.png": ("star", "teeth", None),
    "don't stop me.png": ("shades", "open", None),
}


def face_frame(name):
    eyes, mouth, extra = FACE_STYLES[name]
    lay = Layer(96, 96)
    s = lay.ss
    ex = (36, 60)
    ey = 44
    white, dark = (255, 255, 255), INK
    for i, x in enumerate(ex):
        kind = eyes
        if eyes == "wink":
            kind = "closed" if i == 1 else "dot"
        if kind in ("dot", "wide", "angry"):
            r = 7 if kind == "wide" else 6
            e = lay.ellipse_mask((x - r, ey - r - 1, x + r, ey + r + 1))
            outlined(lay, e, white, dark, 1.6, shade=False)
            pr = 3.2
            lay.paint(lay.ellipse_mask((x - pr + (1 if i == 0 else -1), ey - pr, x + pr + (1 if i == 0 else -1),
                                        ey + pr)), dark)
            lay.paint(lay.ellipse_mask((x - 1.5, ey - 3, x + 0.5, ey - 1)), white)
            if kind == "angry":
                d = 1 if i == 0 else -1
                lay.paint(lay.line_mask([(x - 8 * d, ey - 13), (x + 6 * d, ey - 8)], 3), dark)
        elif kind in ("closed", "happy"):
            pts = ([(x - 7, ey), (x, ey - 6), (x + 7, ey)] if kind == "happy"
                   else [(x - 7, ey - 2), (x, ey + 3), (x + 7, ey - 2)])
            lay.paint(lay.line_mask(pts, 3.2), dark)
        elif kind == "star":
            pts = []
            for k in range(10):
                a = -math.pi / 2 + k * math.pi / 5
                r = 9 if k % 2 == 0 else 4
                pts.append((x + r * math.cos(a), ey + r * math.sin(a)))
            outlined(lay, lay.poly_mask(pts), (255, 230, 60), dark, 1.5, shade=False)
        elif kind == "heart":
            h = np.maximum(lay.ellipse_mask((x - 8, ey - 7, x, ey + 1)), lay.ellipse_mask((x, ey - 7, x + 8, ey + 1)))
            h = np.maximum(h, lay.poly_mask([(x - 7.6, ey - 1.5), (x + 7.6, ey - 1.5), (x, ey + 8)]))
            outlined(lay, h, (255, 70, 120), dark, 1.5, shade=False)
        elif kind == "x":
            m = np.maximum(lay.line_mask([(x - 5, ey - 5), (x + 5, ey + 5)], 3),
                           lay.line_mask([(x + 5, ey - 5), (x - 5, ey + 5)], 3))
            lay.paint(m, dark)
    if eyes == "shades":
        g = np.maximum(lay.rrect_mask((24, 37, 46, 51), 5), lay.rrect_mask((50, 37, 72, 51), 5))
        g = np.maximum(g, lay.line_mask([(44, 41), (52, 41)], 2.5))
        outlined(lay, g, lay.vgrad((70, 60, 110), (10, 6, 24), 37, 51), dark, 1.2, shade=False)
        lay.paint(lay.line_mask([(28, 40), (33, 40)], 1.6), (255, 255, 255), 0.8)
        lay.paint(lay.line_mask([(54, 40), (59, 40)], 1.6), (255, 255, 255), 0.8)
    my = 64
    red = (220, 40, 70)
    if mouth == "smile":
        lay.paint(lay.line_mask([(36, my - 2), (42, my + 3), (48, my + 4), (54, my + 3), (60, my - 2)], 3.2), dark)
    elif mouth == "smirk":
        lay.paint(lay.line_mask([(38, my + 2), (50, my + 2), (58, my - 2)], 3.2), dark)
    elif mouth in ("open", "teeth", "tongue"):
        m = lay.mask(lambda d, s_: d.chord([34 * s_, (my - 10) * s_, 62 * s_, (my + 10) * s_], 0, 180, fill=255))
        outlined(lay, m, red if mouth != "teeth" else (255, 255, 255), dark, 1.8, shade=False)
        if mouth == "teeth":
            lay.paint(lay.line_mask([(36, my + 3), (60, my + 3)], 1.4), dark)
        if mouth == "tongue":
            t = lay.ellipse_mask((42, my + 1, 54, my + 14))
            outlined(lay, t, (255, 130, 160), dark, 1.4, shade=False)
    elif mouth == "o":
        outlined(lay, lay.ellipse_mask((43, my - 5, 53, my + 6)), red, dark, 1.8, shade=False)
    elif mouth == "flat":
        lay.paint(lay.line_mask([(40, my + 1), (56, my + 1)], 3.2), dark)
    elif mouth == "wavy":
        pts = [(38 + i * 2, my + 2 * math.sin(i * 1.1)) for i in range(11)]
        lay.paint(lay.line_mask(pts, 2.8), dark)
    if extra == "blush":
        for x in (27, 69):
            lay.paint(lay.ellipse_mask((x - 6, 53, x + 6, 59)), (255, 110, 140), 0.6)
    elif extra == "note":
        note = np.maximum(lay.ellipse_mask((70, 22, 78, 28)), lay.line_mask([(77, 25), (77, 10), (83, 13)], 2))
        outlined(lay, note, (255, 255, 255), dark, 1.2, shade=False)
    elif extra == "zz":
        for zx, zy, zs in ((68, 22, 8), (79, 12, 6)):
            z = lay.line_mask([(zx, zy), (zx + zs, zy), (zx, zy + zs), (zx + zs, zy + zs)], 2, joint=None)
            outlined(lay, z, (255, 255, 255), dark, 1.0, shade=False)
    lay.zoom(48, 50, 1.3)
    return lay.final()


def make_faces():
    img = _atlas_canvas("assets/images/faces.xml")
    for n, x, y, w, h in L.ATLASES["assets/images/faces.xml"]["frames"]:
        _place(img, face_frame(n), x, y)
    return img


# ---------------------------------------------------------------- cats

CAT_FURS = [
    ((236, 150, 60), "stripes"), ((240, 120, 40), "plain"), ((50, 44, 62), "plain"), ((245, 242, 236), "plain"),
    ((150, 150, 165), "stripes"), ((245, 236, 220), "calico"), ((246, 216, 160), "plain"), ((40, 36, 52), "tux"),
    ((236, 222, 200), "siam"), ((120, 150, 210), "plain"), ((130, 220, 190), "stripes"), ((250, 160, 200), "plain"),
    ((110, 106, 120), "plain"), ((255, 190, 90), "stripes"), ((200, 170, 255), "plain"), ((255, 230, 120), "calico"),
    ((170, 120, 90), "stripes"), ((90, 200, 255), "tux"),
]
EYE_COLOURS = [(90, 200, 90), (255, 200, 40), (80, 170, 255), (240, 140, 40)]


def cat_frame(index, w, h):
    rnd = random.Random(1000 + index)
    fur, pattern = CAT_FURS[index]
    lay = Layer(w, h, ss=3)
    s = lay.ss
    cx = w / 2
    hr = w * 0.31  # head radius
    hy = hr * 1.45 + 10  # leaves room for the ears (and a hat) inside the frame
    dark = darken(fur, 0.35)
    # body: a rounded trunk that runs off the bottom edge (cats rise from below the screen)
    body = lay.ellipse_mask((cx - w * 0.38, hy + hr * 0.55, cx + w * 0.38, h + h * 0.35))
    # raised paws, cheering
    arms = np.zeros_like(body)
    paws = np.zeros_like(body)
    up = rnd.random() < 0.6
    for side in (-1, 1):
        sx = cx + side * w * 0.33
        if up:
            ex, ey = cx + side * w * 0.38, hy - hr * 0.2
        else:
            ex, ey = cx + side * w * 0.18, hy + hr * 1.6
        arms = np.maximum(arms, lay.line_mask([(sx, hy + hr * 1.3), (ex, ey)], w * 0.11))
        paws = np.maximum(paws, lay.ellipse_mask((ex - w * 0.07, ey - w * 0.07, ex + w * 0.07, ey + w * 0.07)))
    ears = np.zeros_like(body)
    inner_ears = np.zeros_like(body)
    for side in (-1, 1):
        bx = cx + side * hr * 0.55
        tip = (cx + side * hr * 0.95, hy - hr * 1.35 + rnd.uniform(-3, 3))
        ears = np.maximum(ears, lay.poly_mask([(bx - hr * 0.45, hy - hr * 0.55), tip, (bx + hr * 0.45, hy - hr * 0.55)]))
        inner_ears = np.maximum(inner_ears, lay.poly_mask(
            [(bx - hr * 0.25, hy - hr * 0.62), (tip[0] - side * hr * 0.06, tip[1] + hr * 0.28),
             (bx + hr * 0.25, hy - hr * 0.62)]))
    head = lay.ellipse_mask((cx - hr, hy - hr * 0.92, cx + hr, hy + hr * 0.92))
    silhouette = np.maximum.reduce([body, arms, paws, ears, head])
    lay.paint(grow(silhouette, 3 * s), INK)
    fill = lay.vgrad(lighten(fur, 0.2), darken(fur, 0.12), 0, h)
    lay.paint(silhouette, fill)
    # markings
    ys, xs = lay.coords()
    if pattern == "stripes":
        # tabby bands curving round the flanks, and three marks on the forehead
        bend = ((xs - cx) / (w * 0.4)) ** 2 * h * 0.05
        bands = (np.sin((ys - bend) / (h * 0.022)) > 0.35) * (np.abs(xs - cx) > w * 0.16)
        lay.paint(bands.astype(np.float32) * body, dark, 0.55)
        for k in (-1, 0, 1):
            lay.paint(lay.line_mask([(cx + k * hr * 0.22, hy - hr * 0.85), (cx + k * hr * 0.16, hy - hr * 0.5)],
                                    hr * 0.09), dark, 0.7)
    elif pattern == "calico":
        for k in range(5):
            px, py, pr = rnd.uniform(cx - w * 0.35, cx + w * 0.35), rnd.uniform(hy + hr * 1.1, h), rnd.uniform(14, 30)
            colour = (230, 120, 40) if k % 2 == 0 else (50, 40, 50)
            lay.paint(lay.ellipse_mask((px - pr, py - pr * 0.8, px + pr, py + pr * 0.8)) * silhouette, colour, 0.9)
        ear_side = 1 if rnd.random() < 0.5 else -1
        patch = lay.ellipse_mask((cx + ear_side * hr * 0.3, hy - hr * 1.4, cx + ear_side * hr * 1.2, hy - hr * 0.35))
        lay.paint(patch * np.maximum(head, ears) * (1 - inner_ears), (230, 120, 40), 0.9)
    elif pattern == "tux":
        bib = lay.ellipse_mask((cx - w * 0.2, hy + hr * 0.5, cx + w * 0.2, h + 30))
        lay.paint(bib * body, (250, 250, 250))
        lay.paint(lay.ellipse_mask((cx - hr * 0.5, hy + hr * 0.05, cx + hr * 0.5, hy + hr * 0.85)), (250, 250, 250))
        lay.paint(paws, (250, 250, 250))
    elif pattern == "siam":
        mask_face = lay.ellipse_mask((cx - hr * 0.55, hy - hr * 0.2, cx + hr * 0.55, hy + hr * 0.9))
        lay.paint(blur(mask_face, 6 * s), (90, 60, 50), 0.85)
        lay.paint(ears * (1 - inner_ears), (90, 60, 50))
        lay.paint(paws, (90, 60, 50))
    lay.paint(inner_ears, (255, 160, 185))
    # belly shine
    lay.paint(lay.ellipse_mask((cx - w * 0.2, hy + hr * 1.15, cx + w * 0.2, h + 20)) * body, (255, 255, 255), 0.18)
    # face
    eye_col = EYE_COLOURS[index % len(EYE_COLOURS)]
    er = hr * 0.2
    for side in (-1, 1):
        ex, ey = cx + side * hr * 0.42, hy - hr * 0.05
        e = lay.ellipse_mask((ex - er, ey - er * 1.15, ex + er, ey + er * 1.15))
        outlined(lay, e, eye_col, INK, 2, shade=False)
        lay.paint(lay.ellipse_mask((ex - er * 0.35, ey - er * 0.95, ex + er * 0.35, ey + er * 0.95)), INK)
        lay.paint(lay.ellipse_mask((ex - er * 0.6, ey - er * 0.8, ex - er * 0.1, ey - er * 0.3)), (255, 255, 255))
    ny = hy + hr * 0.3
    nose = lay.poly_mask([(cx - hr * 0.12, ny), (cx + hr * 0.12, ny), (cx, ny + hr * 0.12)])
    outlined(lay, nose, (255, 120, 150), INK, 1.2, shade=False)
    mouth = lay.line_mask([(cx - hr * 0.22, ny + hr * 0.22), (cx - hr * 0.1, ny + hr * 0.28), (cx, ny + hr * 0.16),
                           (cx + hr * 0.1, ny + hr * 0.28), (cx + hr * 0.22, ny + hr * 0.22)], 2.2)
    lay.paint(mouth, INK)
    for side in (-1, 1):
        for k in (-1, 0, 1):
            lay.paint(lay.line_mask([(cx + side * hr * 0.35, ny + hr * 0.12 + k * 5),
                                     (cx + side * hr * 0.95, ny + hr * 0.05 + k * 9)], 1.3), (255, 255, 255), 0.85)
    # a party hat on some
    if index % 3 == 0:
        hat_col = [(255, 80, 160), (80, 200, 255), (255, 210, 40)][index % 9 // 3]
        tip = (cx + hr * 0.1, max(9, hy - hr * 1.55))
        hat = lay.poly_mask([(cx - hr * 0.35, hy - hr * 0.7), tip, (cx + hr * 0.45, hy - hr * 0.72)])
        outlined(lay, hat, lay.vgrad(lighten(hat_col, 0.3), hat_col, tip[1], hy - hr * 0.7), INK, 2)
        lay.paint(lay.ellipse_mask((tip[0] - 6, tip[1] - 6, tip[0] + 6, tip[1] + 6)), (255, 255, 255))
    out = lay.final()
    return out


def make_audience():
    img = _atlas_canvas("assets/images/audience.xml")
    for i, (n, x, y, w, h) in enumerate(L.ATLASES["assets/images/audience.xml"]["frames"]):
        _place(img, cat_frame(i, w, h), x, y)
    return img


# ---------------------------------------------------------------- strips and HUD

def make_confetti():
    lay = Layer(120, 20)
    for i, (name, col) in enumerate(L.CONFETTI_COLOURS):
        x = i * 20
        shapes = [
            lambda: lay.poly_mask([(x + 3, 7), (x + 17, 3), (x + 17, 13), (x + 3, 17)]),
            lambda: lay.ellipse_mask((x + 3, 3, x + 17, 17)),
            lambda: lay.poly_mask([(x + 10, 2), (x + 18, 10), (x + 10, 18), (x + 2, 10)]),
        ]
        m = shapes[i % 3]()
        outlined(lay, m, lay.vgrad(lighten(col, 0.35), col, 3, 17), darken(col, 0.45), 1.0, shade=False)
    return lay.final()


def make_hud_back():
    img = np.zeros((720, 1280, 4), np.uint8)
    ys = np.arange(720)
    alpha = np.where(ys <= 390, 128.0, np.clip(128.0 * (444 - ys) / (444 - 390), 0, 128))
    alpha = np.where(ys <= 443, np.round(alpha), 0).astype(np.uint8)
    for x0, x1 in ((40, 449), (830, 1239)):
        img[:, x0:x1 + 1, 3] = alpha[:, None]
    return img


def make_rating():
    lay = Layer(250, 50)
    bar = lay.rrect_mask((4, 8, 246, 42), 16)
    xs = lay.coords()[1]
    t = np.clip((xs - 8) / 234, 0, 1)[..., None]
    stops = [(0.0, (235, 40, 60)), (0.4, (255, 150, 30)), (0.7, (255, 225, 40)), (1.0, (60, 220, 90))]
    field = np.zeros(t.shape[:2] + (3,), np.float32)
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        k = np.clip((t - t0) / (t1 - t0), 0, 1)
        seg = (np.array(c0) * (1 - k) + np.array(c1) * k) / 255.0
        field = np.where((t >= t0) & (t <= t1), seg, field)
    outlined(lay, bar, field, INK, 3.5)
    for k in range(1, 10):
        x = 8 + 234 * k / 10
        lay.paint(lay.line_mask([(x, 14), (x, 20 if k % 5 else 26)], 2), (255, 255, 255), 0.8)
    return lay.final()


def make_rating_pointer():
    lay = Layer(44, 51)
    pin = np.maximum(lay.ellipse_mask((5, 3, 39, 37)), lay.poly_mask([(7, 26), (37, 26), (22, 47)]))
    outlined(lay, pin, lay.vgrad((255, 255, 255), (215, 205, 240), 3, 47), INK, 3)
    lay.paint(lay.ellipse_mask((13, 11, 31, 29)), (255, 60, 170))
    lay.paint(lay.ellipse_mask((16, 13, 23, 19)), (255, 200, 235))
    return lay.final()


def make_gameover():
    lay = Layer(648, 118)
    x0, y0, x1, y1 = 13, 14, 635, 104  # the opaque box, exclusive right/bottom
    o = 3.5
    ribbon = lay.poly_mask([(x0 + o, y0 + o), (x1 - o, y0 + o), (x1 - 40, (y0 + y1) / 2), (x1 - o, y1 - o),
                            (x0 + o, y1 - o), (x0 + 40, (y0 + y1) / 2)])
    outlined(lay, ribbon, lay.vgrad((130, 60, 220), (60, 20, 120), y0, y1), INK, o, shade=False)
    plate = lay.rrect_mask((x0 + 60, y0 + 10, x1 - 60, y1 - 10), 18)
    outlined(lay, plate, lay.vgrad((255, 90, 170), (190, 20, 110), y0 + 10, y1 - 10), INK, 3)
    text = lay.text_mask("GAME OVER", FONT_BOLD, 58, (324, 59))
    lay.paint(grow(text, 5 * lay.ss), INK)
    lay.paint(text, lay.vgrad((255, 255, 255), (255, 230, 120), 36, 82))
    out = lay.final()
    keep = np.zeros(out.shape[:2], bool)
    keep[y0:y1, x0:x1] = True
    out[~keep] = 0
    return out
