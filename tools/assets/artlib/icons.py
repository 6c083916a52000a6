"""The game's application icon at every size of the desktop's icon theme, and the example game's sprite."""
from .draw import Layer, darken, lighten

# The stage's purple night and the arrows' orange.
NIGHT_TOP, NIGHT_BOTTOM = (96, 24, 120), (236, 64, 200)
ARROW, INK = (255, 140, 26), (30, 20, 50)
# An up arrow on a 100 x 100 square.
ARROW_POLYGON = [(50, 14), (84, 50), (63, 50), (63, 86), (37, 86), (37, 50), (16, 50)]


def app_icon(size):
    """A rounded square of the stage's night with one of the game's arrows on it; drawn at each size, not
    scaled, so the small ones keep a clear outline."""
    ss = 16 if size <= 64 else 4
    lay = Layer(size, size, ss=ss)
    k = size / 100.0
    inset = 2 * k if size > 16 else 0
    square = lay.rrect_mask((inset, inset, size - inset, size - inset), 18 * k)
    lay.paint(square, lay.vgrad(NIGHT_TOP, NIGHT_BOTTOM, inset, size - inset))
    outline = max(1.0, 6 * k)
    arrow = lay.poly_mask([(x * k, y * k) for x, y in ARROW_POLYGON])
    lay.paint(lay.line_mask([(x * k, y * k) for x, y in ARROW_POLYGON + ARROW_POLYGON[:1]], outline), INK)
    lay.paint(arrow, ARROW)
    if size >= 48:
        shine = lay.poly_mask([(x * k, y * k) for x, y in [(50, 20), (76, 48), (50, 48)]])
        lay.paint(shine, lighten(ARROW, 0.45), 0.6)
        lay.paint(lay.rrect_mask((40 * k, 52 * k, 46 * k, 82 * k), 2 * k), darken(ARROW, 0.25), 0.5)
    return lay.final()


def hello_sprite():
    """The example game's 32 x 32 sprite: a round face."""
    lay = Layer(32, 32, ss=8)
    lay.paint(lay.ellipse_mask((1, 1, 31, 31)), INK)
    lay.paint(lay.ellipse_mask((3, 3, 29, 29)), (255, 214, 30))
    for x in (11, 21):
        lay.paint(lay.ellipse_mask((x - 2, 10, x + 2, 15)), INK)
    lay.paint(lay.line_mask([(10, 20), (16, 24), (22, 20)], 2.2), INK)
    return lay.final()
