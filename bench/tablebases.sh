#!/bin/sh
# Tablebase probe speed over the test positions and over every test table
# (DTZ grouped by table and shuffled), popcnt build, with the Syzygy test
# tables the repository carries. Needs the engine library from `make`.
set -e
usage() { echo "usage: bench/tablebases.sh [REPEATS]   (warm passes over the test positions, default 200)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
  *[!0-9]*) usage >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
tables="$repo/tests/data/syzygy"
lib="$repo/build/libvmx_x64_popcnt.a"
python3 "$repo/tools/built.py" bench/tablebases.sh "$lib" || exit 1
out=$(mktemp -d)
g++ -std=c++20 -O3 -fno-pie -no-pie -mpopcnt -DVMX_POPCNT=1 -I"$repo" "$here/tb_probe_bench.cpp" "$lib" -o "$out/tb_probe_bench" -lm
"$out/tb_probe_bench" "$tables" "${1:-200}" | grep '^tablebases'
rm -rf "$out"
