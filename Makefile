# Two entry points: `make run` (Release build of the game alone, then starts it) and `make test` (every
# test in a sanitizer tree and again in an optimised tree, the fuzz targets compiled with clang, and the
# web tree: the tests compiled to WebAssembly and the page in headless Chromium).
# `make tools` builds the demos and the fuzz replayers into the Release tree; `make install` installs the
# game and the engine from there, `make package` makes their Debian packages, `make docs` the engine's API
# reference (build/docs/).
# All of them install the Debian packages they lack first.
#
# JOBS sets the parallel compile jobs (and ctest's parallel tests), e.g. `make run JOBS=2` to leave cores
# free; the default is one per core.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR   ?= build/release
TEST_DIR  ?= build/test
RTEST_DIR ?= build/release-test
BENCH_DIR ?= build/bench
FUZZ_DIR  ?= build/fuzz
FUZZ_CHECK_DIR ?= build/fuzz-check
WEB_DIR   ?= build/web
WEB_DEPS_DIR ?= build/web-deps
WEB_TEST_DIR ?= build/web-test
WEB_FIGURES_DIR ?= build/web-figures
WEB_PORT  ?= 8080
FUZZ_CC   ?= clang-16
FUZZ_CXX  ?= clang++-16
CMAKE_GEN := -G Ninja
# One optimisation for every optimised tree: the game as it ships, its Release test tree and the benches.
RELEASE_FLAGS := -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
# The tree the packages come from is built as Debian builds a package (cmake/QdrBuildFlags.cmake):
# dpkg-buildflags' hardening flags, and no path of the source or build tree in the output. The Release
# test tree is built so too: its install, package and reproducibility checks then test what ships, and
# its test programs run on the hardened code. `make bench`'s tree goes without; -DQDR_DEB_FLAGS=ON in a
# bench tree of its own measures with them.
DEB_FLAGS := -DQDR_DEB_FLAGS=ON

.PHONY: run tools install package docs build-installed test test-sanitized test-release configure-run build-run build-test \
	build-release-test bench fuzz \
	fuzz-check build-web-test test-web web-figures deps deps-test deps-package deps-fuzz deps-web web-deps web serve-web clean format

deps:
	@tools/install-deps run

deps-test:
	@tools/install-deps test

deps-package:
	@tools/install-deps package

configure-run: deps
	cmake -S . -B $(RUN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQDR_BUILD_BENCH=OFF \
		-DQDR_WERROR=OFF -DQDR_DOCS_DIR=$(CURDIR)/build/docs $(RELEASE_FLAGS) $(DEB_FLAGS)

# The game only: the demos and tools are `make tools`.
build-run: configure-run
	@echo "Building the game with $(JOBS) parallel jobs (set JOBS=N to change)."
	cmake --build $(RUN_DIR) --target zumbrivel -j $(JOBS)

run: build-run
	cmake --build $(RUN_DIR) --target run

# `make install PREFIX=<dir>` (default /usr/local; DESTDIR=<root> stages it there): the game with its
# desktop entry, icons, metadata, man page and copyright, and the engine for game programmers (its static
# libraries, headers, CMake package and quadrillo.pc), from the Release tree.
PREFIX ?= /usr/local
build-installed: deps-package configure-run
	cmake --build $(RUN_DIR) --target installed -j $(JOBS)

install: build-installed
	DESTDIR="$(DESTDIR)" cmake --install $(RUN_DIR) --prefix "$(PREFIX)"

# The two Debian packages, $(RUN_DIR)/zumbrivel_<version>_<arch>.deb and
# $(RUN_DIR)/libquadrillo-dev_<version>_<arch>.deb (CPack, cmake/QdrPackage.cmake); in a git checkout the
# version names the commit, e.g. 0.0.1+git20261217.120000.6738cc2 (cmake/QdrPackageVersion.cmake).
package: deps-package build-installed
	cd $(RUN_DIR) && cpack -G DEB

# The engine's API reference: Doxygen over the public headers into build/docs/ (open
# build/docs/html/index.html); the engine's package installs it.
docs: deps-package configure-run
	cmake --build $(RUN_DIR) --target docs

# The engine demos (build/release/tools/demos/demo_*) and the fuzz replayers (build/release/tools/fuzz/).
tools: configure-run
	@echo "Building the demos and tools with $(JOBS) parallel jobs (set JOBS=N to change)."
	cmake --build $(RUN_DIR) --target tools -j $(JOBS)

# `make test` passes only when all four pass, one after the other:
# - the sanitizer tree (build/test): ASan and UBSan, every test, including the checks that read only the
#   sources and assets (validators, layering and lifetime scripts), which run here alone;
# - the Release tree (build/release-test): -O2 without sanitizers, as the game ships, with QDR_ASSERT on and
#   the slabs live (the sanitizer tree bypasses them); every test program, demo and fuzz replay again, the
#   failed-start check on the game as it ships, and the benches built (only here: warnings that need the
#   optimiser show here, with -Werror);
# - the fuzz check tree (build/fuzz-check): every libFuzzer target compiled and linked with clang, as
#   `make fuzz` does, unoptimised;
# - the web tree (build/web-test, `make test-web`): the libraries built for WebAssembly from Debian's
#   source packages once, then the test programs compiled to WebAssembly (32-bit pointers and size_t) and
#   run under node, and the game's page in headless Chromium.
# From a fresh clone of 2f63ce7 with an empty ccache, pinned to 2 cores (JOBS=2) of the busy 16-core dev-vm
# (load 1 to 35): 45 minutes, the sanitizer tree 15.6, the Release tree 10.7, the fuzz check 2.1 and the web
# tree 16.8 (its libraries 2.6, its build 5.7, its tests 8.5). At b5085a7 (the libraries in unity batches of
# 24): 43 minutes (load 3 to 35), the trees 15.1, 10.5, 1.3 and 16.1. Both cores stay busy throughout: the
# time is the trees' work (README.md, "Building and testing").
test: test-sanitized test-release fuzz-check test-web

# Line tables only, compressed: sanitizer reports keep file:line and the build stays a few GB smaller.
build-test: deps-test
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQDR_SANITIZE=ON -DBUILD_TESTING=ON \
		-DQDR_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 -gz"
	cmake --build $(TEST_DIR) -j $(JOBS)

test-sanitized: build-test
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

configure-release-test = cmake -S . -B $(RTEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQDR_ASSERTS=1 \
		-DBUILD_TESTING=ON -DQDR_BUILD_BENCH=ON $(RELEASE_FLAGS) $(DEB_FLAGS)
build-release-test: deps-test
	$(configure-release-test)
	cmake --build $(RTEST_DIR) --target check_programs -j $(JOBS)

# The programs' tests (test_*, demo_*, fuzz_*_replay), the failed-start check, whose starts under an
# address-space limit a sanitized game cannot make, and the install and package checks (install_*), which
# check what ships and exist in this tree alone: the other script checks read the same sources and assets
# in both trees, so they run once, in the sanitizer tree.
test-release: build-release-test
	ctest --test-dir $(RTEST_DIR) --output-on-failure -j $(JOBS) -R '^((test|demo|fuzz|install)_|failed_start_)'

# Benchmarks want an optimised build without sanitizers: `make bench` builds them, then run one, e.g.
# build/bench/bench/bench_values.
bench: deps-test
	cmake -S . -B $(BENCH_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQDR_BUILD_BENCH=ON -DQDR_WERROR=OFF \
		$(RELEASE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS)

# The fuzz targets under tools/fuzz as libFuzzer programs (clang, ASan, UBSan) in their own tree; run one
# by hand, e.g. build/fuzz/tools/fuzz/fuzz_atlas -max_total_time=600 <seed dirs> (tools/fuzz/CMakeLists.txt).
# In unity batches as the other trees; clang's -Wshadow also takes a function's local alias for shadowing a
# file-level one of another file in its batch, which qdr_unity_skip keeps apart.
# $(call fuzz-tree,DIR,FLAGS): configures and builds the libFuzzer programs in DIR, compiled with FLAGS.
fuzz-tree = cmake -S . -B $(1) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=$(FUZZ_CC) \
		-DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DQDR_FUZZ=ON -DBUILD_TESTING=OFF -DQDR_BUILD_BENCH=OFF \
		-DCMAKE_CXX_FLAGS_DEBUG="$(2)" -DCMAKE_C_FLAGS_DEBUG="$(2)" && \
	cmake --build $(1) --target fuzzers -j $(JOBS)

fuzz: deps-fuzz
	$(call fuzz-tree,$(FUZZ_DIR),-O1 -g1 -gz)

# For `make test`: the same programs unoptimised and without debug information, which compile and link
# the same sources with the same clang checks in about half the time; fuzzing wants `make fuzz`'s tree.
fuzz-check: deps-fuzz
	$(call fuzz-tree,$(FUZZ_CHECK_DIR),-O0)

deps-fuzz:
	@tools/install-deps fuzz

# The web build: the game as WebAssembly with WebGL 2, in $(WEB_DIR) (index.html, zumbrivel.js, its
# worker, zumbrivel.wasm). Its libraries are built once from Debian's source packages into
# $(WEB_DEPS_DIR) (tools/web-deps; under three minutes on 2 cores at 2f63ce7, their configure checks
# answered by tools/web/answers/).
# `make serve-web` serves it on 127.0.0.1 with the cross-origin headers its threads need.
deps-web:
	@tools/install-deps web

web-deps: deps-web
	tools/web-deps $(WEB_DEPS_DIR) $(JOBS)

configure-web = cmake -S . -B $(WEB_DIR) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/QdrWebToolchain.cmake \
		-DQDR_WEB_DEPS=$(abspath $(WEB_DEPS_DIR)) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(RELEASE_FLAGS)
web: web-deps
	$(configure-web)
	cmake --build $(WEB_DIR) --target zumbrivel hello -j $(JOBS)

serve-web: web
	/usr/bin/python3 tools/web/serve.py --port $(WEB_PORT) $(WEB_DIR)

# The web tree: the libraries built once as for `make web`, the engine and the game at -O1 with
# QDR_ASSERT on (the -O2 link's extra passes over each of some fifty programs would double the time and
# find no more), the tests' own code at -O0 (tests/CMakeLists.txt), run under node, the suites that need
# a window, GL or a child process left to the page's test in Chromium (tests/CMakeLists.txt says which),
# the page's tests one at a time (two browsers side by side on 2 cores miss their deadlines).
build-web-test: web-deps
	cmake -S . -B $(WEB_TEST_DIR) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/QdrWebToolchain.cmake \
		-DQDR_WEB_DEPS=$(abspath $(WEB_DEPS_DIR)) -DCMAKE_BUILD_TYPE=Release -DQDR_ASSERTS=1 -DBUILD_TESTING=ON \
		-DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG"
	cmake --build $(WEB_TEST_DIR) -j $(JOBS)

test-web: build-web-test
	ctest --test-dir $(WEB_TEST_DIR) --output-on-failure -j $(JOBS)

# The page's figures on this machine (tools/web/page-figures.py): the game's page of `make web`, and the frame
# times of the scripted game's page (built at the desktop's -O2 with QDR_ASSERT on, in
# $(WEB_FIGURES_DIR)) beside the desktop's Release test tree's test_app, with an account of the longest frames
# of its play runs in $(WEB_FIGURES_DIR)/longest-frames.tsv. Give a quiet machine and
# WEB_FIGURES=docs/figures/<machine>/<commit>/web-page.tsv to keep them.
web-figures: web-deps deps-test
	$(configure-web)
	cmake --build $(WEB_DIR) --target zumbrivel -j $(JOBS)
	cmake -S . -B $(WEB_FIGURES_DIR) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/QdrWebToolchain.cmake \
		-DQDR_WEB_DEPS=$(abspath $(WEB_DEPS_DIR)) -DCMAKE_BUILD_TYPE=Release -DQDR_ASSERTS=1 -DBUILD_TESTING=ON \
		$(RELEASE_FLAGS)
	cmake --build $(WEB_FIGURES_DIR) --target web_play_page -j $(JOBS)
	$(configure-release-test)
	cmake --build $(RTEST_DIR) --target test_app -j $(JOBS)
	/usr/bin/python3 tools/web/page-figures.py --play $(WEB_FIGURES_DIR)/tests/play-page \
		--desktop $(RTEST_DIR)/tests/test_app --frames $(WEB_FIGURES_DIR)/longest-frames.tsv \
		$(if $(WEB_FIGURES),--out $(WEB_FIGURES)) $(WEB_DIR)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
