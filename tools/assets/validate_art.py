#!/usr/bin/python3
"""Checks every picture, atlas description, font and engine text resource against the facts the game and
the engine rely on. Prints one line per broken fact, naming the file, and exits 1 if there is any.

    tools/assets/validate_art.py [REPO_ROOT]
"""
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

from artlib import layout as L  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(HERE))
FAILURES = []


def fail(path, fact):
    FAILURES.append(f"{path}: {fact}")


def check(cond, path, fact):
    if not cond:
        fail(path, fact)
    return cond


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


# ---------------------------------------------------------------- containers

def png_chunks(path, data):
    if not check(data[:8] == b"\x89PNG\r\n\x1a\n", path, "not a PNG (bad signature)"):
        return None
    chunks, pos = [], 8
    while pos < len(data):
        if pos + 8 > len(data):
            fail(path, "PNG truncated inside a chunk header")
            return None
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        crc = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])[0]
        check(zlib.crc32(kind + body) & 0xFFFFFFFF == crc, path, f"PNG chunk {kind!r} has a bad CRC")
        chunks.append((kind, body))
        pos += 12 + n
    return chunks


def check_png(path, kind, w, h):
    data = read(path)
    chunks = png_chunks(path, data)
    if chunks is None:
        return None
    kinds = [k for k, _ in chunks]
    check(kinds[0] == b"IHDR" and kinds[-1] == b"IEND", path, "PNG must start with IHDR and end with IEND")
    iw, ih, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    check((iw, ih) == (w, h), path, f"size {iw}x{ih}, must be {w}x{h}")
    check(depth == 8, path, f"bit depth {depth}, must be 8")
    for bad in (b"tIME", b"tEXt", b"zTXt", b"iTXt"):
        check(bad not in kinds, path, f"carries a {bad.decode()} chunk (no metadata, so it regenerates identically)")
    if kind == "palette":
        check(ctype == 3, path, f"colour type {ctype}, must be 3 (8-bit palette)")
        check(b"PLTE" in kinds and b"tRNS" in kinds, path, "palette PNG must have PLTE and a tRNS transparency table")
        if b"tRNS" in kinds:
            check(kinds.index(b"tRNS") < kinds.index(b"IDAT"), path, "tRNS must come before IDAT")
        check(interlace == 0, path, "must not be interlaced")
    else:
        check(ctype == 6, path, f"colour type {ctype}, must be 6 (8-bit RGBA)")
        want = 1 if kind == "rgba-interlaced" else 0
        check(interlace == want, path, "must be interlaced (Adam7)" if want else "must not be interlaced")
    try:
        img = Image.open(os.path.join(ROOT, path))
        img.load()
    except Exception as e:  # a broken file must name itself, not crash the check
        fail(path, f"does not decode: {e}")
        return None
    return np.asarray(img.convert("RGBA"))


def check_jpeg(path, kind, w, h):
    data = read(path)
    if not check(data[:2] == b"\xff\xd8", path, "not a JPEG (no SOI marker)"):
        return None
    pos, sof = 2, None
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            break
        marker = data[pos + 1]
        seg = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2, 0xC3):
            sof = (marker, data[pos + 4:pos + 2 + seg])
            break
        pos += 2 + seg
    if not check(sof is not None, path, "no start-of-frame segment"):
        return None
    marker, body = sof
    want = 0xC2 if kind == "jpeg-progressive" else 0xC0
    check(marker == want, path, f"start-of-frame 0x{marker:02X}, must be 0x{want:02X} "
                                f"({'progressive' if want == 0xC2 else 'baseline'})")
    _, ih, iw, comps = struct.unpack(">BHHB", body[:6])
    check((iw, ih) == (w, h), path, f"size {iw}x{ih}, must be {w}x{h}")
    check(comps == 3, path, f"{comps} components, must be 3")
    try:
        img = Image.open(os.path.join(ROOT, path))
        img.load()
    except Exception as e:
        fail(path, f"does not decode: {e}")
        return None
    return np.asarray(img.convert("RGBA"))


def load_image(path, kind, w, h):
    if not os.path.exists(os.path.join(ROOT, path)):
        fail(path, "missing")
        return None
    return check_jpeg(path, kind, w, h) if kind.startswith("jpeg") else check_png(path, kind, w, h)


# ---------------------------------------------------------------- atlases

def check_atlas(path, spec, images):
    if not os.path.exists(os.path.join(ROOT, path)):
        fail(path, "missing")
        return
    data = read(path)
    check(len(data) == spec["bytes"], path, f"{len(data)} bytes, must be {spec['bytes']}")
    check(all(b < 128 for b in data), path, "must be ASCII")
    check(b"\r" not in data and data.endswith(b"\n"), path, "lines must end in LF alone")
    text = data.decode("ascii", "replace")
    lines = text.split("\n")
    check(lines[0] == '<?xml version="1.0" encoding="UTF-8"?>', path, "first line must be the XML declaration")
    check(lines[1] == '<TextureAtlas imagePath="sprites.png">', path, 'root must be TextureAtlas imagePath="sprites.png"')
    check(re.fullmatch(r"\t<!--.*-->", lines[2]) is not None, path, "third line must be one comment")
    check(lines[-2] == "</TextureAtlas>" and lines[-1] == "", path, "must end with </TextureAtlas> and a LF")
    pat = re.compile(r'\t<SubTexture name="([^"]+)"\tx="(\d+)"\ty="(\d+)"\twidth="(\d+)"\theight="(\d+)"'
                     r'\tframeX="-0"\tframeY="-0"\tframeWidth="(\d+)"\tframeHeight="(\d+)"/>')
    frames = []
    for ln in lines[3:-2]:
        m = pat.fullmatch(ln)
        if not check(m is not None, path, f"SubTexture line not in the fixed shape: {ln!r}"):
            continue
        n, x, y, w, h, fw, fh = m.group(1), *map(int, m.groups()[1:])
        check((fw, fh) == (w, h), path, f"frame {n!r}: frameWidth/frameHeight must equal width/height")
        frames.append((n, x, y, w, h))
    names = [f[0] for f in frames]
    check(names == sorted(names, key=lambda s: s.encode("ascii")), path, "SubTexture elements not in ASCII name order")
    check(len(set(names)) == len(names), path, "frame names repeat")
    want = sorted(spec["frames"], key=lambda f: f[0].encode("ascii"))
    if path in ("assets/images/faces.xml", "assets/images/audience.xml"):
        # free names: only the rectangles and the rules on names are fixed
        check(sorted(f[1:] for f in frames) == sorted(f[1:] for f in want), path, "frame rectangles differ")
        check(all(n.endswith(".png") for n in names), path, "every frame name must end in .png")
    else:
        check(frames == want, path, "frames (names, rectangles) differ from the fixed table")
    if path == "assets/images/faces.xml":
        check(len(frames) == 20, path, "must have 20 frames")
        check(sum(n.endswith("_head.png") for n in names) > 10, path, "most face names must end in _head.png")
        check(any(" " in n and "'" in n for n in names), path, "one face name must hold spaces and an apostrophe")
    if path == "assets/images/audience.xml":
        sizes = sorted((w, h) for _, _, _, w, h in frames)
        want_sizes = sorted([(196, 272)] * 13 + [(174, 267)] * 3 + [(288, 288), (213, 290)])
        check(sizes == want_sizes, path, "must hold 13 frames of 196x272, 3 of 174x267, one 288x288, one 213x290")
    # frames one pixel apart, never overlapping
    for i, a in enumerate(frames):
        for b in frames[i + 1:]:
            if a[1] < b[1] + b[3] + 1 and b[1] < a[1] + a[3] + 1 and a[2] < b[2] + b[4] + 1 and b[2] < a[2] + a[4] + 1:
                fail(path, f"frames {a[0]!r} and {b[0]!r} touch or overlap (they must lie 1 px apart)")
    if spec["image"] is None:
        right = max(x + w for _, x, _, w, _ in frames)
        bottom = max(y + h for _, _, y, _, h in frames)
        check((right, bottom) == (41, 62), path, "confetti frames must span 41 x 62")
        return
    img = images.get(spec["image"])
    if img is None:
        return
    ih, iw = img.shape[:2]
    check(max(x + w for _, x, _, w, _ in frames) == iw - 1, path, "largest right edge must be the image width less one")
    check(max(y + h for _, _, y, _, h in frames) == ih - 1, path, "largest bottom edge must be the image height less one")
    inside = np.zeros((ih, iw), bool)
    for n, x, y, w, h in frames:
        inside[y:y + h, x:x + w] = True
        check(img[y:y + h, x:x + w, 3].max() > 0, spec["image"], f"frame {n!r} is empty")
    check(not img[~inside, 3].any(), spec["image"], f"pixels outside the frames of {os.path.basename(path)} "
                                                   "must be fully transparent")
    return {n: img[y:y + h, x:x + w] for n, x, y, w, h in frames}


def mean_colour(px):
    a = px[..., 3].astype(np.float64) / 255.0
    if a.sum() == 0:
        return np.zeros(3)
    return (px[..., :3] * a[..., None]).sum(axis=(0, 1)) / a.sum()


def nearest(colour, table):
    return min(table, key=lambda k: float(np.sum((np.array(table[k], float) - colour) ** 2)))


def centroid(px):
    a = px[..., 3].astype(np.float64)
    ys, xs = np.mgrid[0:px.shape[0], 0:px.shape[1]]
    return (xs * a).sum() / a.sum(), (ys * a).sum() / a.sum()


def luminance(px):
    c = mean_colour(px)
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


# ---------------------------------------------------------------- per-picture facts

def check_pictures(images, frames):
    # puppet colours read as their names
    djs = {"ORANGE": (255, 140, 0), "BLUE": (0, 100, 255), "GREEN": (0, 200, 60), "YELLOW": (255, 220, 0)}
    for atlas in ("assets/images/torso.xml", "assets/images/head.xml", "assets/images/hand.xml"):
        for n, px in (frames.get(atlas) or {}).items():
            colour = n.split("_")[1].split(".")[0]
            opaque = px[px[..., 3] > 200]
            # the fill colour is the most common saturated colour of the frame
            sat = opaque[(opaque[:, :3].max(axis=1).astype(int) - opaque[:, :3].min(axis=1)) > 80]
            got = nearest(sat[:, :3].mean(axis=0) if len(sat) else np.zeros(3), djs)
            check(got == colour, L.ATLASES[atlas]["image"], f"frame {n!r} reads as {got}, must read as {colour}")
    arrows = frames.get("assets/images/arrows.xml") or {}
    for d, (dx, dy) in {"Up": (0, -1), "Down": (0, 1), "Left": (-1, 0), "Right": (1, 0)}.items():
        px = arrows.get(f"Arrow{d}.png")
        if px is not None:
            # across the arrow, the head (toward the tip) is wider than the shaft
            ink = px[..., 3] > 128
            lines = [ink[48 + 10 * dy] if dy else ink[:, 48 + 10 * dx] for dx, dy in ((dx, dy), (-dx, -dy))]
            check(lines[0].sum() > lines[1].sum() + 10, "assets/images/arrows.png",
                  f"Arrow{d}.png does not point {d.lower()} (its head must lie on that side)")
    boxes = frames.get("assets/images/arrow_boxes.xml") or {}
    for d in ("Left", "Up", "Down", "Right"):
        if f"ArrowBox{d}.png" in boxes:
            off, on, good = (luminance(boxes[f"ArrowBox{d}{s}.png"]) for s in ("", "_Glow", "_Goal"))
            check(off < on and off < good, "assets/images/arrow_boxes.png",
                  f"ArrowBox{d}: the off frame must be darker than its glow and goal frames")

    img = images.get("assets/images/confetti.png")
    if img is not None:
        refs = {"light blue": (135, 206, 250), "green": (40, 200, 40), "pink": (255, 130, 200),
                "purple": (150, 80, 220), "teal": (0, 170, 160), "yellow": (255, 230, 0)}
        for i, name in enumerate(["light blue", "green", "pink", "purple", "teal", "yellow"]):
            cell = img[:, i * 20:(i + 1) * 20]
            check(cell[..., 3].max() == 255, "assets/images/confetti.png", f"piece {i} ({name}) has no opaque pixel")
            got = nearest(mean_colour(cell), refs)
            check(got == name, "assets/images/confetti.png", f"piece {i} reads as {got}, must be {name}")

    img = images.get("assets/images/BG_Bottom_Gradient.png")
    p = "assets/images/BG_Bottom_Gradient.png"
    if img is not None:
        a = img[..., 3].astype(int)
        check(not img[a > 0][:, :3].any(), p, "must be black")
        check(not a[:238].any(), p, "rows 0 to 237 must be fully transparent")
        check(a[238:].any(axis=1).all(), p, "every row below 237 must darken")
        check((np.diff(a[237:], axis=0) >= 0).all(), p, "alpha must rise toward the bottom edge in every column")
        check(a[719, 639] == 128 and a[719, 640] == 128, p, f"bottom middle alpha {a[719, 639]}, must be 128")
        check(a[719, 0] == 176 and a[719, 1279] == 176, p, f"bottom corner alpha {a[719, 0]}, must be 176")
        half = a[238:, 640:]
        check((np.diff(half, axis=1) >= 0).all() and (np.diff(a[238:, :640][:, ::-1], axis=1) >= 0).all(), p,
              "alpha must rise toward the sides")

    img = images.get("assets/images/hud_back.png")
    p = "assets/images/hud_back.png"
    if img is not None:
        a = img[..., 3].astype(int)
        check(not img[a > 0][:, :3].any(), p, "panels must be black")
        panel = np.zeros(a.shape, bool)
        panel[:444, 40:450] = True
        panel[:444, 830:1240] = True
        check(not a[~panel].any(), p, "everything outside the panels x 40-449 / 830-1239, y 0-443 must be transparent")
        check((a[:444][panel[:444]] > 0).all(), p, "the panels must reach from the top edge down to y 443")
        check((a[:380, 40:450] == 128).all() and (a[:380, 830:1240] == 128).all(), p, "panels must be alpha 128 "
                                                                                      "down to about y 390")
        check((np.diff(a[380:444, 40], axis=0) <= 0).all() and a[443, 40] < 40, p, "panels must fade out below y 390")
        check((a == a[:, ::-1]).all(), p, "the two panels must mirror each other about x 639.5")

    img = images.get("assets/images/gameover.png")
    p = "assets/images/gameover.png"
    if img is not None:
        a = img[..., 3]
        box = np.zeros(a.shape, bool)
        box[14:104, 13:635] = True
        check(not a[~box].any(), p, "pixels outside x 13-634, y 14-103 must be transparent")
        check((a == 255).sum() > 0.3 * box.sum(), p, "the banner must be mostly opaque inside its box")

    for p, tint in L.STROBE_TINTS.items():
        img = images.get(p)
        if img is None:
            continue
        a = img[..., 3].astype(int)
        check(a.max() <= 173, p, f"alpha reaches {a.max()}, must stay at most about 173")
        check(a.max() >= 150, p, "the cone is too faint")
        check(not a[369:].any(), p, "must be fully transparent from y 369 down (the cone ends by y 368)")
        lit = img[a > 0][:, :3].astype(int)
        check(np.abs(lit - np.array(tint)).max() <= 3, p, f"colour must be the tint {tint}")
        row = np.flatnonzero(a[296] > 0)
        check(len(row) and abs(row[0] - 1790) <= 20 and abs(row[-1] - 3154) <= 20, p,
              f"at y 296 the cone must span about x 1790-3154 (spans {row[0] if len(row) else '-'}-"
              f"{row[-1] if len(row) else '-'})")
        top = np.flatnonzero(a.any(axis=1))
        if check(len(top) and top[0] <= 3, p, "the cone's tip must touch the top edge"):
            xs = np.flatnonzero(a[top[0]] > 0)
            check(abs(xs.mean() - 3076) <= 10, p, f"the tip must lie near x 3076 (at {xs.mean():.0f})")

    p = "assets/images/made-in-zrb.png"
    img = images.get(p)
    if img is not None:
        check(img[0, 0, 3] == 0 and img[320, 320, 3] == 255, p, "must be an opaque badge on a transparent ground")
        check((img[..., 3] == 255).mean() > 0.5, p, "the badge must be mostly fully opaque")

    for p in ("assets/images/LOGO.png", "assets/images/rating.png", "assets/images/rating_pointer.png",
              "quadrillo/images/ui/button.png"):
        img = images.get(p)
        if img is not None:
            check(img[0, 0, 3] == 0 and (img[..., 3] == 255).sum() > img[..., 3].size * 0.2, p,
                  "must be an opaque shape on a transparent ground")
    img = images.get("assets/images/rating_pointer.png")
    if img is not None:
        widths = (img[..., 3] > 128).sum(axis=1)
        rows = np.flatnonzero(widths)
        check(widths[rows[-1] - 3] < widths.max() / 3, "assets/images/rating_pointer.png", "must point down")


def check_engine_images(images):
    def px(cls):
        return images.get(L.engine_image_path(cls))

    for alt in ("", "Alt"):
        cls = "quadrillo.tile.GraphicAuto" + alt
        img = px(cls)
        p = L.engine_image_path(cls)
        if img is None:
            continue
        tiles = [img[:, k * 8:(k + 1) * 8] for k in range(16)]
        check(len({t.tobytes() for t in tiles}) == 16, p, "the 16 tiles must all differ")
        check((tiles[15][..., 3] == 255).all(), p, "tile 15 (joined on every side) must be a solid interior")
        edges = [tiles[0][0], tiles[0][-1], tiles[0][:, 0], tiles[0][:, -1]]
        check(all((e[1:-1, :3].astype(int).sum(axis=1) < 200).all() for e in edges), p,
              "tile 0 (an isolated block) must have a border on all four sides")
        for k, bit, side in ((1, 1, 0), (2, 2, 3), (4, 4, 1), (8, 8, 2)):
            t = tiles[k]
            edge = [t[0], t[-1], t[:, 0], t[:, -1]][side]
            check((edge[1:-1, :3].astype(int).sum(axis=1) > 200).all(), p,
                  f"tile {k} must be open (no border) on the side of bit {bit}")

    img = px("quadrillo.system.GraphicLogo")
    if img is not None:
        p = L.engine_image_path("quadrillo.system.GraphicLogo")
        for (x, y), colour in (((50, 50), (0x00, 0xB9, 0x22)), ((5, 5), (0xFF, 0xC1, 0x32)),
                               ((94, 5), (0xF5, 0x27, 0x4E)), ((5, 94), (0x36, 0x41, 0xFF)),
                               ((94, 94), (0x04, 0xCD, 0xFB))):
            check(tuple(img[y, x]) == colour + (255,), p, f"pixel ({x}, {y}) must be {colour} of the logo")
    img = px("quadrillo.system.debug._QdrDebugger.GraphicQuadrillo")
    if img is not None:
        p = L.engine_image_path("quadrillo.system.debug._QdrDebugger.GraphicQuadrillo")
        refs = {"yellow": (255, 200, 50), "red": (245, 39, 78), "blue": (54, 65, 255), "cyan": (4, 205, 251),
                "green": (0, 185, 34)}
        for (x, y), want in (((0, 0), "yellow"), ((11, 0), "red"), ((0, 11), "blue"), ((11, 11), "cyan"),
                             ((5, 5), "green"), ((6, 6), "green")):
            got = nearest(img[y, x, :3].astype(float), refs)
            check(got == want and img[y, x, 3] > 200, p, f"pixel ({x}, {y}) must be {want}, is {got}")
    for cls in L.WHITE_ICONS:
        img = px(cls)
        if img is None:
            continue
        p = L.engine_image_path(cls)
        a = img[..., 3]
        check(a.any(), p, "icon is empty")
        check((img[a > 0][:, :3] == 255).all(), p, "icon must be drawn in white on transparent")
        if cls.endswith("GraphicInteractive"):
            check(0 < a.max() < 255, p, "the wand must be translucent")
        elif not cls.endswith("GraphicEraserTool"):
            check(a.max() == 255, p, "icon must be opaque")
    img = px("quadrillo.system.debug.interaction.tools.GraphicCursorCross")
    if img is not None:
        want = np.zeros((11, 11), np.uint8)
        want[5, :] = 255
        want[:, 5] = 255
        check((img[..., 3] == want).all(), L.engine_image_path("quadrillo.system.debug.interaction.tools."
                                                               "GraphicCursorCross"),
              "must be a 1-px cross through row 6 and column 6")
    img = px("quadrillo.system.debug._Window.GraphicWindowHandle")
    if img is not None:
        p = L.engine_image_path("quadrillo.system.debug._Window.GraphicWindowHandle")
        a = img[..., 3]
        check(set(np.unique(a).tolist()) == {0, 0xA6}, p, "pixels must be transparent or at alpha 0xA6")
        colours = {tuple(c) for c in img[a > 0][:, :3].tolist()}
        check(colours == {(0, 0, 0), (255, 255, 255)}, p, "stripes must be black and white pixel pairs")
        ys, xs = np.nonzero(a)
        check(((xs + ys) >= 9).all(), p, "stripes must fill the lower-right triangle only")
    for cls, (px_xy, kind) in {"quadrillo.system.debug.GraphicArrowRight": ((8, 5), "right"),
                               "quadrillo.system.debug.GraphicArrowLeft": ((2, 5), "left")}.items():
        img = px(cls)
        if img is not None:
            cx, _ = centroid(img)
            lean = cx < 5 if kind == "right" else cx > 5  # a triangle's mass sits at its base
            check(lean, L.engine_image_path(cls), f"triangle must point {kind}")

    img = px("quadrillo.system.GraphicVirtualInput")
    if img is not None:
        p = L.engine_image_path("quadrillo.system.GraphicVirtualInput")
        inside = np.zeros(img.shape[:2], bool)
        for n, x, y, w, h in L.VIRTUAL_INPUT_FRAMES:
            inside[y:y + h, x:x + w] = True
            check(img[y:y + h, x:x + w, 3].max() == 255, p, f"frame {n!r} holds no opaque picture")
        check(not img[~inside, 3].any(), p, "pixels outside the eleven frames must be transparent")


def check_texts():
    for cls, size in L.ENGINE_TEXTS.items():
        p = L.ENGINE_TEXT_PATHS[cls]
        if not check(os.path.exists(os.path.join(ROOT, p)), p, "missing"):
            continue
        data = read(p)
        check(len(data) == size, p, f"{len(data)} bytes, must be {size}")
        lines = data.split(b"\r\n")
        check(lines[-1] == b"" and len(lines) == 12, p, "must be 11 lines, each ending in CR LF")
        got = []
        for ln in lines[:-1]:
            m = re.fullmatch(rb"(\w+) = (\d+) (\d+) (\d+) (\d+)", ln)
            if check(m is not None, p, f"line not 'name = x y w h': {ln!r}"):
                got.append((m.group(1).decode(), *map(int, m.groups()[1:])))
        check(got == L.VIRTUAL_INPUT_FRAMES, p, "frames differ from the fixed table (names, order, rectangles)")


def check_fonts():
    from fontTools.misc.timeTools import epoch_diff
    from fontTools.ttLib import TTFont

    fixed = 1767225600 - epoch_diff
    for p, (family, style, full, glyphs, upem) in L.FONTS.items():
        if not check(os.path.exists(os.path.join(ROOT, p)), p, "missing"):
            continue
        data = read(p)
        check(data[:4] == b"\x00\x01\x00\x00", p, "must be a single TrueType font with version 1.0 outlines")
        try:
            f = TTFont(os.path.join(ROOT, p))
            name = f["name"]
        except Exception as e:
            fail(p, f"does not load: {e}")
            continue
        for nid, want in ((1, family), (2, style), (4, full)):
            for plat in ((3, 1, 0x409), (1, 0, 0)):
                rec = name.getName(nid, *plat)
                check(rec is not None and rec.toUnicode() == want, p,
                      f"name {nid} (platform {plat[0]}) is {rec.toUnicode() if rec else None!r}, must be {want!r}")
        for nid in (16, 17):
            check(name.getName(nid, 3, 1, 0x409) is None, p, f"name {nid} would override the family/style")
        check(len(f.getGlyphOrder()) == glyphs, p, f"{len(f.getGlyphOrder())} glyphs, must be {glyphs}")
        check(f["head"].unitsPerEm == upem, p, f"{f['head'].unitsPerEm} units per em, must be {upem}")
        check("glyf" in f and "CFF " not in f, p, "outlines must be TrueType (glyf)")
        check(f["head"].macStyle == 0, p, "macStyle must be 0 (neither bold nor italic)")
        sel = f["OS/2"].fsSelection
        check(sel & 0x40 and not sel & 0x21, p, "fsSelection must say REGULAR, neither bold nor italic")
        check(f["head"].created == fixed and f["head"].modified == fixed, p,
              "font timestamps must be the fixed 2026-01-01 (so it regenerates identically)")
        cmap = f.getBestCmap()
        missing = [c for c in range(32, 127) if c not in cmap]
        check(not missing, p, f"does not cover printable ASCII: missing {''.join(map(chr, missing))!r}")
        latin1 = sum(1 for c in range(0xA0, 0x100) if c in cmap)
        check(latin1 >= 64, p, f"covers {latin1} of the 96 Latin-1 characters 160-255; must cover much of it")
        glyf = f["glyf"]
        empty = [chr(c) for c, g in cmap.items() if c not in (32, 0xA0, 0xAD) and glyf[g].numberOfContours == 0]
        check(not empty, p, f"characters without outlines: {''.join(empty)!r}")
        if p.endswith("pixelsmall.ttf"):
            off_grid = [g for g in f.getGlyphOrder() if glyf[g].numberOfContours > 0
                        and any(x % 256 or y % 256 for x, y in glyf[g].getCoordinates(glyf)[0])]
            check(not off_grid, p, f"pixel glyphs must sit on the 256-unit pixel grid: {off_grid[:5]}")
    lic = os.path.join(HERE, "licenses", "LICENSE-debugsans.txt")
    check(os.path.exists(lic) and "Bitstream" in open(lic, encoding="utf-8").read(), "quadrillo/fonts/debugsans.ttf",
          "its licence must be kept in tools/assets/licenses/LICENSE-debugsans.txt")


def check_tree():
    expected = set(L.all_outputs())
    for p in L.ABSENT_FILES:
        check(not os.path.exists(os.path.join(ROOT, p)), p, "only the path constants name this file; it must not exist")
    # every file under the art's folders is one of ours (each file there becomes an embedded resource)
    for top in ("assets/images", "quadrillo"):
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for fn in files:
                rel = os.path.relpath(os.path.join(dirpath, fn), ROOT).replace(os.sep, "/")
                if rel.startswith("quadrillo/sounds/"):
                    continue
                check(rel in expected, rel, "unexpected file: every file here is embedded as a resource")


def main():
    check_tree()
    images = {}
    specs = dict(L.CATALOGUE_IMAGES)
    specs.update({L.engine_image_path(c): v for c, v in L.ENGINE_IMAGES.items()})
    for p, (kind, w, h) in specs.items():
        img = load_image(p, kind, w, h)
        if img is not None:
            images[p] = img
    frames = {}
    for p, spec in L.ATLASES.items():
        got = check_atlas(p, spec, images)
        if got:
            frames[p] = got
    check_pictures(images, frames)
    check_engine_images(images)
    check_texts()
    check_fonts()
    for line in FAILURES:
        print(line)
    if FAILURES:
        print(f"{len(FAILURES)} fact(s) broken", file=sys.stderr)
        return 1
    print(f"art: {len(images)} pictures, {len(L.ATLASES)} atlas descriptions, {len(L.FONTS)} fonts and "
          f"{len(L.ENGINE_TEXTS)} text resource checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
