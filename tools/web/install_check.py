#!/usr/bin/python3
"""A web game on the engine as installed: the install of a web tree, a game built on it, its page.

    tools/web/install_check.py <web tree> <scratch dir> <example dir> <web deps dir> [<launcher>]

`cmake --install <web tree> --component dev` into <scratch dir>/stage holds the engine's static
libraries, the public headers, the C++20 headers the web's C++ library lacks, and the CMake package with
qdr_web_page and the page's files. The example (examples/hello), copied to a scratch folder of the
system's, is configured with emscripten's own CMake (`emcmake cmake`) as a game programmer configures
it, with the staged prefix and the web libraries' (<web deps dir>/prefix, tools/web-deps) on
CMAKE_FIND_ROOT_PATH and their pkg-config folder, and built; its page, served as tools/web/serve.py
serves, starts in headless Chromium (with a click where it asks for one), draws the engine's splash
within 30 s and logs no console error. The compilers are the web trees' own wrappers (<web deps dir>/bin:
the LLVM they run emscripten with, its writable cache), and the launcher (ccache) when given.
Exit status 0 on a pass, 1 otherwise.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke  # noqa: E402

ENGINE_LIBRARIES = ("qdr_core", "qdr_platform", "physkit", "quadrillo", "quadrillo_assets", "quadrillo_run")
# What a web game needs of the install besides the libraries, under the prefix.
STAGED_FILES = ["include/quadrillo/Quadrillo.h", "include/quadrillo/platform/assets/EmbeddedResources.h",
                "lib/cmake/Quadrillo/QuadrilloConfig.cmake", "lib/cmake/Quadrillo/QuadrilloTargets.cmake",
                "lib/cmake/Quadrillo/QdrEmbed.cmake", "lib/cmake/Quadrillo/QdrWeb.cmake",
                "lib/cmake/Quadrillo/web/shell.html", "lib/cmake/Quadrillo/web/storage.js",
                "lib/cmake/Quadrillo/web/library-functions.json"]
# The page's own files, beside index.html.
PAGE_FILES = ["index.html", "hello.js", "hello.wasm", "hello.worker.js"]


def run(cmd, env=None):
    res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    if res.returncode:
        print(f"{' '.join(cmd)} ended with {res.returncode}:\n{res.stdout}", file=sys.stderr)
    return res.returncode == 0


def stage(tree, stage_dir, failures):
    shutil.rmtree(stage_dir, ignore_errors=True)
    if not run(["cmake", "--install", tree, "--prefix", stage_dir, "--component", "dev"]):
        failures.append("the web tree's install failed")
        return False
    expected = [f"lib/lib{name}.a" for name in ENGINE_LIBRARIES] + STAGED_FILES
    missing = [path for path in expected if not os.path.isfile(os.path.join(stage_dir, path))]
    if not os.path.isdir(os.path.join(stage_dir, "include/quadrillo/platform/web/compat")):
        missing.append("include/quadrillo/platform/web/compat/")
    if missing:
        failures.append(f"the staged install lacks {', '.join(missing)}")
    return not missing


def build_example(example, stage_dir, deps, scratch, launcher, failures):
    """The example built with emcmake against the staged prefix: its build folder, or None."""
    src = os.path.join(scratch, "hello")
    shutil.copytree(example, src, ignore=shutil.ignore_patterns("build"))
    build = os.path.join(scratch, "build")
    prefix = os.path.join(deps, "prefix")
    # The web tree's compiler wrappers first on PATH (emscripten's CMake takes emcc from there): the LLVM,
    # the cache and the node folder the engine was built with.
    env = dict(os.environ, PATH=f"{os.path.join(deps, 'bin')}:{os.environ.get('PATH', '')}",
               EMSDK_PYTHON="/usr/bin/python3",
               PKG_CONFIG_LIBDIR=f"{prefix}/lib/pkgconfig:{prefix}/share/pkgconfig", PKG_CONFIG_PATH="")
    configure = ["emcmake", "cmake", "-S", src, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 f"-DCMAKE_FIND_ROOT_PATH={os.path.abspath(stage_dir)};{prefix}"]
    if launcher and os.path.isfile(launcher):
        configure += [f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}", f"-DCMAKE_C_COMPILER_LAUNCHER={launcher}"]
    if not run(configure, env) or not run(["cmake", "--build", build, "-j", "2"], env):
        failures.append("the example did not configure and build against the staged install")
        return None
    missing = [name for name in PAGE_FILES if not os.path.isfile(os.path.join(build, name))]
    if missing:
        failures.append(f"the example's build lacks {', '.join(missing)}")
        return None
    return build


def check_page(build, failures):
    with smoke.page(build) as (driver, url):
        seen, _ = smoke.wait_for(driver, 30, smoke.splash_pixels, failures)
        if not seen and not failures:
            failures.append("the example's page drew no splash within 30 s")
        smoke.console_errors(driver, failures)
    if not failures:
        print(f"{url}: the example built on the installed engine drew its first frames")


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__, file=sys.stderr)
        return 2
    tree, scratch_dir, example, deps = (os.path.abspath(a) for a in sys.argv[1:5])
    launcher = sys.argv[5] if len(sys.argv) > 5 else ""
    failures = []
    stage_dir = os.path.join(scratch_dir, "stage")
    started = time.time()
    if stage(tree, stage_dir, failures):
        # Outside the repository and its build trees, so that no path into them can work.
        with tempfile.TemporaryDirectory(prefix="qdr-web-hello-") as scratch:
            build = build_example(example, stage_dir, deps, scratch, launcher, failures)
            if build:
                check_page(build, failures)
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{time.time() - started:.0f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
