#!/usr/bin/python3
"""Writes the small PNG and JPEG files the image decoder tests read (tests/data/images/).

PNG files are written by hand (Pillow cannot write interlaced or 16-bit colour PNGs); JPEG through Pillow.
The pixel formulas here are repeated in tests/platform/display/ImageCodecTest.cpp.
"""
import os
import struct
import sys
import zlib

from PIL import Image

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "images")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(path, width, height, colour_type, bit_depth, rows, interlace=False, extra=()):
    """rows[y] is a list of per-pixel sample tuples at the given bit depth."""
    def pack_row(samples):
        out = bytearray([0])  # filter: none
        for px in samples:
            for s in px:
                out += struct.pack(">H", s) if bit_depth == 16 else bytes([s])
        return bytes(out)

    raw = bytearray()
    if not interlace:
        for y in range(height):
            raw += pack_row(rows[y])
    else:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        for x0, y0, dx, dy in passes:
            xs = range(x0, width, dx)
            if not xs:
                continue
            for y in range(y0, height, dy):
                raw += pack_row([rows[y][x] for x in xs])
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 1 if interlace else 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    for kind, body in extra:
        data += chunk(kind, body)
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def rgba_at(x, y):
    return (x * 20, y * 30, (x + y) * 10, 255 - x * 10)


def main():
    os.makedirs(OUT, exist_ok=True)
    w, h = 9, 7
    rgba_rows = [[rgba_at(x, y) for x in range(w)] for y in range(h)]
    png(os.path.join(OUT, "rgba8.png"), w, h, 6, 8, rgba_rows)
    png(os.path.join(OUT, "interlaced.png"), w, h, 6, 8, rgba_rows, interlace=True)
    # 16-bit RGBA: the high byte carries the value, the low byte differs so only the high byte may count.
    rows16 = [[tuple(v * 257 + 1 if v < 255 else 65535 for v in rgba_at(x, y)) for x in range(w)] for y in range(h)]
    png(os.path.join(OUT, "rgba16.png"), w, h, 6, 16, rows16)
    grey_rows = [[(x * 25 + y,) for x in range(w)] for y in range(h)]
    png(os.path.join(OUT, "grey8.png"), w, h, 0, 8, grey_rows)
    png(os.path.join(OUT, "grey16.png"), w, h, 0, 16, [[(v * 257,) for (v,) in row] for row in grey_rows])
    # Palette with transparency: index (x + y) % 4.
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    alphas = [0, 128, 255, 64]
    pal_rows = [[((x + y) % 4,) for x in range(4)] for y in range(4)]
    plte = b"".join(bytes(c) for c in palette)
    png(os.path.join(OUT, "palette_trns.png"), 4, 4, 3, 8, pal_rows,
        extra=[(b"PLTE", plte), (b"tRNS", bytes(alphas))])

    # JPEG: four 8 x 8 solid quadrants, so the decoded colours stay close to the originals.
    quads = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (220, 220, 220)]
    img = Image.new("RGB", (16, 16))
    for y in range(16):
        for x in range(16):
            img.putpixel((x, y), quads[(y // 8) * 2 + x // 8])
    img.save(os.path.join(OUT, "baseline.jpg"), quality=95, subsampling=0)
    img.save(os.path.join(OUT, "progressive.jpg"), quality=95, subsampling=0, progressive=True)


if __name__ == "__main__":
    main()
