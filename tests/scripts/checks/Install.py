#!/usr/bin/env python3
"""The install and the Debian packages, as a player and a game programmer get them.

Usage:
  Install.py stage <tree> <stage dir> <source root> <libdir>
      `cmake --install <tree>` into <stage dir> (DESTDIR, prefix /usr) holds exactly the expected files.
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
  Install.py package <tree> <scratch dir> <source root> <libdir>
      CPack builds both packages from <tree>; the game's Depends names no -dev package, lintian reports
      no error on either, the game's package holds the game's files, and the game extracted from it
      (dpkg -x) plays offscreen for 5 s and ends with status 0 on SIGTERM.
"""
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
ENGINE_HEADER_DIRS = ("core", "platform", "physkit", "engine", "catalogue", "run")
# The game's resource table stays out of the engine's headers.
GAME_HEADERS = {"catalogue/EmbeddedCatalogue.h"}
ENGINE_LIBRARIES = ("qdr_core", "qdr_platform", "physkit", "quadrillo", "quadrillo_assets", "quadrillo_run")
# Past the engine's splash (about 3.6 s, and a frame takes a 60th of a second at least), the example's face
# (32 x 32) stands at the centre of its 640 x 480 window: 16, 6 into it (at 304, 224) is the face's yellow.
HELLO_FRAMES = 300
HELLO_SIZE = (640, 480)
HELLO_FACE_AT = (320, 230)
HELLO_FACE_COLOUR = (0xFF, 0xD6, 0x1E)

# What a game writes with the installed headers alone, each compiled (syntax only) with pkg-config's flags:
# the engine's public members and the tweens' results are complete types where a game meets them. The
# last must not compile, so the check can fail.
GAME_SNIPPETS = [
    ("a sprite's animation through the sprite's header", True, """#include <engine/QdrSprite.h>
void walk(const qdr::Ref<QdrSprite>& sprite) {
    sprite->animation->add("walk", {0, 1, 2}, 10);
    sprite->animation->play("walk");
    const int shown = sprite->animation->get_frameIndex();
    (void)shown;
}
"""),
    ("tweens whose results are dropped", True, """#include <engine/QdrSprite.h>
#include <engine/tweens/QdrTween.h>
#include <engine/util/QdrRecord.h>
void fade(const qdr::Ref<QdrSprite>& sprite) {
    QdrTween::tween(sprite, QdrRecord::of({{"alpha", 0.0}}), 1);
    QdrTween::num(0, 1, 1);
    QdrTween::angle(sprite, 0, 90);
    QdrTween::linearMotion(sprite, 0, 0, 10, 10);
}
"""),
    ("a control: a tween without its header", False, """#include <engine/QdrSprite.h>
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
             "usr/share/lintian/overrides/zumbrivel"]
    return files + [f"usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]


def dev_files(source, libdir):
    lib = f"usr/{libdir}"
    files = [f"{lib}/lib{name}.a" for name in ENGINE_LIBRARIES]
    files += [f"{lib}/cmake/Quadrillo/{name}" for name in (
        "QuadrilloConfig.cmake", "QuadrilloConfigVersion.cmake", "QuadrilloTargets.cmake",
        "QuadrilloTargets-release.cmake", "QdrEmbed.cmake", "QdrEmbedGenerate.cmake", "QdrEngineResources.txt",
        "QdrWeb.cmake")]
    # A game's web build: the page and scripts qdr_web_page uses, and the web's C++20 headers.
    for rel, into in (("cmake/web", f"{lib}/cmake/Quadrillo/web"),
                      ("platform/web/compat", "usr/include/quadrillo/platform/web/compat")):
        files += [f"{into}/{name}" for name in os.listdir(os.path.join(source, rel))]
    files += [f"{lib}/pkgconfig/quadrillo.pc", "usr/share/doc/libquadrillo-dev/copyright",
              "usr/share/doc/libquadrillo-dev/changelog.gz"]
    for top in ENGINE_HEADER_DIRS:
        for dirpath, _, names in os.walk(os.path.join(source, top)):
            for name in names:
                rel = os.path.relpath(os.path.join(dirpath, name), source)
                if name.endswith(".h") and rel not in GAME_HEADERS:
                    files.append(f"usr/include/quadrillo/{rel}")
    return files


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
    compare("staged install", files_under(stage_dir), set(game_files() + dev_files(source, libdir)))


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


def run_hello(program, scratch, how):
    """The example runs offscreen for HELLO_FRAMES frames through the run call's options from outside, ends
    with 0, and its last frame, read back, shows the face where it starts."""
    from PIL import Image

    last = os.path.join(scratch, f"last-frame-{how}.png")
    env = dict(os.environ, QDR_RUN_FRAMES=str(HELLO_FRAMES), QDR_RUN_READBACK=last, SDL_VIDEODRIVER="offscreen",
               SDL_AUDIODRIVER="dummy", QDR_SAVE_DIR=os.path.join(scratch, "save"))
    try:
        res = subprocess.run([program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env,
                             timeout=120)
    except subprocess.TimeoutExpired:
        fail(f"hello ({how}) did not end within 120 s")
        return
    if res.returncode != 0 or not os.path.isfile(last):
        fail(f"hello ({how}) ended with {res.returncode} and {'a' if os.path.isfile(last) else 'no'} last frame, "
             f"expected 0 and one:\n{res.stdout}")
        return
    with Image.open(last) as frame:
        size = frame.size
        colour = frame.convert("RGB").getpixel(HELLO_FACE_AT)
    if size != HELLO_SIZE or colour != HELLO_FACE_COLOUR:
        fail(f"hello ({how}): the last frame is {size} with {colour} at {HELLO_FACE_AT}, expected {HELLO_SIZE} "
             f"with the face's {HELLO_FACE_COLOUR}:\n{res.stdout}")


def build_hello(example, stage_dir, scratch, cmake, cxx, launcher):
    stage_dir = os.path.abspath(stage_dir)
    src = os.path.join(scratch, "hello")
    shutil.copytree(example, src)
    build = os.path.join(scratch, "build")
    configure = [cmake, "-S", src, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 f"-DCMAKE_PREFIX_PATH={stage_dir}/usr", f"-DCMAKE_CXX_COMPILER={cxx}"]
    if launcher and os.path.isfile(launcher):
        configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}")
    if run(configure).returncode or run([cmake, "--build", build, "-j", "2"]).returncode:
        return
    run_hello(os.path.join(build, "hello"), scratch, "CMake")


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
    for word in ("-std=c++20", "-I/usr/include/quadrillo", "-lquadrillo", "-lquadrillo_assets",
                 "-lqdr_platform"):
        if word not in words:
            fail(f"pkg-config --cflags --libs quadrillo gives no {word}: {pc.stdout}")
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
    flags = run(["pkg-config", "--cflags", "--libs", "quadrillo"], env=env).stdout.split()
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


def package(tree, scratch, source, libdir):
    shutil.rmtree(scratch, ignore_errors=True)
    if run(["cpack", "-G", "DEB", "--config", os.path.join(tree, "CPackConfig.cmake"), "-B", scratch]).returncode:
        return
    arch = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE, text=True).stdout.strip()
    game = os.path.join(scratch, f"zumbrivel_{VERSION}_{arch}.deb")
    dev = os.path.join(scratch, f"libquadrillo-dev_{VERSION}_{arch}.deb")
    for deb in (game, dev):
        if not os.path.isfile(deb):
            fail(f"cpack made no {os.path.basename(deb)}: {sorted(os.listdir(scratch))}")
            return
    depends = [d.strip() for d in field(game, "Depends").split(",")]
    if any(d.split()[0].endswith("-dev") for d in depends) or not any(d.startswith("libsdl2-2.0-0") for d in depends):
        fail(f"the game's Depends must name the run-time libraries and no -dev package: {depends}")
    for deb, section in ((game, "games"), (dev, "libdevel")):
        if field(deb, "Section") != section:
            fail(f"{os.path.basename(deb)}: Section {field(deb, 'Section')!r}, expected {section}")
    if "libsdl2-dev" not in field(dev, "Depends"):
        fail(f"the engine's Depends must name the -dev packages: {field(dev, 'Depends')}")
    res = subprocess.run(["lintian", game, dev], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    errors = [line for line in res.stdout.splitlines() if line.startswith("E:")]
    print(res.stdout)
    if errors:
        fail("lintian reports errors:\n" + "\n".join(errors))
    root = os.path.join(scratch, "root")
    run(["dpkg", "-x", game, root])
    compare("the game's package", files_under(root), set(game_files()))
    plays(os.path.join(root, "usr/bin/zumbrivel"), scratch)


def main():
    commands = {"stage": stage, "validate": validate, "hello": hello, "package": package}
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
