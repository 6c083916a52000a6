#!/usr/bin/env python3
"""Runs the renderer demo in a real window (under xvfb-run) and checks it: the window's title and size,
a screenshot of its scene, and the frame counts of five seconds at 60 and then at 10 frames a second."""
import os
import re
import struct
import subprocess
import sys
import tempfile


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    if bpp != 32:
        raise ValueError(f"expected a 32-bit screenshot, got {bpp} bits")
    top_down = height < 0
    height = abs(height)

    def pixel(x, y):
        row = y if top_down else height - 1 - y
        b, g, r, _a = data[offset + (row * width + x) * 4: offset + (row * width + x) * 4 + 4]
        return r, g, b

    return width, height, pixel


def near(got, want, tol=12):
    return all(abs(g - w) <= tol for g, w in zip(got, want))


def main():
    demo = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "shot.bmp")
        env = dict(os.environ, QDR_DEMO_PACING="1", QDR_DEMO_SCREENSHOT=shot)
        env.pop("SDL_VIDEODRIVER", None)  # a real (virtual X) window, not the offscreen driver
        run = subprocess.run([demo], env=env, capture_output=True, text=True, timeout=120)
        out = run.stdout
        print(out)
        if run.returncode != 0:
            print(run.stderr, file=sys.stderr)
            failures.append(f"demo exited with {run.returncode}")
        m = re.search(r'window "([^"]*)" (\d+)x(\d+)', out)
        if not m or m.group(1) != "Zumbrivel" or (m.group(2), m.group(3)) != ("1280", "720"):
            failures.append(f"window line wrong: {m.group(0) if m else 'missing'}")
        f60 = re.search(r"frames at 60: (\d+)", out)
        f10 = re.search(r"frames at 10: (\d+)", out)
        # The demo times its five seconds on the wall clock, from a frame that may itself be late. On a
        # loaded machine (CI: two shared cores) the pacer catches up on missed deadlines, up to
        # FramePacer::kMaxLagPeriods (15) of them, so either end of the window can be off by that many
        # frames (304 was seen), and longer stalls drop frames outright (273 was seen with eight builds
        # running). The bounds take both and still refuse a wrong rate: 50 per second would give 250.
        if not f60 or not 255 <= int(f60.group(1)) <= 315:
            failures.append(f"frames at 60: {f60.group(1) if f60 else 'missing'}, want 255 to 315")
        if not f10 or not 45 <= int(f10.group(1)) <= 52:
            failures.append(f"frames at 10: {f10.group(1) if f10 else 'missing'}, want 45 to 52")
        if not os.path.exists(shot):
            failures.append("no screenshot")
        else:
            w, h, px = read_bmp(shot)
            if (w, h) != (1280, 720):
                failures.append(f"screenshot is {w}x{h}")
            else:
                probes = [
                    ((1270, 10), (0x10, 0x18, 0x28), "background"),
                    ((100, 540), (0x20, 0x40, 0xA0), "round rectangle"),
                    ((630, 595), (231, 231, 232), "ellipse"),
                ]
                for (x, y), want, what in probes:
                    if not near(px(x, y), want):
                        failures.append(f"{what} at {x},{y} is {px(x, y)}, want {want}")
                # The rotating scroll window shows its own backdrop or tiles, never the stage colour.
                if near(px(980, 360), (0x10, 0x18, 0x28), 4):
                    failures.append("the scroll window is not drawn")
                # Tiles were drawn in the tile rows.
                colours = {px(x, y) for x in range(40, 760, 7) for y in range(40, 330, 7)}
                if len(colours) < 4:
                    failures.append("the tile area holds almost nothing")
    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
