#!/bin/sh
# Checks the Debian packages of one set and installs the missing ones when
# run as root; otherwise prints the one apt-get line to run.
#   setup-deps.sh build   building and running the program
#   setup-deps.sh test    that, and the tests, the fuzz targets and the
#                         benchmarks (the default)
set -eu

# The compiler and CMake; ncursesw and libtermkey, found by pkg-config, for
# the terminal backend (src/tui/terminal).
build="g++ cmake make pkg-config libncurses-dev libtermkey-dev"
# libvterm for the tests' pseudo-terminal harness (tests/e2e); GoogleTest;
# Google Benchmark; clang with its libFuzzer runtime and llvm's symbolizer
# for the fuzz targets; the terminals of tests/xterm (xterm, rxvt-unicode,
# st, mlterm, kitty), their fonts, Mesa's software OpenGL for kitty, the
# Xvfb X server and xdotool, and the terminfo entries of those terminals
# that the key tests read; hyperfine, GNU time, vim and less for make bench.
test="libvterm-dev libgtest-dev libbenchmark-dev clang libclang-rt-14-dev llvm \
xterm rxvt-unicode stterm mlterm kitty kitty-terminfo ncurses-term \
xfonts-base fonts-dejavu-core libgl1-mesa-dri xvfb xdotool \
hyperfine vim-tiny less time"

case ${1:-test} in
  build) packages=$build ;;
  test) packages="$build $test" ;;
  *)
    echo "Usage: $0 [build|test]" >&2
    exit 2
    ;;
esac

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
else
  echo "Missing Debian packages:$missing" >&2
  echo "Run: sudo apt-get install -y$missing" >&2
  exit 1
fi
