#!/bin/sh
# Checks the Debian packages the build needs and installs the missing ones
# when run as root; otherwise prints the one apt-get line to run.
set -eu

packages="g++ cmake make pkg-config libncurses-dev libtermkey-dev libvterm-dev \
libgtest-dev libbenchmark-dev clang libclang-rt-14-dev llvm \
xterm xvfb xdotool xfonts-base hyperfine vim-tiny less time"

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
