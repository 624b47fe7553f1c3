# Short commands over CMake. `make test` sets up, builds and runs every test:
# the unit tests, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and short bounded runs of the fuzz targets.
JOBS ?= $(shell nproc)
CMAKE ?= cmake

.PHONY: all setup build build-asan build-fuzz run install test test-unit test-asan test-fuzz bench clean

all: build

setup:
	@./scripts/setup-deps.sh

build: setup
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build build -j $(JOBS)

build-asan: setup
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQVN_SANITIZE=ON -DQVN_BENCH=OFF
	$(CMAKE) --build build-asan -j $(JOBS)

build-fuzz: setup
	$(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DQVN_FUZZ=ON -DQVN_TESTS=OFF -DQVN_BENCH=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS)

run: build
	./build/quirvane

# Installs the program and its man page under PREFIX (or the
# CMAKE_INSTALL_PREFIX the build was configured with, /usr/local by default).
install: build
	$(CMAKE) --install build $(if $(PREFIX),--prefix $(PREFIX))

test-unit: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test-fuzz: build-fuzz
	ctest --test-dir build-fuzz --output-on-failure -j $(JOBS)

test: test-unit test-asan test-fuzz

# The benchmark table of the README: a Release build of its own (with the
# tests' pseudo-terminal harness, which the screen benchmarks run on), then
# bench/run_benchmarks.sh. Only the program and the benchmark tools are built.
BENCH_TOOLS = quirvane qvn-gen qvn-load qvn-collection-bench \
  qvn-catalog-window-bench qvn-many-windows-bench qvn-screen-time \
  qvn-key-time qvn-edit-time

bench: setup
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQVN_TESTS=ON -DQVN_BENCH=ON
	$(CMAKE) --build build-bench -j $(JOBS) --target $(BENCH_TOOLS)
	./bench/run_benchmarks.sh build-bench

clean:
	rm -rf build build-asan build-fuzz build-bench
