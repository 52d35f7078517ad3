#!/bin/sh
# Training lines of a PGN file through the engine's own "pgneval": one line
# "FEN;move;plies left;plies;result for the side to move (1 won, 2 lost,
# 0 draw)" per position before a quiet move.
# The engine appends to my_eval.csv in its working folder, so it runs in a
# scratch folder on a copy of the games (the tool does not evaluate, so the
# values it plays with do not matter).
usage() {
  cat <<'TEXT'
usage: tools/tuning/pgn_to_training.sh GAMES.pgn TRAINING.csv [ENGINE]
Writes the training lines of the games in GAMES.pgn to TRAINING.csv, one line
"FEN;move;plies left;plies;result for the side to move (1 won, 2 lost, 0 draw)"
per position before a quiet move, with ENGINE's "pgneval" (default
build/velmordex_x64_popcnt). The moves are read as tools/tuning/gen_games.py
writes them.
TEXT
}
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -lt 2 ]; then
  usage >&2
  exit 2
fi
set -e
root=$(dirname "$(dirname "$(dirname "$(realpath "$0")")")")
engine=${3:-$root/build/velmordex_x64_popcnt}
python3 "$root/tools/built.py" tools/tuning/pgn_to_training.sh "$engine" || exit 1
engine=$(realpath "$engine")
pgn=$(realpath "$1")
out=$(realpath -m "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$pgn" "$scratch/source.pgn"
(cd "$scratch" && printf 'pgneval\nquit\n' | "$engine" >/dev/null 2>&1)
if [ -f "$scratch/my_eval.csv" ]; then
  mv "$scratch/my_eval.csv" "$out"
else
  : > "$out"
fi
