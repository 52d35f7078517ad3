#!/bin/sh
# Training lines of a PGN file through the engine's own "pgneval": one line
# "FEN;move;plies left;plies;result for the side to move (1 won, 2 lost,
# 0 draw)" per position before a quiet move.
#   tools/pgn_to_training.sh games.pgn training.csv [engine]
# The engine appends to my_eval.csv in its working folder, so it runs in a
# scratch folder on a copy of the games (with no values.txt: the tool does
# not evaluate).
set -e
pgn=$(realpath "$1")
out=$(realpath -m "$2")
root=$(dirname "$(dirname "$(realpath "$0")")")
engine=$(realpath "${3:-$root/build/velmordex_x64_popcnt}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$pgn" "$scratch/source.pgn"
(cd "$scratch" && printf 'pgneval\nquit\n' | "$engine" >/dev/null 2>&1)
if [ -f "$scratch/my_eval.csv" ]; then
  mv "$scratch/my_eval.csv" "$out"
else
  : > "$out"
fi
