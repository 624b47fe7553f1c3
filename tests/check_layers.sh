#!/bin/sh
# Fails when a layer includes a header of a layer above it.
# Usage: check_layers.sh SRC_DIR
set -u
src=$1
status=0
# layer: the layers it may include besides itself
allowed() {
  case $1 in
    text) echo "" ;;
    platform) echo "" ;;
    tui) echo "text platform" ;;
    catalog) echo "text tui platform" ;;
    views) echo "text tui platform catalog" ;;
    app) echo "text tui platform catalog views" ;;
  esac
}
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  ok="$layer $(allowed "$layer")"
  grep -rhoE '^#include "[a-z_]+/' "$dir" | sed -E 's/^#include "([a-z_]+)\/.*/\1/' | sort -u |
    while read -r used; do
      case " $ok " in
        *" $used "*) ;;
        *) echo "src/$layer includes src/$used"; exit 1 ;;
      esac
    done || status=1
done
[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
