#!/bin/sh
# Plays training games in chunks until DIR/stop exists or the chunk count is
# reached, and turns each finished chunk into training lines.
#   tools/tuning/gen_training.sh DIR [chunks] [games per chunk] [cores] [more gen_games.py flags]
# Each chunk is DIR/games-NNNN.pgn with its lines in DIR/games-NNNN.csv; a
# run that is stopped loses at most the chunk it was playing (its finished
# games stay in the PGN and are converted by the next run).
set -e
dir=$1; chunks=${2:-1000}; games=${3:-200}; cores=${4:-3}
shift 4 2>/dev/null || shift $#
here=$(dirname "$(realpath "$0")")
mkdir -p "$dir"
convert_missing() {
  for pgn in "$dir"/games-*.pgn; do
    [ -f "$pgn" ] || continue
    csv=${pgn%.pgn}.csv
    [ -f "$csv" ] && [ "$csv" -nt "$pgn" ] && continue
    "$here/pgn_to_training.sh" "$pgn" "$csv"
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
echo "training lines: $(cat "$dir"/games-*.csv | wc -l)"
