#!/usr/bin/python3
"""Takes the web page's figures: its transfer size and its times from navigation to the first frame and
to the menu in headless Chromium, and with --play its frame times beside the desktop build's.

    tools/web/page-figures.py [--runs N] [--out FILE] [--play PAGE_DIR --desktop TEST_APP [--play-runs M]]
                              [BUILD_DIR]                     (default: build/web, 5 runs, 3 play runs, stdout)

The transfer size is the program's .js, its worker's .js (when there is one) and its .wasm, raw and
gzip-compressed at level 6 (what a static host commonly sends). Each run opens the page in a fresh
browser profile served by tools/web/serve.py's handler, with sound let through from the start (the
intro moves on at its jingle's end): the first frame is the page's first WebGL draw call, timed in the
page from navigation; the menu is the first canvas read back (every 0.25 s or so, each read taking its
own time) that shows it, so that figure is as coarse as the reads.

With --play, PAGE_DIR is the scripted game's page (tests/web/PlayPage.cpp, in a web tree built with its
tests) and TEST_APP the desktop's test_app of the same commit: each play run plays the page to its end
(tools/web/play.py) and the desktop's end-to-end test (QDR_FRAME_TIMES), the same script on simulated
time. Their rows: the longest frame after the first in the splash, intro and menu and in play (from one
frame's start to the next's in the page, frames the script read back or waited in left out), and the
engine's time for a frame of play (the game's update and the draw that builds its batches, timed around
the game's frame listener, without the renderer and the browser's GL work), the page's beside the
desktop's, and their ratio. Each row is min/median/max over the runs of that run's figure.

The machine's load average is written with the figures: the lead may retake them on a quiet machine.
"""

import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import play  # noqa: E402
import smoke  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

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


def frame_lines(lines):
    """{phase: (frames, longest ms, engine median ms, engine mean ms)} from FrameTimes' lines."""
    phases = {}
    for line in lines:
        f = line.split()
        if len(f) == 9 and f[0] == "frames" and f[3] == "longest" and f[5] == "engine":
            phases[f[1]] = (int(f[2]), float(f[4]), float(f[6]), float(f[7]))
    return phases


def desktop_run(test_app):
    """The desktop's end-to-end run with its frame times: FrameTimes' phases, or None."""
    work = tempfile.mkdtemp(prefix="qdr-desktop-figures-")
    try:
        times = os.path.join(work, "times.txt")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   QDR_TEST_DATA=os.path.join(REPO, "tests", "data"), QDR_SAVE_DIR=os.path.join(work, "save"),
                   QDR_SHOT_DIR=os.path.join(work, "shots"), QDR_FRAME_TIMES=times)
        done = subprocess.run([os.path.abspath(test_app), "--gtest_filter=EndToEnd.*", "--gtest_brief=1"], env=env, cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
        if done.returncode != 0 or not os.path.exists(times):
            sys.stderr.write(done.stdout[-4000:])
            return None
        with open(times) as f:
            return frame_lines(f.read().splitlines())
    finally:
        shutil.rmtree(work, ignore_errors=True)


def row(entry, values, unit, digits):
    return (f"{entry}\t{len(values)}\t{min(values):.{digits}f}\t{statistics.median(values):.{digits}f}\t"
            f"{max(values):.{digits}f}\t{unit}")


def play_rows(page_dir, test_app, runs):
    """The frame figures' rows, and whether every run gave its figures."""
    shown, plays, page_engine, desktop_engine, ratios = [], [], [], [], []
    complete = True
    for _ in range(runs):
        desktop = desktop_run(test_app)
        lines, failures = play.play(page_dir, 600)
        page = frame_lines(lines)
        if failures or "play" not in page or not desktop or "play" not in desktop:
            for failure in failures:
                sys.stderr.write(failure + "\n")
            complete = False
            continue
        shown.append(max(page[p][1] for p in ("splash", "intro", "menu") if p in page))
        plays.append(page["play"][1])
        page_engine.append(page["play"][2])
        desktop_engine.append(desktop["play"][2])
        ratios.append(page["play"][2] / desktop["play"][2] if desktop["play"][2] > 0 else float("inf"))
    if not plays:
        return [], False
    return [
        row("longest frame after the first, splash to menu (page)", shown, "ms", 1),
        row("longest frame of play (page)", plays, "ms", 1),
        row("engine per frame of play, median (page)", page_engine, "ms", 4),
        row("engine per frame of play, median (desktop)", desktop_engine, "ms", 4),
        row("engine per frame of play, page / desktop", ratios, "x", 2),
    ], complete


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", nargs="?", default="build/web")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--out")
    parser.add_argument("--play", metavar="PAGE_DIR")
    parser.add_argument("--desktop", metavar="TEST_APP")
    parser.add_argument("--play-runs", type=int, default=3)
    args = parser.parse_args()
    if bool(args.play) != bool(args.desktop):
        parser.error("--play and --desktop go together")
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
            lines.append(row(entry, values, "ms", 0))
    complete = len(firsts) == args.runs and len(menus) == args.runs
    if args.play:
        rows, played = play_rows(args.play, args.desktop, args.play_runs)
        lines.extend(rows)
        complete = complete and played
    lines.append(f"# load average at end\t{load()}")
    text = "\n".join(lines) + "\n"
    if args.out:
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        with open(args.out, "w") as f:
            f.write(text)
    sys.stdout.write(text)
    if args.out:
        print(f"figures written to {os.path.abspath(args.out)}")
    return 0 if complete else 1


if __name__ == "__main__":
    sys.exit(main())
