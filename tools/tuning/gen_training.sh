#!/bin/sh
# Plays training games in chunks until DIR/stop exists or the chunk count is
# reached, and turns each finished chunk into training lines.
# Each chunk is DIR/games-NNNN.pgn with its lines in DIR/games-NNNN.csv; a
# run that is stopped loses at most the chunk it was playing (its finished
# games stay in the PGN and are converted by the next run).
usage() {
  cat <<'TEXT'
usage: tools/tuning/gen_training.sh DIR [CHUNKS] [GAMES] [CORES] [gen_games.py flags...]
Plays CHUNKS chunks (default 1000) of GAMES games each (default 200), CORES
games at a time (default 3), with tools/tuning/gen_games.py into
DIR/games-NNNN.pgn, and turns each finished chunk into the training lines
DIR/games-NNNN.csv with the engine's "pgneval" (tools/tuning/pgn_to_training.sh;
the engine given by --engine among the flags, or build/velmordex_x64_popcnt).
A new run goes on with the next chunk number and first converts the chunks
left unconverted; it stops early when DIR/stop exists. CHUNKS 0 only converts.
The flags after CORES go to gen_games.py (see tools/tuning/gen_games.py --help),
e.g. --nodes 6000 --depth 5 --values FILE.
TEXT
}
case "${1-}" in
  -h|--help) usage; exit 0 ;;
  "") usage >&2; exit 2 ;;
esac
set -e
dir=$1; chunks=${2:-1000}; games=${3:-200}; cores=${4:-3}
# dash ends the script on a shift past the arguments, whatever follows it.
if [ $# -ge 4 ]; then shift 4; else shift $#; fi
here=$(dirname "$(realpath "$0")")
# The engine the games are played with also writes the training lines.
engine=
previous=
for flag in "$@"; do
  [ "$previous" = --engine ] && engine=$flag
  previous=$flag
done
python3 "$here/../built.py" tools/tuning/gen_training.sh "${engine:-$here/../../build/velmordex_x64_popcnt}" || exit 1
mkdir -p "$dir"
convert_missing() {
  for pgn in "$dir"/games-*.pgn; do
    [ -f "$pgn" ] || continue
    csv=${pgn%.pgn}.csv
    [ -f "$csv" ] && [ "$csv" -nt "$pgn" ] && continue
    "$here/pgn_to_training.sh" "$pgn" "$csv" ${engine:+"$engine"}
    echo "$(wc -l < "$csv") training lines in $csv"
  done
}
convert_missing
i=0
while [ "$i" -lt "$chunks" ] && [ ! -e "$dir/stop" ]; do
  python3 "$here/gen_games.py" --out "$dir" --games "$games" --cores "$cores" --seed "$(date +%s)" "$@"
  convert_missing
  i=$((i + 1))
done
echo "training lines: $(cat "$dir"/games-*.csv 2>/dev/null | wc -l)"
