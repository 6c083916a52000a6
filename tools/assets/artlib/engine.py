"""The engine's built-in pictures: auto-tile sheets, the virtual pad, the logo and the debugger icons."""
import numpy as np

from . import layout as L
from .draw import FONT_BOLD, Layer, darken, grow, lighten, outlined
from .screens import engine_logo
from .sprites import INK

WHITE = (255, 255, 255)


def _from_art(rows, colour=WHITE, alpha=255):
    h, w = len(rows), len(rows[0])
    img = np.zeros((h, w, 4), np.uint8)
    for y, row in enumerate(rows):
        assert len(row) == w
        for x, ch in enumerate(row):
            if ch == "#":
                img[y, x] = (*colour, alpha)
    return img


def _mirror_quadrant(q, size):
    rows = [[" "] * size for _ in range(size)]
    n = len(q)
    for y in range(n):
        for x in range(n):
            if q[y][x] == "#":
                for yy, xx in ((y, x), (y, size - 1 - x), (size - 1 - y, x), (size - 1 - y, size - 1 - x)):
                    rows[yy][xx] = "#"
    return ["".join(r) for r in rows]


ICON_ART = {
    "GraphicArrowRight": [
        "...........",
        "..#........",
        "..##.......",
        "..###......",
        "..####.....",
        "..#####....",
        "..####.....",
        "..###......",
        "..##.......",
        "..#........",
        "...........",
    ],
    "GraphicBitmapLog": [
        "...........",
        ".........#.",
        "........##.",
        ".......###.",
        "......####.",
        ".....#####.",
        "....######.",
        "...#######.",
        "..########.",
        ".#########.",
        "...........",
    ],
    "GraphicConsole": [
        "...........",
        ".##........",
        "..##.......",
        "...##......",
        "....##.....",
        ".....##....",
        "....##.....",
        "...##......",
        "..##.......",
        ".##........",
        "...........",
    ],
    "GraphicLog": [
        "...........",
        ".#########.",
        "...........",
        ".#########.",
        "...........",
        ".#########.",
        "...........",
        ".#########.",
        "...........",
        ".#########.",
        "...........",
    ],
    "GraphicStats": [
        "...........",
        "........##.",
        "........##.",
        "........##.",
        "....##..##.",
        "....##..##.",
        "....##..##.",
        "....##..##.",
        ".##.##..##.",
        ".##.##..##.",
        "...........",
    ],
    "GraphicWatch": [
        "...........",
        "..####.....",
        ".#....#....",
        "#......#...",
        "#......#...",
        "#......#...",
        "#......#...",
        ".#....##...",
        "..#####.#..",
        "........##.",
        ".........##",
    ],
    "GraphicCloseButton": [
        "##....##",
        "###..###",
        ".######.",
        "..####..",
        "..####..",
        ".######.",
        "###..###",
        "##....##",
    ],
    "GraphicMoverTool": [
        ".....#.....",
        "....###....",
        "...#####...",
        ".#...#...#.",
        "##...#...##",
        "###########",
        "##...#...##",
        ".#...#...#.",
        "...#####...",
        "....###....",
        ".....#.....",
    ],
    "GraphicCursorCross": ["#####" + "#" * 1 + "#####" if y == 5 else ".....#....." for y in range(11)],
    "GraphicMaximizeButton": _mirror_quadrant(["###..", "##...", "#.#..", "...#.", "....."], 10),
    "GraphicMinimizeButton": _mirror_quadrant(["#....", ".#.#.", "..##.", ".###.", "....."], 10),
}
ICON_ART["GraphicArrowLeft"] = [r[::-1] for r in ICON_ART["GraphicArrowRight"]]


def _wire_cube():
    grid = [["."] * 11 for _ in range(11)]

    def square(x0, y0, n):
        for k in range(n + 1):
            for x, y in ((x0 + k, y0), (x0 + k, y0 + n), (x0, y0 + k), (x0 + n, y0 + k)):
                grid[y][x] = "#"

    square(0, 3, 7)  # front face
    square(3, 0, 7)  # back face
    for x, y in ((0, 3), (7, 3), (0, 10), (7, 10)):  # the receding edges
        for k in (1, 2):
            grid[y - k][x + k] = "#"
    return ["".join(r) for r in grid]


ICON_ART["GraphicDrawDebug"] = _wire_cube()


def icon(cls):
    name = cls.rsplit(".", 1)[1]
    if name in ICON_ART:
        return _from_art([r.replace(" ", ".") for r in ICON_ART[name]])
    if name == "GraphicQuadrillo":
        return engine_logo(12)
    if name == "GraphicInteractive":
        lay = Layer(11, 11, ss=8)
        lay.paint(lay.line_mask([(1.5, 9.5), (7.5, 3.5)], 2.0), WHITE, 0.6)
        star = lay.poly_mask([(8.5, 0.5), (9.3, 1.9), (10.8, 2.5), (9.3, 3.1), (8.5, 4.5), (7.7, 3.1), (6.2, 2.5),
                              (7.7, 1.9)])
        lay.paint(star, WHITE, 0.85)
        return lay.final()
    if name == "GraphicEraserTool":
        lay = Layer(11, 11, ss=8)
        c = np.array([5.5, 5.5])
        along = np.array([1, -1]) / np.sqrt(2)  # toward the upper right
        across = np.array([1, 1]) / np.sqrt(2)
        half_len, half_w = 4.6, 2.4

        def pt(a, b):
            p = c + along * a + across * b
            return (float(p[0]), float(p[1]))

        body = lay.poly_mask([pt(-half_len, -half_w), pt(half_len, -half_w), pt(half_len, half_w), pt(-half_len, half_w)])
        inner = lay.poly_mask([pt(-half_len + 1, -half_w + 1), pt(half_len - 1, -half_w + 1),
                               pt(half_len - 1, half_w - 1), pt(-half_len + 1, half_w - 1)])
        lay.paint(np.clip(body - inner, 0, 1), WHITE)
        upper = lay.poly_mask([pt(0, -half_w), pt(half_len, -half_w), pt(half_len, half_w), pt(0, half_w)])
        lay.paint(upper * body, WHITE)
        return lay.final()
    if name == "GraphicWindowHandle":
        img = np.zeros((10, 10, 4), np.uint8)
        for y in range(10):
            for x in range(10):
                d = x + y - 9
                if d >= 0 and d % 4 in (0, 1):
                    img[y, x] = (255, 255, 255, 0xA6) if d % 4 == 0 else (0, 0, 0, 0xA6)
        return img
    raise KeyError(cls)


# ---------------------------------------------------------------- auto-tiles

def _autotile_sheet(alt):
    """16 tiles of 8 x 8; tile k joins its neighbours on the sides in k (1 up, 2 right, 4 down, 8 left)."""
    T, B, F, H, D, S = 0, 1, 2, 3, 4, 5
    if alt:
        palette = [(0, 0, 0, 0), (20, 52, 30, 255), (70, 170, 80, 255), (150, 230, 140, 255), (50, 130, 60, 255),
                   (20, 52, 30, 160)]
    else:
        palette = [(0, 0, 0, 0), (30, 24, 50, 255), (112, 98, 164, 255), (176, 162, 226, 255), (88, 76, 138, 255),
                   (30, 24, 50, 160)]
    sheet = np.zeros((8, 128), np.uint8)
    for k in range(16):
        up, right, down, left = bool(k & 1), bool(k & 2), bool(k & 4), bool(k & 8)
        t = np.full((8, 8), F, np.uint8)
        t[2, 5] = D
        t[5, 2] = D
        if not up:
            t[0, :] = B
            t[1, 1:7] = H
        if not down:
            t[7, :] = B
            t[6, 1:7] = S if alt else D
        if not left:
            t[:, 0] = B
        if not right:
            t[:, 7] = B
        # round the outer corners where both sides are open
        for open_a, open_b, (y, x) in ((not up, not left, (0, 0)), (not up, not right, (0, 7)),
                                       (not down, not left, (7, 0)), (not down, not right, (7, 7))):
            if open_a and open_b:
                t[y, x] = T
        if alt:
            # the alternative sheet marks inner corners where two joined sides meet
            for a, b, (y, x) in ((up, left, (0, 0)), (up, right, (0, 7)), (down, left, (7, 0)), (down, right, (7, 7))):
                if a and b:
                    t[y, x] = B
        sheet[:, k * 8:(k + 1) * 8] = t
    return sheet, palette


def autotile(alt):
    return _autotile_sheet(alt)


# ---------------------------------------------------------------- the on-screen pad

BUTTON_COLOURS = {"a": (60, 200, 90), "b": (235, 60, 80), "c": (160, 90, 235), "x": (40, 140, 255), "y": (255, 200, 40)}
DIRECTION_ANGLE = {"up": 0, "right": 90, "down": 180, "left": 270}


def virtual_input():
    from .draw import rotate_pts

    lay = Layer(399, 183)
    for name, x, y, w, h in L.VIRTUAL_INPUT_FRAMES:
        if name in ("base", "thumb"):
            m = lay.ellipse_mask((x + 3, y + 3, x + w - 3, y + h - 3))
            if name == "base":
                lay.paint(np.clip(grow(m, 3 * lay.ss) - m, 0, 1), (20, 16, 36))
                lay.paint(m, lay.radial((70, 64, 100), (36, 30, 56), x + w / 2, y + h / 2, w / 2), 0.75)
                lay.paint(lay.ellipse_mask((x + 12, y + 12, x + w - 12, y + h - 12)), (20, 16, 36), 0.5)
            else:
                outlined(lay, m, lay.radial((240, 240, 255), (150, 150, 190), x + w / 2 - 6, y + h / 2 - 8, w * 0.6),
                         INK, 2.5)
            continue
        m = lay.rrect_mask((x + 3, y + 3, x + w - 3, y + h - 3), 14)
        col = BUTTON_COLOURS.get(name, (120, 110, 160))
        outlined(lay, m, lay.vgrad(lighten(col, 0.35), darken(col, 0.2), y + 3, y + h - 3), INK, 2.5)
        cx, cy = x + w / 2, y + h / 2
        if name in BUTTON_COLOURS:
            t = lay.text_mask(name.upper(), FONT_BOLD, 28, (cx, cy + 1))
            lay.paint(grow(t, 2 * lay.ss), INK)
            lay.paint(t, WHITE)
        else:
            pts = rotate_pts([(cx, cy - 15), (cx + 16, cy + 1), (cx + 7, cy + 1), (cx + 7, cy + 14), (cx - 7, cy + 14),
                              (cx - 7, cy + 1), (cx - 16, cy + 1)], DIRECTION_ANGLE[name], cx, cy)
            a = lay.poly_mask(pts)
            lay.paint(grow(a, 2 * lay.ss), INK)
            lay.paint(a, WHITE)
    out = lay.final()
    keep = np.zeros(out.shape[:2], bool)
    for _, x, y, w, h in L.VIRTUAL_INPUT_FRAMES:
        keep[y:y + h, x:x + w] = True
    out[~keep] = 0
    return out
