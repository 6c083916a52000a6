"""A small deterministic PNG writer: 8-bit RGBA (plain or Adam7-interlaced) and 8-bit palette with tRNS.

Only IHDR, PLTE, tRNS, IDAT and IEND are written: no time, no text, no gamma, so the bytes depend on the
pixels and zlib alone.
"""
import struct
import zlib

import numpy as np

_ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _filter_rows(rows, bpp, adaptive):
    """rows: (h, n) uint8. Returns the filtered scanlines, each led by its filter byte."""
    h, n = rows.shape
    if not adaptive:
        return np.hstack([np.zeros((h, 1), np.uint8), rows]).tobytes()
    x = rows.astype(np.int16)
    up = np.vstack([np.zeros((1, n), np.int16), x[:-1]])
    left = np.hstack([np.zeros((h, bpp), np.int16), x[:, :-bpp]])
    upleft = np.hstack([np.zeros((h, bpp), np.int16), up[:, :-bpp]])
    p = left + up - upleft
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - upleft)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, upleft))
    cands = [x, x - left, x - up, x - ((left + up) >> 1), x - paeth]
    cands = [(c & 0xFF).astype(np.uint8) for c in cands]
    # The usual heuristic: smallest sum of the bytes read as signed values.
    costs = np.stack([np.abs(c.astype(np.int8).astype(np.int32)).sum(axis=1) for c in cands])
    best = np.argmin(costs, axis=0)
    out = np.empty((h, n + 1), np.uint8)
    out[:, 0] = best
    for f in range(5):
        sel = best == f
        out[sel, 1:] = cands[f][sel]
    return out.tobytes()


def _encode(ihdr, extra_chunks, raw):
    comp = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY)
    data = comp.compress(raw) + comp.flush()
    out = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr)
    for kind, body in extra_chunks:
        out += _chunk(kind, body)
    return out + _chunk(b"IDAT", data) + _chunk(b"IEND", b"")


def clean_rgba(rgba):
    """Zeroes the colour of fully transparent pixels (they carry nothing but compress worse)."""
    rgba = np.ascontiguousarray(rgba, dtype=np.uint8).copy()
    rgba[rgba[:, :, 3] == 0] = 0
    return rgba


def rgba_png(rgba, interlace=False):
    rgba = clean_rgba(rgba)
    h, w, _ = rgba.shape
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 1 if interlace else 0)
    if not interlace:
        raw = _filter_rows(rgba.reshape(h, w * 4), 4, True)
    else:
        parts = []
        for xs, ys, dx, dy in _ADAM7:
            sub = rgba[ys::dy, xs::dx]
            if sub.shape[0] and sub.shape[1]:
                parts.append(_filter_rows(sub.reshape(sub.shape[0], sub.shape[1] * 4), 4, True))
        raw = b"".join(parts)
    return _encode(ihdr, [], raw)


def palette_png(indices, palette):
    """indices: (h, w) uint8; palette: list of (r, g, b, a). Alpha goes to tRNS (trailing opaque entries
    are left out of it, as the format allows)."""
    h, w = indices.shape
    assert len(palette) <= 256 and int(indices.max()) < len(palette)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)
    plte = bytes(c for r, g, b, a in palette for c in (r, g, b))
    alphas = [a for r, g, b, a in palette]
    while alphas and alphas[-1] == 255:
        alphas.pop()
    chunks = [(b"PLTE", plte)]
    if alphas:
        chunks.append((b"tRNS", bytes(alphas)))
    raw = _filter_rows(np.ascontiguousarray(indices, dtype=np.uint8), 1, False)
    return _encode(ihdr, chunks, raw)


def rgba_to_palette(rgba, max_colours=256):
    """Exact palette when the picture has few enough colours, else a deterministic quantisation."""
    from PIL import Image

    rgba = clean_rgba(rgba)
    h, w, _ = rgba.shape
    flat = rgba.reshape(-1, 4)
    packed = flat.view(">u4").reshape(-1) if flat.flags["C_CONTIGUOUS"] else None
    colours, inverse = np.unique(packed, return_inverse=True)
    if len(colours) > max_colours:
        img = Image.fromarray(rgba, "RGBA").quantize(max_colours, method=Image.Quantize.FASTOCTREE, dither=0)
        pal = img.getpalette("RGBA")[: 4 * max_colours]
        idx = np.asarray(img, dtype=np.uint8)
        palette = [tuple(pal[i:i + 4]) for i in range(0, len(pal), 4)]
        # the quantiser rounds alpha too; keep solid areas solid and clear areas clear
        palette = [(r, g, b, 255 if a >= 248 else 0 if a <= 7 else a) for r, g, b, a in palette[: int(idx.max()) + 1]]
        return idx, palette
    palette = [((c >> 24) & 255, (c >> 16) & 255, (c >> 8) & 255, c & 255) for c in colours.tolist()]
    # Transparent entries first keeps the tRNS table short.
    order = sorted(range(len(palette)), key=lambda i: (palette[i][3] == 255, i))
    remap = np.empty(len(palette), np.uint8)
    for new, old in enumerate(order):
        remap[old] = new
    return remap[inverse].reshape(h, w).astype(np.uint8), [palette[i] for i in order]


def write(path, data):
    import os

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
