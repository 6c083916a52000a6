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
        run = subprocess.run([demo], env=env, capture_output=True, text=True, timeout=600)
        out = run.stdout
        print(out)
        if run.returncode != 0:
            print(run.stderr, file=sys.stderr)
            failures.append(f"demo exited with {run.returncode}")
        m = re.search(r'window "([^"]*)" (\d+)x(\d+)', out)
        if not m or m.group(1) != "Zumbrivel" or (m.group(2), m.group(3)) != ("1280", "720"):
            failures.append(f"window line wrong: {m.group(0) if m else 'missing'}")
        # The demo counts on the pacer's frame grid, not the wall clock: every period of the five seconds
        # is either a frame event or a period the pacer dropped after a long stall (a loaded machine
        # drops some, never adds any), so together they make the rate's count exactly, whatever the
        # load; one either way for where the phase's edge falls. A wrong rate still fails: 50 a second
        # would give 250.
        for rate in (60, 10):
            m = re.search(rf"frames at {rate}: (\d+) \((\d+) dropped\)", out)
            want = 5 * rate
            if not m:
                failures.append(f"frames at {rate}: missing")
            elif not (int(m.group(1)) > 0 and want - 1 <= int(m.group(1)) + int(m.group(2)) <= want + 1):
                failures.append(f"frames at {rate}: {m.group(1)} and {m.group(2)} dropped, want {want} in all")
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
