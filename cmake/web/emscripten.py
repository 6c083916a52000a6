# Runs one of Debian's emscripten drivers (emcc, em++, emar, emranlib, embuilder) with the LLVM the web
# toolchain chose, a newer one than this emscripten was released with (cmake/QdrWebToolchain.cmake's
# compiler wrappers call this), and fits it to that LLVM:
# - its version check is told that version, so it still warns of any other;
# - its system libraries are built as their sources need: clang 16 compiles C++ as C++17 by default,
#   where this libc++abi still names the handlers C++17 removed, and it warns of things clang 14 did not,
#   which the libraries' own -Werror would turn into failed builds of code that is not ours;
# - clang 16 names a `main(argc, argv)` __main_argc_argv, which this emscripten does not export (the
#   program would exit at once with 0, a test program passing without running a test): every program's
#   link exports it.
#
#   python3 emscripten.py <emscripten root> <LLVM major version> <driver> <args...>
import os
import runpy
import subprocess
import sys

root, llvm, driver = sys.argv[1:4]
sys.path.insert(0, root)
from tools import building, shared, system_libs  # noqa: E402
from tools.settings import settings  # noqa: E402

shared.EXPECTED_LLVM_VERSION = f'{llvm}.0'
system_libs.Library.cflags = ['-w' if f == '-Werror' else f for f in system_libs.Library.cflags]
system_libs.libcxxabi.cflags = system_libs.libcxxabi.cflags + ['-std=c++14']

link_lld = building.link_lld


def objects_define_main(args):
    objects = [a for a in args if a.endswith('.o') and os.path.isfile(a)]
    if not objects:
        return False
    names = subprocess.run([shared.LLVM_NM, '--defined-only', '--just-symbol-name', '--quiet'] + objects,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=False).stdout
    return 'main' in names.split()


def link_lld_with_main(args, target, external_symbols=None):
    # Exported, it is taken from a library as `main` would be (GoogleTest's), and binaryen exports it
    # under the name emscripten calls; not where the program's objects hold a `main` of their own (one
    # without arguments), which would then be exported twice.
    if '--relocatable' not in args and not settings.SIDE_MODULE and not objects_define_main(args):
        args = args + ['--export-if-defined=__main_argc_argv']
    return link_lld(args, target, external_symbols)


building.link_lld = link_lld_with_main
sys.argv = [f'{root}/{driver}.py'] + sys.argv[4:]
runpy.run_path(sys.argv[0], run_name='__main__')
