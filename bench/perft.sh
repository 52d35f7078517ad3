#!/usr/bin/env bash
# Perft speed of every program: leaf nodes per second for the start position
# (depth 6) and Kiwipete (depth 5), the median of RUNS runs (default 3).
# The 32-bit program runs under qemu-i386 where the kernel cannot run it.
# Usage: bench/perft.sh [build directory]
set -euo pipefail
usage() { echo "usage: bench/perft.sh [BUILD DIRECTORY]   (default build; RUNS=N runs a figure, default 3)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
  -*) usage >&2; exit 2 ;;
esac
BIN=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
TOOLS=$(cd "$(dirname "$0")/../tests/tools" && pwd)
RUNS=${RUNS:-3}
KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

# Runs a program the way the tests do (a 32-bit one under qemu-i386 where the
# kernel cannot run it).
run_program() { python3 "$TOOLS/run_program.py" "$@"; }

# Prints the nodes per second of one perft run: $1 program, $2 setup line, $3 depth.
one_run() {
  local line
  line=$(printf '%s\nperft %s\nq\n' "$2" "$3" | run_program "$1" | grep '^total moves = ')
  # "total moves = N time = T"
  echo "$line" | awk '{ t = $7 + 0; if (t <= 0) t = 0.01; printf "%.0f %s\n", $4 / t, $4 }'
}

median_nps() {
  local runs=() i
  for ((i = 0; i < RUNS; i++)); do runs+=("$(one_run "$@")"); done
  printf '%s\n' "${runs[@]}" | sort -n | awk -v n="$RUNS" 'NR == int((n + 1) / 2) { print }'
}

PROGRAMS=(velmordex_x64_popcnt_mp velmordex_x64_mp velmordex_x64_popcnt velmordex_x64 velmordex_x86)
python3 "$(dirname "$0")/../tools/built.py" bench/perft.sh --any "$BIN" "${PROGRAMS[@]}" || exit 1
printf '%-26s %22s %22s\n' program "startpos d6 (nps)" "kiwipete d5 (nps)"
for prog in "${PROGRAMS[@]}"; do
  exe="$BIN/$prog"
  [ -x "$exe" ] || { printf '%-26s %22s\n' "$prog" "not built"; continue; }
  read -r s_nps s_nodes <<<"$(median_nps "$exe" "position startpos" 6)"
  read -r k_nps k_nodes <<<"$(median_nps "$exe" "position fen $KIWIPETE" 5)"
  [ "$s_nodes" = 119060324 ] || echo "warning: $prog start position depth 6 gave $s_nodes leaves" >&2
  [ "$k_nodes" = 193690690 ] || echo "warning: $prog Kiwipete depth 5 gave $k_nodes leaves" >&2
  printf '%-26s %22s %22s\n' "$prog" "$s_nps" "$k_nps"
done
