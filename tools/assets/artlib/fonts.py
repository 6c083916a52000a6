"""The two fonts: "Pixel Small", our own pixel design, and "Debug Sans", a renamed subset of DejaVu Sans.

Both are written with fixed timestamps so they regenerate byte for byte.
"""
import io
import unicodedata

from fontTools.agl import UV2AGL
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import epoch_diff
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FIXED_TIME = 1767225600 - epoch_diff  # 2026-01-01 00:00 UTC, in the font's 1904 epoch
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# ---------------------------------------------------------------- Pixel Small
# Each glyph: rows separated by "|", "#" = ink. Row 0 is the top of a capital, row 6 sits on the baseline,
# rows 7 and 8 are descenders. Widths vary per glyph; one empty pixel column follows every glyph.
GLYPHS = {
    " ": "...|...|...|...|...|...|...",
    "!": "#|#|#|#|#|.|#",
    '"': "#.#|#.#|...|...|...|...|...",
    "#": ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#.",
    "$": "..#..|.####|#.#..|.###.|..#.#|####.|..#..",
    "%": "##...|##..#|...#.|..#..|.#...|#..##|...##",
    "&": ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#",
    "'": "#|#|.|.|.|.|.",
    "(": "..#|.#.|#..|#..|#..|.#.|..#",
    ")": "#..|.#.|..#|..#|..#|.#.|#..",
    "*": ".....|..#..|#.#.#|.###.|#.#.#|..#..|.....",
    "+": ".....|..#..|..#..|#####|..#..|..#..|.....",
    ",": "..|..|..|..|..|.#|.#|#.",
    "-": "....|....|....|####|....|....|....",
    ".": ".|.|.|.|.|.|#",
    "/": "....#|....#|...#.|..#..|.#...|#....|#....",
    "0": ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.",
    "1": "..#..|.##..|..#..|..#..|..#..|..#..|.###.",
    "2": ".###.|#...#|....#|...#.|..#..|.#...|#####",
    "3": "#####|...#.|..#..|...#.|....#|#...#|.###.",
    "4": "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.",
    "5": "#####|#....|####.|....#|....#|#...#|.###.",
    "6": "..##.|.#...|#....|####.|#...#|#...#|.###.",
    "7": "#####|....#|...#.|..#..|.#...|.#...|.#...",
    "8": ".###.|#...#|#...#|.###.|#...#|#...#|.###.",
    "9": ".###.|#...#|#...#|.####|....#|...#.|.##..",
    ":": ".|.|#|.|.|#|.",
    ";": "..|..|.#|..|..|.#|.#|#.",
    "<": "...#|..#.|.#..|#...|.#..|..#.|...#",
    "=": ".....|.....|#####|.....|#####|.....|.....",
    ">": "#...|.#..|..#.|...#|..#.|.#..|#...",
    "?": ".###.|#...#|....#|...#.|..#..|.....|..#..",
    "@": ".###.|#...#|#.###|#.#.#|#.###|#....|.####",
    "A": ".###.|#...#|#...#|#####|#...#|#...#|#...#",
    "B": "####.|#...#|#...#|####.|#...#|#...#|####.",
    "C": ".###.|#...#|#....|#....|#....|#...#|.###.",
    "D": "###..|#..#.|#...#|#...#|#...#|#..#.|###..",
    "E": "#####|#....|#....|####.|#....|#....|#####",
    "F": "#####|#....|#....|####.|#....|#....|#....",
    "G": ".###.|#...#|#....|#.###|#...#|#...#|.####",
    "H": "#...#|#...#|#...#|#####|#...#|#...#|#...#",
    "I": "###|.#.|.#.|.#.|.#.|.#.|###",
    "J": "..###|...#.|...#.|...#.|...#.|#..#.|.##..",
    "K": "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",
    "L": "#....|#....|#....|#....|#....|#....|#####",
    "M": "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",
    "N": "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#",
    "O": ".###.|#...#|#...#|#...#|#...#|#...#|.###.",
    "P": "####.|#...#|#...#|####.|#....|#....|#....",
    "Q": ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#",
    "R": "####.|#...#|#...#|####.|#.#..|#..#.|#...#",
    "S": ".####|#....|#....|.###.|....#|....#|####.",
    "T": "#####|..#..|..#..|..#..|..#..|..#..|..#..",
    "U": "#...#|#...#|#...#|#...#|#...#|#...#|.###.",
    "V": "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",
    "W": "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.",
    "X": "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#",
    "Y": "#...#|#...#|#...#|.#.#.|..#..|..#..|..#..",
    "Z": "#####|....#|...#.|..#..|.#...|#....|#####",
    "[": "###|#..|#..|#..|#..|#..|###",
    "\\": "#....|#....|.#...|..#..|...#.|....#|....#",
    "]": "###|..#|..#|..#|..#|..#|###",
    "^": "..#..|.#.#.|#...#|.....|.....|.....|.....",
    "_": ".....|.....|.....|.....|.....|.....|.....|#####",
    "`": "#.|.#|..|..|..|..|..",
    "a": ".....|.....|.###.|....#|.####|#...#|.####",
    "b": "#....|#....|#.##.|##..#|#...#|#...#|####.",
    "c": ".....|.....|.###.|#....|#....|#...#|.###.",
    "d": "....#|....#|.##.#|#..##|#...#|#...#|.####",
    "e": ".....|.....|.###.|#...#|#####|#....|.###.",
    "f": "..##|.#..|.#..|###.|.#..|.#..|.#..",
    "g": ".....|.....|.####|#...#|#...#|.####|....#|....#|.###.",
    "h": "#....|#....|#.##.|##..#|#...#|#...#|#...#",
    "i": "#|.|#|#|#|#|#",
    "j": "...#|....|..##|...#|...#|...#|...#|#..#|.##.",
    "k": "#...|#...|#..#|#.#.|##..|#.#.|#..#",
    "l": "##.|.#.|.#.|.#.|.#.|.#.|###",
    "m": ".....|.....|##.#.|#.#.#|#.#.#|#.#.#|#.#.#",
    "n": ".....|.....|#.##.|##..#|#...#|#...#|#...#",
    "o": ".....|.....|.###.|#...#|#...#|#...#|.###.",
    "p": ".....|.....|####.|#...#|#...#|####.|#....|#....|#....",
    "q": ".....|.....|.####|#...#|#...#|.####|....#|....#|....#",
    "r": ".....|.....|#.##.|##..#|#....|#....|#....",
    "s": ".....|.....|.####|#....|.###.|....#|####.",
    "t": ".#..|.#..|####|.#..|.#..|.#..|..##",
    "u": ".....|.....|#...#|#...#|#...#|#..##|.##.#",
    "v": ".....|.....|#...#|#...#|#...#|.#.#.|..#..",
    "w": ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.",
    "x": ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#",
    "y": ".....|.....|#...#|#...#|#...#|.####|....#|....#|.###.",
    "z": ".....|.....|#####|...#.|..#..|.#...|#####",
    "{": "..#|.#.|.#.|#..|.#.|.#.|..#",
    "|": "#|#|#|#|#|#|#",
    "}": "#..|.#.|.#.|..#|.#.|.#.|#..",
    "~": ".....|.....|.#...|#.#.#|...#.|.....|.....",
    # Latin-1 signs
    "\u00a0": "...|...|...|...|...|...|...",
    "\u00a1": "#|.|#|#|#|#|#",
    "\u00a2": "..#..|..#..|.####|#.#..|#.#..|.####|..#..",
    "\u00a3": "..##.|.#..#|.#...|###..|.#...|.#..#|#####",
    "\u00a5": "#...#|.#.#.|..#..|#####|..#..|#####|..#..",
    "\u00a9": ".#####.|#.....#|#..##.#|#.#...#|#..##.#|#.....#|.#####.",
    "\u00ab": ".....|..#.#|.#.#.|#.#..|.#.#.|..#.#|.....",
    "\u00b0": ".#.|#.#|.#.|...|...|...|...",
    "\u00b1": "..#..|..#..|#####|..#..|..#..|.....|#####",
    "\u00b7": ".|.|.|#|.|.|.",
    "\u00bb": ".....|#.#..|.#.#.|..#.#|.#.#.|#.#..|.....",
    "\u00bf": "..#..|.....|..#..|.#...|#....|#...#|.###.",
    "\u00d7": ".....|#...#|.#.#.|..#..|.#.#.|#...#|.....",
    "\u00f7": ".....|..#..|.....|#####|.....|..#..|.....",
    # Latin-1 letters without a decomposition
    "\u00c6": ".####|#.#..|#.#..|#####|#.#..|#.#..|#.###",
    "\u00d0": ".###..|.#..#.|.#...#|####.#|.#...#|.#..#.|.###..",
    "\u00d8": ".###.|#..##|#.#.#|#.#.#|#.#.#|##..#|.###.",
    "\u00de": "#....|####.|#...#|#...#|####.|#....|#....",
    "\u00df": ".##..|#..#.|#..#.|#.#..|#..#.|#...#|#.##.",
    "\u00e6": ".....|.....|##.#.|..#.#|.####|#.#..|.#.##",
    "\u00f0": ".#.#.|..#..|.#.#.|....#|.####|#...#|.###.",
    "\u00f8": ".....|.....|.###.|#..##|#.#.#|##..#|.###.",
    "\u00fe": "#....|#....|####.|#...#|#...#|####.|#....|#....",
}
DOTLESS_I = "#|#|#|#|#"  # rows 2-6
ACCENTS = {  # wide (5) and narrow (3) forms; the last row sits right above the letter
    "\u0300": (".#...|..#..", "#..|.#."),
    "\u0301": ("...#.|..#..", "..#|.#."),
    "\u0302": ("..#..|.#.#.", ".#.|#.#"),
    "\u0303": (".##.#|#.##.", ".##|##."),
    "\u0308": (".#.#.|.....", "#.#|..."),
    "\u030a": ("..#..|.#.#.|..#..", ".#.|#.#|.#."),
}
CEDILLA = "..#..|.##.."
SIGNS = [0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A5, 0x00A9, 0x00AB, 0x00B0, 0x00B1, 0x00B7, 0x00BB, 0x00BF]
PIXEL = 256  # font units per pixel: 8 pixels to the em


def _rows(art):
    return art.split("|")


def _glyph_bitmap(ch):
    """(top_row, rows) for a character: its pixel rows and the row index of the first one."""
    if ch in GLYPHS:
        return 0, _rows(GLYPHS[ch])
    decomp = unicodedata.decomposition(ch).split()
    base, mark = chr(int(decomp[0], 16)), chr(int(decomp[1], 16))
    if base == "i":
        top, rows = 2, _rows(DOTLESS_I)
    else:
        top, rows = _glyph_bitmap(base)
    # the letter's own top: capitals and ascenders start at row 0, x-height letters at row 2
    ink_top = next(i for i, r in enumerate(rows) if "#" in r) + top
    if mark == "\u0327":
        acc = _rows(CEDILLA)
        width = max(len(rows[0]), len(acc[0]))
        rows = [r.center(width, ".") for r in rows]
        rows += ["." * width] * (9 - top - len(rows))
        for k, a in enumerate(acc):
            rows[7 - top + k] = "".join("#" if "#" in (p, q) else "." for p, q in zip(rows[7 - top + k],
                                                                                       a.center(width, ".")))
        return top, rows
    wide, narrow = ACCENTS[mark]
    acc = _rows(narrow if len(rows[0]) <= 3 else wide)
    width = max(len(rows[0]), len(acc[0]))
    acc_top = ink_top - len(acc)
    new_top = min(top, acc_top)
    out = ["." * width] * (top - new_top) + [r.center(width, ".") for r in rows]
    for k, a in enumerate(acc):
        i = acc_top + k - new_top
        out[i] = "".join("#" if "#" in (p, q) else "." for p, q in zip(out[i], a.center(width, ".")))
    return new_top, out


def pixel_characters():
    chars = [chr(c) for c in range(32, 127)] + [chr(c) for c in SIGNS]
    chars += [chr(c) for c in range(0xC0, 0x100)]
    return chars


def _glyph_name(ch):
    return UV2AGL.get(ord(ch), "uni%04X" % ord(ch))


def _draw_bitmap(top, rows):
    pen = TTGlyphPen(None)
    for r, row in enumerate(rows):
        y0 = (6 - (top + r)) * PIXEL
        y1 = y0 + PIXEL
        x = 0
        while x < len(row):
            if row[x] != "#":
                x += 1
                continue
            start = x
            while x < len(row) and row[x] == "#":
                x += 1
            # one run of pixels as a clockwise rectangle
            pen.moveTo((start * PIXEL, y0))
            pen.lineTo((start * PIXEL, y1))
            pen.lineTo((x * PIXEL, y1))
            pen.lineTo((x * PIXEL, y0))
            pen.closePath()
    return pen.glyph()


def _notdef():
    pen = TTGlyphPen(None)
    for (x0, y0, x1, y1), cw in (((0, 0, 5 * PIXEL, 7 * PIXEL), True), ((PIXEL, PIXEL, 4 * PIXEL, 6 * PIXEL), False)):
        pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if not cw:
            pts.reverse()
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph()


def _save(font):
    font["head"].created = FIXED_TIME
    font["head"].modified = FIXED_TIME
    font.recalcTimestamp = False
    buf = io.BytesIO()
    font.save(buf)
    return buf.getvalue()


def build_pixel_small():
    chars = pixel_characters()
    order = [".notdef"] + [_glyph_name(c) for c in chars]
    glyphs = {".notdef": _notdef()}
    metrics = {".notdef": (6 * PIXEL, 0)}
    for ch in chars:
        top, rows = _glyph_bitmap(ch)
        name = _glyph_name(ch)
        glyphs[name] = _draw_bitmap(top, rows)
        metrics[name] = ((len(rows[0]) + 1) * PIXEL, 0)
    fb = FontBuilder(2048, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord(c): _glyph_name(c) for c in chars})
    fb.setupGlyf(glyphs)
    # left side bearings follow the outlines (xMin); FontBuilder wants them given
    glyf = fb.font["glyf"]
    fb.setupHorizontalMetrics({n: (adv, getattr(glyf[n], "xMin", 0)) for n, (adv, _) in metrics.items()})
    fb.setupHorizontalHeader(ascent=8 * PIXEL, descent=-2 * PIXEL)
    fb.setupNameTable({
        "copyright": "Copyright (c) 2026 the Zumbrivel project.",
        "familyName": "Pixel",
        "styleName": "Small",
        "uniqueFontIdentifier": "Zumbrivel: Pixel Small: 1.000",
        "fullName": "Pixel Small",
        "version": "Version 1.000",
        "psName": "Pixel-Small",
    })
    fb.setupOS2(sTypoAscender=8 * PIXEL, sTypoDescender=-2 * PIXEL, sTypoLineGap=0, usWinAscent=10 * PIXEL,
                usWinDescent=2 * PIXEL, usWeightClass=400, fsSelection=0x40, sxHeight=5 * PIXEL,
                sCapHeight=7 * PIXEL, achVendID="ZRBV", fsType=0)
    fb.setupPost(isFixedPitch=0)
    head = fb.font["head"]
    head.fontRevision = 1.0
    head.macStyle = 0
    head.flags = 0x000B
    return _save(fb.font)


# ---------------------------------------------------------------- Debug Sans

DEBUG_GLYPHS = 263


def build_debug_sans():
    from fontTools import subset
    from fontTools.ttLib.scaleUpem import scale_upem

    base = [c for c in range(32, 127)] + [c for c in range(0xA0, 0x100)]
    extra_pool = list(range(0x100, 0x180)) + [0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC]
    src = TTFont(DEJAVU, recalcTimestamp=False)
    cmap = src.getBestCmap()

    def subset_with(codes):
        f = TTFont(DEJAVU, recalcTimestamp=False)
        opts = subset.Options()
        opts.layout_features = []
        opts.hinting = False
        opts.notdef_outline = True
        opts.glyph_names = True
        opts.name_IDs = ["*"]
        opts.name_languages = ["*"]
        opts.drop_tables += ["FFTM", "GSUB", "GPOS", "GDEF", "kern", "gasp", "MATH"]
        s = subset.Subsetter(opts)
        s.populate(unicodes=codes)
        s.subset(f)
        return f

    codes = [c for c in base if c in cmap]
    # add Latin Extended-A and a few punctuation marks until the glyph count is exactly right
    for c in extra_pool:
        if c not in cmap:
            continue
        trial = subset_with(codes + [c])
        n = len(trial.getGlyphOrder())
        if n <= DEBUG_GLYPHS:
            codes.append(c)
        if n == DEBUG_GLYPHS:
            break
    font = subset_with(codes)
    assert len(font.getGlyphOrder()) == DEBUG_GLYPHS, len(font.getGlyphOrder())
    scale_upem(font, 1000)
    name = font["name"]
    copyright_text = ("Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of "
                      "Bitstream, Inc. DejaVu changes are in public domain. Debug Sans is a renamed, subset and "
                      "rescaled version of DejaVu Sans made by the Zumbrivel project.")
    licence = next((r.toUnicode() for r in name.names if r.nameID == 13), "")
    name.names = []
    for nid, text in ((0, copyright_text), (1, "Debug Sans"), (2, "Regular"),
                      (3, "Zumbrivel: Debug Sans: 1.000"), (4, "Debug Sans"), (5, "Version 1.000"),
                      (6, "DebugSans"), (13, licence)):
        if text:
            name.setName(text, nid, 3, 1, 0x409)
            name.setName(text, nid, 1, 0, 0)
    head = font["head"]
    head.fontRevision = 1.0
    head.macStyle = 0
    os2 = font["OS/2"]
    os2.fsSelection = (os2.fsSelection & ~0x61) | 0x40
    os2.usWeightClass = 400
    os2.achVendID = "ZRBV"
    return _save(font)
