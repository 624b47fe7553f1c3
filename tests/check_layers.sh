#!/bin/sh
# Fails when a layer includes a header of a layer above it: the top-level
# folders of src, and the parts of the framework among themselves. The
# build refuses most such includes already, as each target sees only what
# it links, but a part may link more than it may use (the terminal backend
# gets platform through tui/core).
# Usage: check_layers.sh SRC_DIR
set -u
src=$1
status=0
# layer: the layers it may include besides itself. tui/terminal/terminal.h
# is the narrow Terminal interface, which the views use without the backend.
allowed() {
  case $1 in
    text) echo "" ;;
    platform) echo "" ;;
    tui) echo "text platform" ;;
    catalog) echo "text tui platform" ;;
    views) echo "text tui platform catalog" ;;
    app) echo "text tui platform catalog views" ;;
    tui/objects) echo "text" ;;
    tui/core | tui/screen)
      echo "tui/core tui/screen tui/objects text platform" ;;
    tui/terminal) echo "tui/core tui/screen tui/objects text" ;;
    tui/widgets)
      echo "tui/core tui/screen tui/terminal/terminal.h tui/objects text" \
        "platform" ;;
    tui/dialogs)
      echo "tui/widgets tui/core tui/screen tui/terminal/terminal.h" \
        "tui/objects text platform" ;;
  esac
}
# Whether the included path, or a folder it lies in, is in the list.
permitted() {
  part=$2
  while :; do
    case " $1 " in *" $part "*) return 0 ;; esac
    case $part in
      */*) part=${part%/*} ;;
      *) return 1 ;;
    esac
  done
}
# The layer an included path belongs to, named as finely as the layer
# that includes it.
owner() {
  case $1/$2 in
    tui/*/tui/*) echo "$2" | cut -d/ -f1-2 ;;
    *) echo "$2" | cut -d/ -f1 ;;
  esac
}
for dir in "$src"/*/ "$src"/tui/*/; do
  layer=${dir#"$src"/}
  layer=${layer%/}
  ok="$layer $(allowed "$layer")"
  used=$(grep -rhoE '^#include "[a-z_]+/[^"]+"' "$dir" |
    sed -E 's/^#include "(.*)"/\1/' | sort -u)
  faults=$(for path in $used; do
    permitted "$ok" "$path" ||
      echo "src/$layer includes src/$(owner "$layer" "$path")"
  done | sort -u)
  if [ -n "$faults" ]; then
    echo "$faults"
    status=1
  fi
done
[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
