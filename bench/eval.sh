#!/bin/sh
# Full evaluations per second over the evaluation corpus, for the build with
# the population-count instruction and for the one with the software count,
# with the built-in values.
case "${1-}" in
  -h|--help)
    echo "usage: bench/eval.sh   (BENCH_SECONDS=N sets the seconds a program, default 3)"
    exit 0 ;;
  ?*)
    echo "usage: bench/eval.sh   (no arguments; BENCH_SECONDS=N sets the seconds a program, default 3)" >&2
    exit 2 ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)
corpus="$here/tests/data/eval_corpus.fen"
python3 "$here/tools/built.py" bench/eval.sh "$here/build/eval_bench_popcnt" "$here/build/eval_bench_softcount" ||
  exit 1
# In a scratch folder: the figures are those of the built-in values, not of
# the values.txt at the repository root.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
echo "values: built-in"
for variant in popcnt softcount; do
  printf 'EvaluatePosition (%s): ' "$variant"
  "$here/build/eval_bench_$variant" "$corpus" "${BENCH_SECONDS:-3}" 2>&1 >/dev/null
done
