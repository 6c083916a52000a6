#!/usr/bin/env python3
"""The install and the Debian packages, as a player and a game programmer get them.

Usage:
  Install.py stage <tree> <stage dir> <source root> <libdir>
      `cmake --install <tree>` into <stage dir> (DESTDIR, prefix /usr) holds exactly the expected files:
      the public headers of packaging/public-headers.txt, the examples and, beside them, the API
      reference's pages with Debian's jQuery linked in.
      Under the prefix /usr/local (<stage dir>-local) the same files, but lintian's overrides.
  Install.py validate <stage dir> <source root>
      desktop-file-validate, `appstreamcli validate --no-net` and `man --warnings -l` accept what was
      staged, and each icon is a PNG of its size.
  Install.py hello <example dir> <stage dir> <tree> <cmake> <c++ compiler> [<launcher>]
      The example, copied to a scratch folder of the system's, configures with only the staged prefix on
      CMAKE_PREFIX_PATH, builds, runs offscreen for HELLO_FRAMES frames (the run call's QDR_RUN_FRAMES) and
      ends with 0, its last frame (QDR_RUN_READBACK) showing its face where it starts (the window's centre). The staged quadrillo.pc gives C++20 and the package's paths,
      normalised; with the engine installed from <tree> into a scratch prefix, the example builds again
      without CMake (the embedding's script, then one c++ line of pkg-config's flags) and runs the same,
      and a game's uses of the public members compile with those flags.
  Install.py cavern <example dir> <stage dir> <cmake> <c++ compiler> [<launcher>]
      The second example, built as hello is, runs offscreen with no input for CAVERN_FRAMES frames and ends
      with 0, its last frame showing the miner where it lands and its save slot the two gems it picked up
      on the way; restarted over a better best score written into the slot, it keeps that one.
  Install.py package <tree> <scratch dir> <source root> <libdir> <c compiler>
      CPack builds both packages from <tree>, versioned by the commit where <source root> is a git
      checkout; the game's Depends names no -dev package, lintian (pedantic, with its informational
      tags) reports only tags the packages override, hardening-check passes on the game, the game's
      package holds the game's files, and the game extracted from it (dpkg -x) plays offscreen for 5 s
      and ends with status 0 on SIGTERM.
  Install.py reproducible <tree> <scratch dir> <source root> <jobs> <cmake option>...
      The sources copied to <scratch dir>/zumbrivel, configured there with <tree>'s options (given) and
      built, give both packages byte for byte as <tree> gives them, and neither tree's path is inside.
"""
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

VERSION = "0.0.1"
APP_ID = "org.quadrillo.zumbrivel"
ICON_SIZES = (16, 32, 48, 64, 128, 256, 512)
DEV_DOC = "usr/share/doc/libquadrillo-dev"
LINTIAN_OVERRIDES = ("usr/share/lintian/overrides/zumbrivel", "usr/share/lintian/overrides/libquadrillo-dev")
ENGINE_LIBRARIES = ("qdr_core", "qdr_platform", "physkit", "quadrillo", "quadrillo_assets", "quadrillo_run")
# Past the engine's splash (about 3.6 s, and a frame takes a 60th of a second at least), the example's face
# (32 x 32) stands at the centre of its 640 x 480 window: 16, 6 into it (at 304, 224) is the face's yellow.
HELLO_FRAMES = 300
HELLO_SIZE = (640, 480)
HELLO_FACE_AT = (320, 230)
HELLO_FACE_COLOUR = (0xFF, 0xD6, 0x1E)
# The cavern example, its miner left alone: past the splash and a fall of about 1.3 s through the two gems
# below where it starts, it stands on the floor. The last frame shows it there: its shirt's red, 6 x 4
# pixels of its sheet drawn at twice their size (the game is 320 x 180 in a 640 x 360 window), all inside the
# 32 x 32 square its frame covers. Its save slot then holds its best score, the two gems.
CAVERN_FRAMES = 400
CAVERN_SIZE = (640, 360)
CAVERN_SHIRT = (208, 56, 56)
CAVERN_SHIRT_PIXELS = 96
CAVERN_MINER_BOX = (184, 296, 216, 328)
CAVERN_SLOT = "quadrillo.json"
CAVERN_BEST = 2
CAVERN_EARLIER_BEST = 5

# What a game writes with the installed headers alone, each compiled (syntax only) with pkg-config's flags:
# the engine's public members and the tweens' results are complete types where a game meets them. The
# last must not compile, so the check can fail.
GAME_SNIPPETS = [
    ("a sprite's animation through the sprite's header", True, """#include <quadrillo/engine/QdrSprite.h>
void walk(const qdr::Ref<QdrSprite>& sprite) {
    sprite->animation->add("walk", {0, 1, 2}, 10);
    sprite->animation->play("walk");
    const int shown = sprite->animation->get_frameIndex();
    (void)shown;
}
"""),
    ("tweens whose results are dropped", True, """#include <quadrillo/engine/QdrSprite.h>
#include <quadrillo/engine/tweens/QdrTween.h>
#include <quadrillo/engine/util/QdrRecord.h>
void fade(const qdr::Ref<QdrSprite>& sprite) {
    QdrTween::tween(sprite, QdrRecord::of({{"alpha", 0.0}}), 1);
    QdrTween::num(0, 1, 1);
    QdrTween::angle(sprite, 0, 90);
    QdrTween::linearMotion(sprite, 0, 0, 10, 10);
}
"""),
    ("a control: a tween without its header", False, """#include <quadrillo/engine/QdrSprite.h>
void fade() { QdrTween::num(0, 1, 1); }
"""),
]

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print(f"FAIL: {message}")


def game_files():
    files = ["usr/bin/zumbrivel", f"usr/share/applications/{APP_ID}.desktop",
             f"usr/share/metainfo/{APP_ID}.metainfo.xml", "usr/share/man/man6/zumbrivel.6.gz",
             "usr/share/doc/zumbrivel/copyright", "usr/share/doc/zumbrivel/changelog.gz",
             LINTIAN_OVERRIDES[0]]
    return files + [f"usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]


def dev_files(source, libdir):
    lib = f"usr/{libdir}"
    files = [f"{lib}/lib{name}.a" for name in ENGINE_LIBRARIES]
    files += [f"{lib}/cmake/Quadrillo/{name}" for name in (
        "QuadrilloConfig.cmake", "QuadrilloConfigVersion.cmake", "QuadrilloTargets.cmake",
        "QuadrilloTargets-release.cmake", "QdrEmbed.cmake", "QdrEmbedGenerate.cmake", "QdrEngineResources.txt",
        "QdrWeb.cmake")]
    # A game's web build: the page and scripts qdr_web_page uses (not the test programs' own), and the
    # web's C++20 headers.
    for rel, into in (("cmake/web", f"{lib}/cmake/Quadrillo/web"),
                      ("platform/web/compat", "usr/include/quadrillo/platform/web/compat")):
        files += [f"{into}/{name}" for name in os.listdir(os.path.join(source, rel))
                  if not name.startswith("test-")]
    files += [f"{lib}/pkgconfig/quadrillo.pc", "usr/share/doc/libquadrillo-dev/copyright",
              "usr/share/doc/libquadrillo-dev/changelog.gz", LINTIAN_OVERRIDES[1]]
    files += [f"usr/include/quadrillo/{header}" for header in public_headers(source)]
    files.append("usr/include/quadrillo/Quadrillo.h")
    examples = os.path.join(source, "examples")
    for dirpath, dirs, names in os.walk(examples):
        dirs[:] = [d for d in dirs if d not in ("build", "__pycache__")]
        files += [f"{DEV_DOC}/examples/{os.path.relpath(os.path.join(dirpath, n), examples)}" for n in names]
    return files


def public_headers(source):
    """packaging/public-headers.txt: a header on a line, or a directory ("/") for every header below it."""
    headers = set()
    with open(os.path.join(source, "packaging/public-headers.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if not line.endswith("/"):
                headers.add(line)
                continue
            for dirpath, _, names in os.walk(os.path.join(source, line)):
                headers.update(os.path.relpath(os.path.join(dirpath, n), source) for n in names if n.endswith(".h"))
    return headers


def files_under(root):
    found = set()
    for dirpath, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(dirpath, name), root))
    return found


def compare(what, found, expected):
    for path in sorted(expected - found):
        fail(f"{what}: missing {path}")
    for path in sorted(found - expected):
        fail(f"{what}: not expected {path}")


def run(cmd, **kw):
    """Runs cmd; on a failure, its output is printed and the failure counted."""
    res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)
    if res.returncode != 0:
        fail(f"{' '.join(cmd)} ended with {res.returncode}:\n{res.stdout}")
    return res


def stage(tree, stage_dir, source, libdir):
    shutil.rmtree(stage_dir, ignore_errors=True)
    env = dict(os.environ, DESTDIR=stage_dir)
    run(["cmake", "--install", tree, "--prefix", "/usr"], env=env)
    found = files_under(stage_dir)
    reference = {path for path in found if path.startswith(f"{DEV_DOC}/reference/")}
    compare("staged install", found - reference, set(game_files() + dev_files(source, libdir)))
    check_reference(stage_dir, reference)
    # Under another prefix the same files, but lintian's overrides, which only a package wants.
    local = stage_dir + "-local"
    shutil.rmtree(local, ignore_errors=True)
    run(["cmake", "--install", tree, "--prefix", "/usr/local"], env=dict(os.environ, DESTDIR=local))
    compare("install into /usr/local", files_under(local),
            {"usr/local/" + path[len("usr/"):] for path in found if path not in LINTIAN_OVERRIDES})


def check_reference(stage_dir, reference):
    """Doxygen's pages, a class's among them, with Debian's jQuery linked in where Doxygen put its own."""
    for page in ("index.html", "classQdrSprite.html", "annotated.html"):
        if f"{DEV_DOC}/reference/{page}" not in reference:
            fail(f"the reference has no {page}")
    jquery = os.path.join(stage_dir, DEV_DOC, "reference/jquery.js")
    target = os.readlink(jquery) if os.path.islink(jquery) else None
    if not target or os.path.normpath(os.path.join("/usr/share/doc/libquadrillo-dev/reference", target)) != \
            "/usr/share/javascript/jquery/jquery.js":
        fail(f"the reference's jquery.js is no relative link to Debian's jQuery: {target}")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def validate(stage_dir, source):
    share = os.path.join(stage_dir, "usr/share")
    missing = [p for p in game_files() if not os.path.isfile(os.path.join(stage_dir, p))]
    if missing:
        fail(f"nothing to validate, not staged: {missing}")
        return
    for cmd in (["desktop-file-validate", f"{share}/applications/{APP_ID}.desktop"],
                ["appstreamcli", "validate", "--no-net", "--pedantic", f"{share}/metainfo/{APP_ID}.metainfo.xml"]):
        res = run(cmd)
        lines = [line for line in res.stdout.splitlines() if line.strip() and "Validation was successful" not in line]
        if lines:
            fail(f"{cmd[0]} reports:\n" + "\n".join(lines))
    page = f"{share}/man/man6/zumbrivel.6.gz"
    res = subprocess.run(["man", "--warnings", "-l", page], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, env=dict(os.environ, MANWIDTH="80"))
    if res.returncode != 0 or res.stderr.strip():
        fail(f"man --warnings -l {page}: status {res.returncode}\n{res.stderr}")
    text = re.sub(".\b", "", res.stdout)  # the overstrikes of bold and underlined text
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "FILES", "ENVIRONMENT", "EXIT STATUS",
                    "DIAGNOSTICS"):
        if heading not in text.splitlines():
            fail(f"the man page has no section {heading}")
    for needle in ("QDR_SAVE_DIR", "quadrillo.json", "255", "Error: SDL could not start"):
        if needle not in text:
            fail(f"the man page does not mention {needle}")
    # The desktop entry's icon and class: the icon theme's files, the window's class.
    entry = open(f"{share}/applications/{APP_ID}.desktop", encoding="utf-8").read().splitlines()
    for line in (f"Icon={APP_ID}", "Exec=zumbrivel", "StartupWMClass=zumbrivel", "Categories=Game;ArcadeGame;"):
        if line not in entry:
            fail(f"the desktop entry has no line {line}")
    for n in ICON_SIZES:
        path = f"{share}/icons/hicolor/{n}x{n}/apps/{APP_ID}.png"
        if os.path.exists(path) and png_size(path) != (n, n):
            fail(f"{path} is {png_size(path)}, not a {n}x{n} PNG")


def hello(example, stage_dir, tree, cmake, cxx, launcher=""):
    # Outside the repository and its build trees, so no path into them can work.
    with tempfile.TemporaryDirectory(prefix="qdr-hello-") as scratch:
        build_hello(example, stage_dir, scratch, cmake, cxx, launcher)
        pkg_config_flags(stage_dir)
        build_hello_plain(example, tree, scratch, cmake, cxx)


def run_frames(program, what, frames, scratch, save):
    """Runs the program offscreen for `frames` frames through the run call's options from outside; the path
    of its last frame, read back, when it ended with 0 and wrote it, else None (and a failure)."""
    last = os.path.join(scratch, f"last-frame-{re.sub(r'[^a-z0-9]+', '-', what)}.png")
    env = dict(os.environ, QDR_RUN_FRAMES=str(frames), QDR_RUN_READBACK=last, SDL_VIDEODRIVER="offscreen",
               SDL_AUDIODRIVER="dummy", QDR_SAVE_DIR=save)
    try:
        res = subprocess.run([program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env,
                             timeout=120)
    except subprocess.TimeoutExpired:
        fail(f"{what} did not end within 120 s")
        return None
    if res.returncode != 0 or not os.path.isfile(last):
        fail(f"{what} ended with {res.returncode} and {'a' if os.path.isfile(last) else 'no'} last frame, "
             f"expected 0 and one:\n{res.stdout}")
        return None
    return last


def run_hello(program, scratch, how):
    """The example runs offscreen for HELLO_FRAMES frames, ends with 0, and its last frame, read back, shows
    the face where it starts."""
    from PIL import Image

    last = run_frames(program, f"hello ({how})", HELLO_FRAMES, scratch, os.path.join(scratch, "save"))
    if not last:
        return
    with Image.open(last) as frame:
        size = frame.size
        colour = frame.convert("RGB").getpixel(HELLO_FACE_AT)
    if size != HELLO_SIZE or colour != HELLO_FACE_COLOUR:
        fail(f"hello ({how}): the last frame is {size} with {colour} at {HELLO_FACE_AT}, expected {HELLO_SIZE} "
             f"with the face's {HELLO_FACE_COLOUR}")


def build_example(example, name, stage_dir, scratch, cmake, cxx, launcher):
    """The example copied into the scratch folder, configured with only the staged prefix on
    CMAKE_PREFIX_PATH and built: its program, or None."""
    stage_dir = os.path.abspath(stage_dir)
    src = os.path.join(scratch, name)
    shutil.copytree(example, src)
    build = os.path.join(scratch, "build")
    configure = [cmake, "-S", src, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 f"-DCMAKE_PREFIX_PATH={stage_dir}/usr", f"-DCMAKE_CXX_COMPILER={cxx}"]
    if launcher and os.path.isfile(launcher):
        configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}")
    if run(configure).returncode or run([cmake, "--build", build, "-j", "2"]).returncode:
        return None
    return os.path.join(build, name)


def build_hello(example, stage_dir, scratch, cmake, cxx, launcher):
    program = build_example(example, "hello", stage_dir, scratch, cmake, cxx, launcher)
    if program:
        run_hello(program, scratch, "CMake")


def cavern(example, stage_dir, cmake, cxx, launcher=""):
    with tempfile.TemporaryDirectory(prefix="qdr-cavern-") as scratch:
        program = build_example(example, "cavern", stage_dir, scratch, cmake, cxx, launcher)
        if not program:
            return
        save = os.path.join(scratch, "save")
        slot = os.path.join(save, CAVERN_SLOT)
        last = run_frames(program, "cavern", CAVERN_FRAMES, scratch, save)
        if last:
            miner_drawn(last)
        data = saved(slot)
        if data is None:
            return
        if data.get("best") != CAVERN_BEST:
            fail(f"cavern: after its first run the save slot holds {data}, expected a best of {CAVERN_BEST}")
        # Restarted over a better score of an earlier day, it reads that back and keeps it: a game that did
        # not read the slot would write its own 2 over it.
        data["best"] = CAVERN_EARLIER_BEST
        with open(slot, "w", encoding="utf-8") as f:
            json.dump(data, f)
        run_frames(program, "cavern (restarted)", CAVERN_FRAMES, scratch, save)
        data = saved(slot)
        if data is not None and data.get("best") != CAVERN_EARLIER_BEST:
            fail(f"cavern: restarted over a best of {CAVERN_EARLIER_BEST}, its save slot holds {data}")


def miner_drawn(last):
    """The last frame shows the miner where it lands: its shirt's red, and only inside its frame's square."""
    from PIL import Image

    with Image.open(last) as frame:
        rgb = frame.convert("RGB")
        size = rgb.size
        shirt = [(x, y) for y in range(rgb.height) for x in range(rgb.width)
                 if rgb.getpixel((x, y)) == CAVERN_SHIRT]
    left, top, right, bottom = CAVERN_MINER_BOX
    inside = [(x, y) for x, y in shirt if left <= x < right and top <= y < bottom]
    if size != CAVERN_SIZE or len(shirt) != CAVERN_SHIRT_PIXELS or len(inside) != len(shirt):
        fail(f"cavern: the last frame is {size} with {len(shirt)} pixels of the miner's shirt, {len(inside)} "
             f"of them inside {CAVERN_MINER_BOX}; expected {CAVERN_SIZE} and {CAVERN_SHIRT_PIXELS}, all inside")


def saved(slot):
    """The save slot's data, or None (and a failure) when there is no readable slot."""
    try:
        with open(slot, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        found = sorted(files_under(os.path.dirname(slot))) if os.path.isdir(os.path.dirname(slot)) else []
        fail(f"cavern: no save slot to read at {slot} ({e}); the save folder holds {found}")
        return None


def pc_dir(prefix):
    return next((d for d, _, names in os.walk(os.path.join(prefix, "lib")) if "quadrillo.pc" in names), None)


def pkg_config_flags(stage_dir):
    """The package's quadrillo.pc: C++20, and the package's own paths as they are, normalised."""
    found = pc_dir(os.path.join(stage_dir, "usr"))
    if not found:
        fail("no quadrillo.pc staged")
        return
    libdir = "/usr/" + os.path.relpath(os.path.dirname(found), os.path.join(stage_dir, "usr"))
    pc = run(["pkg-config", "--cflags", "--libs", "quadrillo"], env=dict(os.environ, PKG_CONFIG_PATH=found))
    words = pc.stdout.split()
    for word in ("-std=c++20", "-lquadrillo", "-lquadrillo_assets", "-lqdr_platform"):
        if word not in words:
            fail(f"pkg-config --cflags --libs quadrillo gives no {word}: {pc.stdout}")
    # The headers' folder is the prefix's include/ (which pkg-config leaves off a system prefix's flags).
    include = run(["pkg-config", "--variable=includedir", "quadrillo"], env=dict(os.environ, PKG_CONFIG_PATH=found))
    if include.stdout.strip() != "/usr/include" or \
            not os.path.isfile(os.path.join(stage_dir, "usr/include/quadrillo/Quadrillo.h")):
        fail(f"quadrillo.pc's includedir {include.stdout.strip()!r} holds no staged quadrillo/Quadrillo.h")
    # The libraries are static: what they link comes with --static, from the dependencies' own .pc files.
    static = run(["pkg-config", "--static", "--libs", "quadrillo"], env=dict(os.environ, PKG_CONFIG_PATH=found))
    for word in ("-lquadrillo_run", "-lSDL2", "-lbox2d", "-lfreetype", "-lvorbisfile", "-lpugixml", "-lX11",
                 "-lpthread", "-ldl"):
        if word not in static.stdout.split():
            fail(f"pkg-config --static --libs quadrillo names no {word}: {static.stdout}")
    embed = run(["pkg-config", "--variable=embed", "quadrillo"], env=dict(os.environ, PKG_CONFIG_PATH=found))
    if embed.stdout.strip() != f"{libdir}/cmake/Quadrillo/QdrEmbedGenerate.cmake":
        fail(f"pkg-config --variable=embed quadrillo gives {embed.stdout.strip()!r}")


def build_hello_plain(example, tree, scratch, cmake, cxx):
    """Without CMake, as the README says: the engine in a prefix of its own, found through pkg-config."""
    prefix = os.path.join(scratch, "prefix")
    if run([cmake, "--install", tree, "--prefix", prefix, "--component", "dev"]).returncode:
        return
    env = dict(os.environ, PKG_CONFIG_PATH=pc_dir(prefix) or "")
    src = os.path.join(scratch, "hello-plain")
    shutil.copytree(example, src)
    embed = run(["pkg-config", "--variable=embed", "quadrillo"], env=env).stdout.strip()
    out = os.path.join(scratch, "hello-embed")
    if run([cmake, f"-DROOT={src}", "-DDIRS=assets", f"-DOUT={out}", "-DFUNCTION=helloRecords", "-P",
            embed]).returncode:
        return
    flags = run(["pkg-config", "--static", "--cflags", "--libs", "quadrillo"], env=env).stdout.split()
    cflags = run(["pkg-config", "--cflags", "quadrillo"], env=env).stdout.split()
    for what, compiles, code in GAME_SNIPPETS:
        source = os.path.join(scratch, "snippet.cpp")
        with open(source, "w", encoding="utf-8") as f:
            f.write(code)
        res = subprocess.run([cxx, "-fsyntax-only", *cflags, source], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        if (res.returncode == 0) != compiles:
            fail(f"{what}: {'does not compile' if compiles else 'compiles'}:\n{code}\n{res.stdout}")
    sources = sorted(os.path.join(src, name) for name in os.listdir(src) if name.endswith(".cpp"))
    program = os.path.join(scratch, "hello-plain-program")
    if run([cxx, "-o", program, *sources, f"{out}/resources.cpp", f"{out}/resources.S", f"-I{out}/include",
            *flags]).returncode:
        return
    run_hello(program, scratch, "pkg-config")


def field(deb, name):
    return subprocess.run(["dpkg-deb", "--field", deb, name], stdout=subprocess.PIPE, text=True).stdout.strip()


def plays(game, scratch):
    """The game starts offscreen, still plays after 5 s, and ends with 0 on SIGTERM."""
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               QDR_SAVE_DIR=os.path.join(scratch, "save"))
    proc = subprocess.Popen([game], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    time.sleep(5)
    if proc.poll() is not None:
        fail(f"the packaged game ended within 5 s with {proc.returncode}:\n{proc.stdout.read()}")
        return
    proc.send_signal(signal.SIGTERM)
    try:
        out, _ = proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, _ = proc.communicate()
        fail(f"the packaged game did not end within 30 s of SIGTERM:\n{out}")
        return
    if proc.returncode != 0:
        fail(f"the packaged game ended with {proc.returncode} on SIGTERM, expected 0:\n{out}")


def git(source, *args):
    """git's output in the checkout at <source> (not one it lies inside of), or None."""
    env = dict(os.environ, TZ="UTC0")
    top = subprocess.run(["git", "-C", source, "rev-parse", "--show-prefix"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, env=env)
    if top.returncode != 0 or top.stdout.strip():
        return None
    return subprocess.run(["git", "-C", source, *args], stdout=subprocess.PIPE, text=True, env=env).stdout.strip()


def expected_version(source):
    """The game's version, with the commit's UTC time and hash after it where <source> is a checkout."""
    commit = git(source, "log", "-1", "--date=format-local:%Y%m%d.%H%M%S", "--format=%cd %H")
    if not commit:
        return VERSION
    when, sha = commit.split()
    return f"{VERSION}+git{when}.{sha[:7]}"


def built_packages(scratch):
    """The game's and the engine's package cpack wrote to <scratch>, or None."""
    arch = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE, text=True).stdout.strip()
    debs = []
    for name in ("zumbrivel", "libquadrillo-dev"):
        found = [f for f in sorted(os.listdir(scratch)) if f.startswith(f"{name}_") and f.endswith(f"_{arch}.deb")]
        if len(found) != 1:
            fail(f"cpack made not one {name}_<version>_{arch}.deb: {sorted(os.listdir(scratch))}")
            return None
        debs.append(os.path.join(scratch, found[0]))
    return debs


def check_lintian(debs, source):
    """Every tag lintian shows, down to the pedantic and informational ones, is overridden with a reason."""
    for deb in debs:
        name = field(deb, "Package")
        lines = open(os.path.join(source, f"packaging/{name}.lintian-overrides"), encoding="utf-8").read().splitlines()
        for before, line in zip([""] + lines, lines):
            if line.strip() and not line.startswith("#") and not before.startswith("#"):
                fail(f"{name}: the lintian override {line!r} gives no reason (a comment above it)")
    res = subprocess.run(["lintian", "--pedantic", "--display-info", "--display-experimental", "--show-overrides",
                          *debs],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(res.stdout)
    tags = [line for line in res.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
    if tags:
        fail("lintian reports tags no override covers:\n" + "\n".join(tags))


def check_hardening(game, cc):
    """hardening-check passes; control-flow marking only where the C library's start files carry it,
    without which no program on the system links with it."""
    start = subprocess.run([cc, "-print-file-name=Scrt1.o"], stdout=subprocess.PIPE, text=True).stdout.strip()
    notes = subprocess.run(["readelf", "-n", start], stdout=subprocess.PIPE, text=True).stdout
    cmd = ["hardening-check", game]
    if "x86 feature: IBT, SHSTK" not in notes:
        cmd.insert(1, "--nocfprotection")
    run(cmd)


def package(tree, scratch, source, libdir, cc):
    shutil.rmtree(scratch, ignore_errors=True)
    if run(["cpack", "-G", "DEB", "--config", os.path.join(tree, "CPackConfig.cmake"), "-B", scratch]).returncode:
        return
    debs = built_packages(scratch)
    if not debs:
        return
    game, dev = debs
    version = expected_version(source)
    for deb in debs:
        if field(deb, "Version") != version:
            fail(f"{os.path.basename(deb)}: Version {field(deb, 'Version')!r}, expected {version!r}")
    # A build of a commit installs over one of the plain version.
    if version != VERSION and subprocess.run(["dpkg", "--compare-versions", version, "gt", VERSION]).returncode:
        fail(f"the version {version} does not sort above the game's {VERSION}")
    depends = [d.strip() for d in field(game, "Depends").split(",")]
    if any(d.split()[0].endswith("-dev") for d in depends) or not any(d.startswith("libsdl2-2.0-0") for d in depends):
        fail(f"the game's Depends must name the run-time libraries and no -dev package: {depends}")
    for deb, section in ((game, "games"), (dev, "libdevel")):
        if field(deb, "Section") != section:
            fail(f"{os.path.basename(deb)}: Section {field(deb, 'Section')!r}, expected {section}")
    if "libsdl2-dev" not in field(dev, "Depends"):
        fail(f"the engine's Depends must name the -dev packages: {field(dev, 'Depends')}")
    check_lintian(debs, source)
    root = os.path.join(scratch, "root")
    run(["dpkg", "-x", game, root])
    compare("the game's package", files_under(root), set(game_files()))
    check_hardening(os.path.join(root, "usr/bin/zumbrivel"), cc)
    plays(os.path.join(root, "usr/bin/zumbrivel"), scratch)


def source_files(source):
    """The files a build reads: a checkout's tracked and new files as they are now, or all but build/."""
    listed = git(source, "ls-files", "--cached", "--others", "--exclude-standard")
    if listed is not None:
        return sorted(f for f in listed.splitlines() if os.path.lexists(os.path.join(source, f)))
    found = []
    for dirpath, dirs, names in os.walk(source):
        if dirpath == source:
            dirs[:] = [d for d in dirs if d not in ("build", ".git")]
        found += [os.path.relpath(os.path.join(dirpath, n), source) for n in names]
    return sorted(found)


def sync(source, copy, keep):
    """Makes <copy> hold the sources' files with their times, so its tree rebuilds only what changed."""
    files = source_files(source)
    for rel in files:
        src, dst = os.path.join(source, rel), os.path.join(copy, rel)
        st = os.lstat(src)
        if os.path.lexists(dst):
            dt = os.lstat(dst)
            if (dt.st_size, dt.st_mtime_ns, dt.st_mode) == (st.st_size, st.st_mtime_ns, st.st_mode):
                continue
            os.remove(dst)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst, follow_symlinks=False)
    wanted = set(files)
    for dirpath, dirs, names in os.walk(copy):
        dirs[:] = [d for d in dirs if os.path.join(dirpath, d) != keep]
        for name in names:
            path = os.path.join(dirpath, name)
            if os.path.relpath(path, copy) not in wanted:
                os.remove(path)


def members(deb, into):
    """The package's control files and contents, unpacked into <into>."""
    os.makedirs(into)
    run(["dpkg-deb", "-e", deb, os.path.join(into, "DEBIAN")])
    run(["dpkg-deb", "-x", deb, into])
    return files_under(into)


def reproducible(tree, scratch, source, jobs, *options):
    tree, source = os.path.abspath(tree), os.path.abspath(source)
    copy = os.path.join(os.path.abspath(scratch), "zumbrivel")
    rel = os.path.relpath(tree, source)
    tree2 = os.path.join(copy, rel if not rel.startswith("..") else "build/tree")
    os.makedirs(copy, exist_ok=True)
    sync(source, copy, tree2)
    # Without ccache's base directory, which would hand the copy the tree's objects: its files compile
    # for themselves.
    build_env = dict(os.environ, CCACHE_BASEDIR="")
    if run(["cmake", "-S", copy, "-B", tree2, *options], env=build_env).returncode:
        return
    if run(["cmake", "--build", tree2, "--target", "installed", "-j", jobs], env=build_env).returncode:
        return
    # The copy is the same checkout at another path: git answers for it as for the sources.
    env = dict(os.environ)
    git_dir = git(source, "rev-parse", "--absolute-git-dir")
    if git_dir:
        env2 = dict(env, GIT_DIR=git_dir, GIT_WORK_TREE=copy)
    else:
        env.setdefault("SOURCE_DATE_EPOCH", "1")
        env2 = env
    outs = []
    for where, what, with_env in ((tree, "one", env), (tree2, "two", env2)):
        out = os.path.join(scratch, what)
        shutil.rmtree(out, ignore_errors=True)
        if run(["cpack", "-G", "DEB", "--config", os.path.join(where, "CPackConfig.cmake"), "-B", out],
               env=with_env).returncode:
            return
        outs.append(built_packages(out))
    if None in outs:
        return
    paths = {p.encode() for d in (source, copy, tree, tree2) for p in (d, os.path.realpath(d))}
    for one, two in zip(*outs):
        name = os.path.basename(one)
        if os.path.basename(two) != name:
            fail(f"the copy's package is {os.path.basename(two)}, the tree's {name}")
            continue
        unpacked = [os.path.join(scratch, f"{what}-{name}") for what in ("one", "two")]
        for d in unpacked:
            shutil.rmtree(d, ignore_errors=True)
        found = members(one, unpacked[0])
        compare(f"{name} built at the copy's path", members(two, unpacked[1]), found)
        for rel_file in sorted(found):
            path = os.path.join(unpacked[0], rel_file)
            if os.path.islink(path):
                # A link to a file of another package (the reference's jQuery) compares by its target.
                other = os.path.join(unpacked[1], rel_file)
                if not os.path.islink(other) or os.readlink(other) != os.readlink(path):
                    fail(f"{name}: the link {rel_file} differs between the two trees")
                continue
            data = open(path, "rb").read()
            if os.path.isfile(os.path.join(unpacked[1], rel_file)) and \
                    open(os.path.join(unpacked[1], rel_file), "rb").read() != data:
                fail(f"{name}: {rel_file} differs between the two trees")
            for p in paths:
                if p in data:
                    fail(f"{name}: {rel_file} holds the build's path {p.decode()}")
        if open(one, "rb").read() != open(two, "rb").read():
            fail(f"{name} differs between the two trees")


def main():
    commands = {"stage": stage, "validate": validate, "hello": hello, "cavern": cavern, "package": package,
                "reproducible": reproducible}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        print(__doc__, file=sys.stderr)
        return 2
    commands[sys.argv[1]](*sys.argv[2:])
    if FAILURES:
        print(f"{len(FAILURES)} failure(s)", file=sys.stderr)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
