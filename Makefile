# Two entry points: `make run` (Release build, starts the game) and `make test` (sanitizer build, all tests).
# Both install the Debian packages they lack first.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR   ?= build/release
TEST_DIR  ?= build/test
BENCH_DIR ?= build/bench
CMAKE_GEN := -G Ninja

.PHONY: run test build-run build-test bench deps deps-test clean format

deps:
	@tools/install-deps run

deps-test:
	@tools/install-deps test

build-run: deps
	cmake -S . -B $(RUN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQDR_BUILD_BENCH=OFF \
		-DQDR_WERROR=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)

run: build-run
	cmake --build $(RUN_DIR) --target run

# Line tables only, compressed: sanitizer reports keep file:line and the build stays a few GB smaller.
build-test: deps-test
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQDR_SANITIZE=ON -DBUILD_TESTING=ON \
		-DQDR_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 -gz"
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# Benchmarks want an optimised build without sanitizers: `make bench` builds them, then run one, e.g.
# build/bench/bench/bench_values.
bench: deps-test
	cmake -S . -B $(BENCH_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQDR_BUILD_BENCH=ON -DQDR_WERROR=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
