#!/usr/bin/env bash
# Configures and builds Quorvane into the given folder (default: build).
# Usage: build.sh [build_dir] [--target name] [cmake -D options...], in any order.
# Without --target every target is built: the program, the tests and the benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=""
target=()
configure=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target)
      [ $# -ge 2 ] || { echo "build.sh: --target needs a target name" >&2; exit 2; }
      target=(--target "$2")
      shift 2
      ;;
    -*)
      configure+=("$1")
      shift
      ;;
    *)
      if [ -z "$build_dir" ]; then
        build_dir=$1
      else
        configure+=("$1")
      fi
      shift
      ;;
  esac
done
build_dir=${build_dir:-"$root/build"}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}"
cmake --build "$build_dir" -j"$jobs" "${target[@]}"
