"""Drawing helpers: supersampled RGBA layers, masks, gradients, outlines and outlined text.

Everything works on float arrays in [0, 1] with straight (not premultiplied) alpha at the API and
premultiplied alpha inside, so edges downsample without dark fringes.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_COND_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"


def rgb(c):
    return np.array(c[:3], np.float32) / 255.0


class Layer:
    """A premultiplied RGBA float picture, drawn at `ss` times the final size."""

    def __init__(self, w, h, ss=4):
        self.w, self.h, self.ss = w, h, ss
        self.px = np.zeros((h * ss, w * ss, 4), np.float32)

    # -- masks, in supersampled pixels, from coordinates in final pixels --
    def mask(self, fn):
        m = Image.new("L", (self.w * self.ss, self.h * self.ss), 0)
        fn(ImageDraw.Draw(m), self.ss)
        return np.asarray(m, np.float32) / 255.0

    def poly_mask(self, pts):
        s = self.ss
        return self.mask(lambda d, _: d.polygon([(x * s, y * s) for x, y in pts], fill=255))

    def ellipse_mask(self, box):
        s = self.ss
        x0, y0, x1, y1 = box
        return self.mask(lambda d, _: d.ellipse([x0 * s, y0 * s, x1 * s, y1 * s], fill=255))

    def rrect_mask(self, box, r):
        s = self.ss
        x0, y0, x1, y1 = box
        return self.mask(lambda d, _: d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], r * s, fill=255))

    def line_mask(self, pts, width, joint="curve"):
        s = self.ss

        def fn(d, _):
            d.line([(x * s, y * s) for x, y in pts], fill=255, width=max(1, int(round(width * s))), joint=joint)
            r = width * s / 2
            for x, y in (pts[0], pts[-1]):
                d.ellipse([x * s - r, y * s - r, x * s + r, y * s + r], fill=255)

        return self.mask(fn)

    def text_mask(self, text, font_path, size, centre, stroke=0, anchor="mm", spacing=0):
        s = self.ss
        font = ImageFont.truetype(font_path, int(round(size * s)))

        def fn(d, _):
            d.text((centre[0] * s, centre[1] * s), text, font=font, fill=255, anchor=anchor,
                   stroke_width=int(round(stroke * s)), stroke_fill=255)

        return self.mask(fn)

    # -- painting --
    def paint(self, mask, colour, alpha=1.0):
        """Paints `colour` (RGB tuple 0-255, or an (H, W, 3) float array) through `mask` over the layer."""
        box = _bbox(mask, 0)
        if box is None:
            return
        y0, y1, x0, x1 = box
        a = np.clip(mask[y0:y1, x0:x1] * alpha, 0, 1)[..., None]
        col = colour[y0:y1, x0:x1] if isinstance(colour, np.ndarray) else rgb(colour)
        dst = self.px[y0:y1, x0:x1]
        dst[..., :3] = col * a + dst[..., :3] * (1 - a)
        dst[..., 3:] = a + dst[..., 3:] * (1 - a)

    def vgrad(self, top, bottom, y0=0, y1=None):
        """Vertical gradient colour field between final-pixel rows y0 and y1."""
        y1 = self.h if y1 is None else y1
        ys = (np.arange(self.h * self.ss, dtype=np.float32) + 0.5) / self.ss
        t = np.clip((ys - y0) / max(1e-6, y1 - y0), 0, 1)[:, None, None]
        field = rgb(top) * (1 - t) + rgb(bottom) * t
        return np.broadcast_to(field, (self.h * self.ss, self.w * self.ss, 3))

    def radial(self, inner, outer, cx, cy, r):
        ys, xs = self.coords()
        t = np.clip(np.hypot(xs - cx, ys - cy) / r, 0, 1)[..., None]
        return rgb(inner) * (1 - t) + rgb(outer) * t

    def coords(self):
        s = self.ss
        ys = (np.arange(self.h * s, dtype=np.float32) + 0.5) / s
        xs = (np.arange(self.w * s, dtype=np.float32) + 0.5) / s
        return np.meshgrid(ys, xs, indexing="ij")

    def over(self, other, x=0, y=0):
        """Composites another layer (same ss) at final-pixel offset (x, y)."""
        s = self.ss
        x0, y0 = x * s, y * s
        src = other.px
        h, w = src.shape[:2]
        dst = self.px[y0:y0 + h, x0:x0 + w]
        a = src[..., 3:]
        dst[...] = src + dst * (1 - a)

    def zoom(self, cx, cy, factor):
        """Enlarges the picture by `factor` about the final-pixel point (cx, cy)."""
        s = self.ss
        h, w = self.px.shape[:2]
        cw, ch = w / factor, h / factor
        box = (cx * s - cw / 2, cy * s - ch / 2, cx * s + cw / 2, cy * s + ch / 2)
        chans = [np.asarray(Image.fromarray(self.px[..., k]).resize((w, h), Image.Resampling.BICUBIC, box=box))
                 for k in range(4)]
        self.px = np.clip(np.stack(chans, axis=2), 0, 1).astype(np.float32)

    def final(self):
        """Box-downsampled straight-alpha uint8 RGBA."""
        s = self.ss
        p = self.px.reshape(self.h, s, self.w, s, 4).mean(axis=(1, 3))
        a = p[..., 3:]
        colour = np.where(a > 1e-6, p[..., :3] / np.maximum(a, 1e-6), 0)
        out = np.concatenate([colour, a], axis=2)
        return np.clip(np.round(out * 255), 0, 255).astype(np.uint8)


def _bbox(mask, margin):
    rows = np.flatnonzero(mask.any(axis=1))
    if len(rows) == 0:
        return None
    cols = np.flatnonzero(mask.any(axis=0))
    h, w = mask.shape
    return (max(0, rows[0] - margin), min(h, rows[-1] + 1 + margin),
            max(0, cols[0] - margin), min(w, cols[-1] + 1 + margin))


def _filtered(mask, margin, fn):
    """Runs an image filter on the part of the mask that can change, for speed."""
    box = _bbox(mask, margin)
    out = np.zeros_like(mask)
    if box is None:
        return out
    y0, y1, x0, x1 = box
    img = Image.fromarray(np.clip(mask[y0:y1, x0:x1] * 255, 0, 255).astype(np.uint8), "L")
    out[y0:y1, x0:x1] = np.asarray(fn(img), np.float32) / 255.0
    return out


def grow(mask, radius_px):
    """Dilates a supersampled mask by roughly radius_px supersampled pixels (for outlines)."""
    r = int(round(radius_px))
    if r <= 0:
        return mask
    if r > 1:
        # A disc-shaped dilation from a blurred threshold keeps outlines round at corners.
        m = _filtered(mask, 2 * r + 2, lambda im: im.filter(ImageFilter.GaussianBlur(r / 2.0)))
        mask = np.clip((m - 0.02) * 8.0, 0, 1)
    return _filtered(mask, r + 2, lambda im: im.filter(ImageFilter.MaxFilter(2 * (r // 2) + 1)))


def blur(mask, radius_px):
    return _filtered(mask, int(3 * radius_px) + 2, lambda im: im.filter(ImageFilter.GaussianBlur(radius_px)))


def outlined(layer, mask, fill, outline=(30, 20, 50), width=3.0, shade=True):
    """Paints a shape with a dark outline of `width` final pixels, a fill (colour or field) and a soft
    top highlight, the house style of every sprite."""
    s = layer.ss
    layer.paint(grow(mask, width * s), outline)
    layer.paint(mask, fill)
    if shade:
        ys = np.nonzero(mask.max(axis=1) > 0.5)[0]
        if len(ys):
            top, bot = ys[0], ys[-1]
            yy = np.arange(mask.shape[0])[:, None]
            t = np.clip((yy - top) / max(1, bot - top), 0, 1)
            shadow = mask * np.clip((t - 0.55) * 0.9, 0, 0.35)
            layer.paint(shadow, (0, 0, 0))
            hi = mask * np.clip(0.45 - t * 1.2, 0, 0.45)
            layer.paint(hi, (255, 255, 255))


def rotate_pts(pts, deg, cx, cy):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def lighten(c, t):
    return tuple(int(round(v + (255 - v) * t)) for v in c[:3])


def darken(c, t):
    return tuple(int(round(v * (1 - t))) for v in c[:3])
