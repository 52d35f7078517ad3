#!/bin/sh
# Retrograde sweep of all 35 test tables (every legal position, both sides
# to move, symmetric images and colour mirrors), popcnt build; prints the
# counts per table and the running time. Arguments: processes (3), stride
# (1 = every position), then table names (all when none).
set -e
usage() { echo "usage: bench/tb_sweep.sh [PROCESSES [STRIDE [TABLE...]]]   (defaults 3 and 1, all tables)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
  -*) usage >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
tables="$repo/tests/data/syzygy"
lib="$repo/build/libvmx_x64_popcnt.a"
python3 "$repo/tools/built.py" bench/tb_sweep.sh "$lib" || exit 1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O3 -fno-pie -no-pie -mpopcnt -DVMX_POPCNT=1 -I"$repo" "$here/tb_sweep_bench.cpp" "$lib" -o "$out/tb_sweep_bench" -lm
jobs=${1:-3}
stride=${2:-1}
if [ $# -ge 2 ]; then shift 2; else shift $#; fi
"$out/tb_sweep_bench" "$tables" "$jobs" "$stride" "$@"
