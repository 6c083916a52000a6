#!/usr/bin/python3
"""Takes the web page's figures: its transfer size and its times from navigation to the first frame and
to the menu in headless Chromium.

    tools/web/page-figures.py [--runs N] [--out FILE] [BUILD_DIR]     (default: build/web, 5 runs, stdout)

The transfer size is the program's .js, its worker's .js (when there is one) and its .wasm, raw and
gzip-compressed at level 6 (what a static host commonly sends). Each run opens the page in a fresh
browser profile served by tools/web/serve.py's handler, with sound let through from the start (the
intro moves on at its jingle's end): the first frame is the page's first WebGL draw call, timed in the
page from navigation; the menu is the first canvas read back (every 0.25 s or so, each read taking its
own time) that shows it, so that figure is as coarse as the reads. The machine's load average is written
with the figures: the lead may retake them on a quiet machine.
"""

import argparse
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke  # noqa: E402

# Installed before the page's own scripts: the time of the first draw call of any WebGL 2 context.
FIRST_DRAW = """
(function () {
  const proto = WebGL2RenderingContext.prototype;
  for (const name of ["drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced"]) {
    const call = proto[name];
    proto[name] = function () {
      if (self.qdrFirstDraw === undefined) {
        self.qdrFirstDraw = performance.now();
      }
      return call.apply(this, arguments);
    };
  }
})();
"""


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def sizes(root):
    files = [f for f in sorted(os.listdir(root)) if f.endswith((".js", ".wasm")) and not f.endswith(".map")]
    rows = []
    for name in files:
        data = open(os.path.join(root, name), "rb").read()
        rows.append((name, len(data), len(gzip.compress(data, compresslevel=6))))
    return rows


def one_run(url):
    profile = tempfile.mkdtemp(prefix="qdr-web-figures-")
    driver = smoke.chromium(profile, sound=True)
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_DRAW})
        driver.get(url)
        first = None
        menu = None
        deadline = time.time() + 60
        while time.time() < deadline and menu is None:
            smoke.give_gesture(driver)
            if first is None:
                first = driver.execute_script("return self.qdrFirstDraw === undefined ? null : self.qdrFirstDraw")
            if smoke.menu_drawn(smoke.canvas(driver)):
                menu = driver.execute_script("return performance.now()")
            time.sleep(0.1)
        return first, menu
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", nargs="?", default="build/web")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--out")
    args = parser.parse_args()
    server, url = smoke.serve_quietly(args.dir)
    lines = [f"# load average at start\t{load()}", "entry\tsamples\tlowest\tmedian\thighest\tunit"]
    total_raw = total_gzip = 0
    for name, raw, packed in sizes(args.dir):
        lines.append(f"size {name}\t1\t{raw}\t{raw}\t{raw}\tbytes")
        lines.append(f"gzip {name}\t1\t{packed}\t{packed}\t{packed}\tbytes")
        total_raw += raw
        total_gzip += packed
    lines.append(f"size page\t1\t{total_raw}\t{total_raw}\t{total_raw}\tbytes")
    lines.append(f"gzip page\t1\t{total_gzip}\t{total_gzip}\t{total_gzip}\tbytes")
    firsts, menus = [], []
    for _ in range(args.runs):
        first, menu = one_run(url)
        if first is not None:
            firsts.append(first)
        if menu is not None:
            menus.append(menu)
    server.shutdown()
    for entry, values in (("navigation to first frame", firsts), ("navigation to menu", menus)):
        if values:
            lines.append(f"{entry}\t{len(values)}\t{min(values):.0f}\t{statistics.median(values):.0f}\t"
                         f"{max(values):.0f}\tms")
    lines.append(f"# load average at end\t{load()}")
    text = "\n".join(lines) + "\n"
    if args.out:
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        with open(args.out, "w") as f:
            f.write(text)
    sys.stdout.write(text)
    return 0 if len(firsts) == args.runs and len(menus) == args.runs else 1


if __name__ == "__main__":
    sys.exit(main())
