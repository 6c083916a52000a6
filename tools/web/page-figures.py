#!/usr/bin/python3
"""Takes the web page's figures: its transfer size and its times from navigation to the first frame and
to the menu in headless Chromium, and with --play its frame times beside the desktop build's.

    tools/web/page-figures.py [--runs N] [--out FILE] [--play PAGE_DIR --desktop TEST_APP [--play-runs M]
                              [--frames FILE] [--trace-seconds S]] [BUILD_DIR]
                                                              (default: build/web, 5 runs, 3 play runs, stdout)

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

The play runs also give a per-frame account of their longest frames: the program keeps the few longest
frames of each phase (when each began, the script's step, the engine's time, the pictures decoded on the
main thread in it) and the page, through a script installed before its own, records every animation frame
(its callback's time on the main thread, the time in WebGL calls and in those that wait for the GPU
process, texture uploads and their bytes, programs linked, first draws of a program with a blend state,
render targets attached). Each long frame gets the record of the animation frame it began in and a cause
read from it; the output's comment lines name each run's longest frame of each phase with its cause, and
--frames FILE writes every kept frame's account. With --trace-seconds S, Chromium traces the first play
run's first S seconds (keep S below the run's length: the trace is written when that time is up), and each
long frame also gets the GPU process's time presenting frames and carrying out the page's GL commands, and
the garbage collection on the page's main thread, between its start and the next frame's.

The machine's load average is written with the figures: the lead may retake them on a quiet machine.
"""

import argparse
import bisect
import collections
import contextlib
import gzip
import json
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

# Installed before the play page's own scripts: a record of each animation frame (when its callback began,
# how long it ran, and what its WebGL calls did: their time, the time of those that wait for the GPU
# process's answer, texture uploads and their bytes, programs linked, first draws of a program with a
# blend state, where the software GL makes its machine code, render targets attached, read-backs, draws).
FRAME_RECORD = """
(function () {
  // Each animation frame's record: when its callback began, how long it ran, and what its WebGL calls did.
  const frames = [];
  self.qdrKept = () => frames;
  let now = null;
  const fresh = (start) => ({start: start, busy: 0, gl: 0, sync: 0, uploads: 0, bytes: 0, links: 0,
                            firstDraws: 0, targets: 0, reads: 0, draws: 0});
  const raf = self.requestAnimationFrame.bind(self);
  self.requestAnimationFrame = function (cb) {
    return raf(function (t) {
      const start = performance.now();
      now = fresh(start);
      try {
        return cb(t);
      } finally {
        now.busy = performance.now() - start;
        frames.push(now);
        now = null;
      }
    });
  };
  const proto = WebGL2RenderingContext.prototype;
  // Calls that wait for the GPU process's answer.
  const sync = new Set(["getProgramParameter", "getShaderParameter", "getError", "getParameter", "readPixels",
                        "checkFramebufferStatus", "getUniformLocation", "getAttribLocation",
                        "getShaderInfoLog", "getProgramInfoLog", "getExtension", "getSupportedExtensions"]);
  // A program's first draw with a given blend state: where the software GL makes its machine code.
  const drawn = new WeakMap();
  let program = null;
  const state = {func: "", equation: "", on: "1"};
  let blend = "";
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof d.value !== "function" || name === "constructor") {
      continue;
    }
    const call = d.value;
    proto[name] = function () {
      const t0 = performance.now();
      const r = call.apply(this, arguments);
      const f = now;
      if (f) {
        const spent = performance.now() - t0;
        f.gl += spent;
        if (sync.has(name)) {
          f.sync += spent;
        }
        if (name === "texImage2D" || name === "texSubImage2D") {
          const a = arguments;
          const sub = name === "texSubImage2D";
          if (a.length >= 9 && a[8]) {
            f.uploads += 1;
            f.bytes += (a[sub ? 4 : 3] * a[sub ? 5 : 4] * 4) || 0;
          }
        } else if (name === "linkProgram") {
          f.links += 1;
        } else if (name === "framebufferTexture2D") {
          f.targets += 1;
        } else if (name === "readPixels") {
          f.reads += 1;
        } else if (name === "useProgram") {
          program = arguments[0];
        } else if (name.startsWith("draw")) {
          f.draws += 1;
          if (program) {
            if (!drawn.has(program)) {
              drawn.set(program, new Set());
            }
            const seen = drawn.get(program);
            if (!seen.has(blend)) {
              seen.add(blend);
              f.firstDraws += 1;
            }
          }
        }
      }
      if (name === "useProgram") {
        program = arguments[0];
      } else if (name === "blendFuncSeparate" || name === "blendFunc") {
        state.func = Array.from(arguments).join(",");
        blend = state.on + "/" + state.func + "/" + state.equation;
      } else if (name === "blendEquationSeparate" || name === "blendEquation") {
        state.equation = Array.from(arguments).join(",");
        blend = state.on + "/" + state.func + "/" + state.equation;
      } else if ((name === "enable" || name === "disable") && arguments[0] === 0x0BE2) {
        state.on = name === "enable" ? "1" : "0";
        blend = state.on + "/" + state.func + "/" + state.equation;
      }
      return r;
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


def long_lines(lines):
    """FrameTimes' record of the longest frames of each phase, longest first within a phase."""
    out = []
    for line in lines:
        f = line.split()
        if len(f) >= 11 and f[0] == "long" and f[4] == "engine" and f[6] == "began" and f[8] == "decoded":
            out.append({"phase": f[1], "frame": int(f[2]), "ms": float(f[3]), "engine": float(f[5]),
                        "began": float(f[7]), "decoded": int(f[9]), "step": " ".join(f[11:])})
    return out


def record_at(frames, starts, began):
    """The page's record of the animation frame in which the program's frame began, or None."""
    i = bisect.bisect_right(starts, began + 0.5) - 1
    if i < 0 or began - starts[i] > frames[i]["busy"] + 1.0:
        return None
    return i


def browser_times(trace_file, frames):
    """From Chromium's trace of the run: for each animation frame of the page's record (by index), the GPU
    process's time presenting frames (its SwapBuffers), carrying out the page's GL commands and the page's
    garbage collection on its main thread, between that frame's start and the next's, in ms."""
    with open(trace_file) as f:
        events = json.load(f)
    events = events["traceEvents"] if isinstance(events, dict) else events
    rafs = sorted((e for e in events if e.get("name") == "FireAnimationFrame" and e.get("ph") == "X"),
                  key=lambda e: e["ts"])
    if not rafs or not frames:
        return {}
    page = collections.Counter(e["pid"] for e in rafs).most_common(1)[0][0]
    rafs = [e for e in rafs if e["pid"] == page]
    main = rafs[0]["tid"]
    # The trace's frames and the record's are the same callbacks: line them up by their run times.
    count = min(len(rafs), len(frames), 400)
    shift = min(range(0, 8), key=lambda k: sum(abs(rafs[j + k]["dur"] / 1000 - frames[j]["busy"])
                                               for j in range(count - 8)))
    kinds = {"SkiaOutputSurfaceImplOnGpu::SwapBuffers": "present", "GpuChannel::ExecuteDeferredRequest": "commands",
             "MinorGC": "gc", "MajorGC": "gc"}
    spans = collections.defaultdict(list)
    for e in events:
        kind = kinds.get(e.get("name"))
        if kind and e.get("ph") == "X" and (kind != "gc" or (e["pid"], e["tid"]) == (page, main)):
            spans[kind].append((e["ts"], e["ts"] + e.get("dur", 0)))
    out = {}
    for j in range(len(frames) - 1):
        if j + shift + 1 >= len(rafs):
            break
        a, b = rafs[j + shift]["ts"], rafs[j + shift + 1]["ts"]
        out[j] = {kind: sum(max(0, min(b, y) - max(a, x)) for x, y in spans[kind]) / 1000 for kind in kinds.values()}
    return out


def cause(entry, rec, gpu):
    """What the per-frame record says took a long frame's time."""
    if rec is None:
        return "no record of the page's frame"
    said = []
    if rec["busy"] >= entry["ms"] * 0.5:
        said.append(f"the page's main thread ({rec['busy']:.1f} ms, {entry['engine']:.1f} of them the engine's frame)")
    if rec["uploads"]:
        said.append(f"{rec['uploads']} texture uploads ({rec['bytes'] / 1e6:.2f} MB)")
    if rec["links"]:
        said.append(f"{rec['links']} programs linked")
    if rec["firstDraws"]:
        said.append(f"{rec['firstDraws']} first draws of a program and blend state")
    if rec["targets"]:
        said.append(f"{rec['targets']} render targets attached")
    if rec["sync"] >= 2:
        said.append(f"{rec['sync']:.1f} ms waiting on the GPU process's answers")
    if entry["decoded"]:
        said.append(f"{entry['decoded']} pictures decoded on the main thread")
    if gpu is not None:
        said.append(f"GPU process presenting {gpu['present']:.1f} ms, the page's GL commands {gpu['commands']:.1f} ms, "
                    f"garbage collection {gpu['gc']:.1f} ms")
    if not said or rec["busy"] < entry["ms"] * 0.5:
        said.append(f"the page's main thread idle but {rec['busy']:.1f} ms: the wait is the browser's")
    return "; ".join(said)


FRAME_COLUMNS = ["run", "phase", "frame", "ms", "engine ms", "main thread ms", "gl ms", "gl waits ms", "uploads",
                 "upload bytes", "links", "first draws", "targets", "decoded here", "present ms", "gl commands ms",
                 "gc ms", "step", "cause"]


def frame_rows(run, lines, frames, gpu):
    """The per-frame account of one play run's longest frames: rows of FRAME_COLUMNS."""
    starts = [f["start"] for f in frames]
    rows = []
    for entry in long_lines(lines):
        i = record_at(frames, starts, entry["began"]) if frames else None
        rec = frames[i] if i is not None else None
        g = gpu.get(i) if (gpu and i is not None) else None
        r = rec or {}
        rows.append([run, entry["phase"], entry["frame"], f"{entry['ms']:.1f}", f"{entry['engine']:.2f}",
                     f"{r.get('busy', 0):.1f}", f"{r.get('gl', 0):.1f}", f"{r.get('sync', 0):.1f}", r.get("uploads", 0),
                     r.get("bytes", 0), r.get("links", 0), r.get("firstDraws", 0), r.get("targets", 0), entry["decoded"],
                     f"{g['present']:.1f}" if g else "", f"{g['commands']:.1f}" if g else "",
                     f"{g['gc']:.1f}" if g else "", entry["step"], cause(entry, rec, g)])
    return rows


def play_rows(page_dir, test_app, runs, trace_seconds=0):
    """The frame figures' rows, whether every run gave its figures, and the per-frame account of each run's
    longest frames (rows of FRAME_COLUMNS)."""
    shown, plays, page_engine, desktop_engine, ratios = [], [], [], [], []
    complete = True
    accounts = []
    for run in range(runs):
        desktop = desktop_run(test_app)
        kept = {}
        trace = None
        if trace_seconds and run == 0:
            trace = tempfile.mkstemp(prefix="qdr-web-trace-", suffix=".json")[1]
            os.unlink(trace)
        with traced(trace, trace_seconds):
            lines, failures = play.play(page_dir, 600, prelude=FRAME_RECORD, kept=kept)
        page = frame_lines(lines)
        if failures or "play" not in page or not desktop or "play" not in desktop:
            for failure in failures:
                sys.stderr.write(failure + "\n")
            complete = False
            continue
        frames = kept.get("value") or []
        gpu = {}
        if trace:
            if os.path.exists(trace):
                gpu = browser_times(trace, frames)
                os.unlink(trace)
            else:
                sys.stderr.write("Chromium wrote no trace: the run ended before the trace's time\n")
        accounts.extend(frame_rows(run + 1, lines, frames, gpu))
        shown.append(max(page[p][1] for p in ("splash", "intro", "menu") if p in page))
        plays.append(page["play"][1])
        page_engine.append(page["play"][2])
        desktop_engine.append(desktop["play"][2])
        ratios.append(page["play"][2] / desktop["play"][2] if desktop["play"][2] > 0 else float("inf"))
    if not plays:
        return [], False, accounts
    return [
        row("longest frame after the first, splash to menu (page)", shown, "ms", 1),
        row("longest frame of play (page)", plays, "ms", 1),
        row("engine per frame of play, median (page)", page_engine, "ms", 4),
        row("engine per frame of play, median (desktop)", desktop_engine, "ms", 4),
        row("engine per frame of play, page / desktop", ratios, "x", 2),
    ], complete, accounts


@contextlib.contextmanager
def traced(trace, seconds):
    """Chromium started within the block traces its first `seconds` into `trace` (none without one)."""
    if not trace:
        yield
        return
    options = smoke.webdriver.ChromeOptions

    class Traced(options):
        def __init__(self):
            super().__init__()
            self.add_argument("--trace-startup=devtools.timeline,gpu,viz")
            self.add_argument(f"--trace-startup-file={trace}")
            self.add_argument(f"--trace-startup-duration={int(seconds)}")
            self.add_argument("--trace-startup-format=json")

    smoke.webdriver.ChromeOptions = Traced
    try:
        yield
    finally:
        smoke.webdriver.ChromeOptions = options


def longest_by_phase(accounts):
    """Comment lines: each run's longest frame of the splash, intro, menu and play, and its cause."""
    out = ["# the longest frame of each phase, each run (run, phase, ms, step: cause; --frames has the rest)"]
    for run in sorted({a[0] for a in accounts}):
        for phase in ("splash", "intro", "menu", "play"):
            rows = [a for a in accounts if a[0] == run and a[1] == phase]
            if rows:
                a = rows[0]
                out.append(f"# {run}\t{phase}\t{a[3]} ms\t{a[17]}: {a[18]}")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", nargs="?", default="build/web")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--out")
    parser.add_argument("--play", metavar="PAGE_DIR")
    parser.add_argument("--desktop", metavar="TEST_APP")
    parser.add_argument("--play-runs", type=int, default=3)
    parser.add_argument("--frames", metavar="FILE", help="write the per-frame account of each play run's "
                        "longest frames (tab-separated) to FILE")
    parser.add_argument("--trace-seconds", type=float, default=0,
                        help="trace the first play run's first seconds in Chromium, for the GPU process's time")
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
        rows, played, accounts = play_rows(args.play, args.desktop, args.play_runs, args.trace_seconds)
        lines.extend(rows)
        lines.extend(longest_by_phase(accounts))
        if args.frames:
            os.makedirs(os.path.dirname(os.path.abspath(args.frames)), exist_ok=True)
            with open(args.frames, "w") as f:
                f.write("\t".join(FRAME_COLUMNS) + "\n")
                for a in accounts:
                    f.write("\t".join(str(v) for v in a) + "\n")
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
