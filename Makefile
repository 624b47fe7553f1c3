# Short commands over CMake. `make test` sets up, builds and runs every test:
# the unit, end-to-end and xterm tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the catalog and view
# tests under ThreadSanitizer, and short bounded runs of the fuzz targets. `make check` is the quick loop after a change: the
# in-process tests (ctest label unit) of a Debug tree. `make run` needs only
# the packages of the program itself.
JOBS ?= $(shell nproc)
CMAKE ?= cmake

.PHONY: all setup setup-build build build-check build-asan build-tsan build-fuzz \
  run install check test test-build test-asan test-tsan test-fuzz bench clean

all: build

setup:
	@./scripts/setup-deps.sh test

setup-build:
	@./scripts/setup-deps.sh build

build: setup
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVN_TESTS=ON -DQVN_BENCH=ON
	$(CMAKE) --build build -j $(JOBS)

# The quick loop's tree: Debug, but at -Og, since at -O0 the in-process
# tests take three times as long (the damaged settings tests most).
build-check: setup
	$(CMAKE) -S . -B build-check -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-g -Og" -DQVN_TESTS=ON -DQVN_BENCH=OFF
	$(CMAKE) --build build-check -j $(JOBS)

build-asan: setup
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQVN_SANITIZE=ON -DQVN_BENCH=OFF
	$(CMAKE) --build build-asan -j $(JOBS)

# ThreadSanitizer, for the threads that read catalogs and make their map
# orders: only the tests that run them are built.
TSAN_TESTS = catalog_tests views_tests

build-tsan: setup
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DQVN_TSAN=ON -DQVN_TESTS=ON -DQVN_BENCH=OFF
	$(CMAKE) --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)

build-fuzz: setup
	$(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DQVN_FUZZ=ON -DQVN_TESTS=OFF -DQVN_BENCH=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS)

# Only the program, so only its own packages. A build tree configured
# before (by `make build` or `make test`, with the tests) is kept as it is;
# a new one gets neither the tests nor the benchmarks.
run: setup-build
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(if $(wildcard build/CMakeCache.txt),,-DQVN_TESTS=OFF -DQVN_BENCH=OFF)
	$(CMAKE) --build build -j $(JOBS) --target quirvane
	./build/quirvane

# Installs the program and its man page under PREFIX (or the
# CMAKE_INSTALL_PREFIX the build was configured with, /usr/local by default).
install: build
	$(CMAKE) --install build $(if $(PREFIX),--prefix $(PREFIX))

check: build-check
	ctest --test-dir build-check -L unit --output-on-failure -j $(JOBS)

test-build: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# A race found stops the test with a report and a failing status.
test-tsan: build-tsan
	TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/catalog_tests
	TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/views/views_tests

test-fuzz: build-fuzz
	ctest --test-dir build-fuzz --output-on-failure -j $(JOBS)

test: test-build test-asan test-tsan test-fuzz

# The benchmark table of the README: a Release build of its own (with the
# tests' pseudo-terminal harness, which the screen benchmarks run on), then
# bench/run_benchmarks.sh. Only the program and the benchmark tools are built.
BENCH_TOOLS = quirvane qvn-gen qvn-load qvn-collection-bench \
  qvn-catalog-window-bench qvn-many-windows-bench qvn-screen-time \
  qvn-key-time qvn-edit-time qvn-find-bench

bench: setup
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQVN_TESTS=ON -DQVN_BENCH=ON
	$(CMAKE) --build build-bench -j $(JOBS) --target $(BENCH_TOOLS)
	./bench/run_benchmarks.sh build-bench

clean:
	rm -rf build build-check build-asan build-fuzz build-bench
