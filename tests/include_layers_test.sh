#!/usr/bin/env bash
# The folders of src/ are layers, from what drives the frames down to the platform: a file
# includes from its own layer and the layers below it only, and no headers include each other
# round in a loop.
# Usage: include_layers_test.sh SRC_DIR
set -euo pipefail
src=${1:?usage: include_layers_test.sh SRC_DIR}

rank() {
  case "$1" in
    frames) echo 5 ;;
    screens) echo 4 ;;
    engine) echo 3 ;;
    online) echo 2 ;;
    platform) echo 1 ;;
    *) echo 0 ;;  # outside the layers: the generated build settings, usable by all
  esac
}

failed=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  rel=${file#"$src"/}
  layer=${rel%%/*}
  while IFS= read -r inc; do
    echo "$rel $inc" >>"$edges"
    # main.cpp stands above every layer.
    [ "$layer" = "$rel" ] && continue
    target=${inc%%/*}
    [ "$target" = "$inc" ] && continue
    if [ "$(rank "$target")" -gt "$(rank "$layer")" ]; then
      echo "FAIL: $rel includes $inc, from a higher layer" >&2
      failed=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" \( -name '*.cpp' -o -name '*.hpp' \) | sort)

if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
  echo "FAIL: headers include each other in a loop:" >&2
  cat "$edges.loop" >&2
  failed=1
fi
rm -f "$edges.loop"
[ "$failed" -eq 0 ] && echo "every include runs downwards"
exit "$failed"
