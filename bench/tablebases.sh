#!/bin/sh
# Tablebase probe speed over the test positions and over every test table
# (DTZ grouped by table and shuffled), popcnt build. Needs the engine
# library from `make`.
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
tables="$repo/tests/data/syzygy"
lib="$repo/build/libvmx_x64_popcnt.a"
if [ ! -f "$tables/KRvK.rtbw" ] || [ ! -f "$lib" ]; then
  echo "tablebases: skipped (no test tables or no build)"
  exit 0
fi
out=$(mktemp -d)
g++ -std=c++20 -O3 -mpopcnt -DVMX_POPCNT=1 -I"$repo" "$here/tb_probe_bench.cpp" "$lib" -o "$out/tb_probe_bench" -lm
"$out/tb_probe_bench" "$tables" "${1:-200}" | grep '^tablebases'
rm -rf "$out"
