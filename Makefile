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

bench: build
	@echo "Benchmark programs are in build/bench; see the README."

clean:
	rm -rf build build-asan build-fuzz
