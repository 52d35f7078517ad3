#!/usr/bin/env bash
# 40-game match of velmordex_x64_popcnt, with build/values.txt, against
# Debian's fairymax through xboard (-noGUI under xvfb-run), 20 seconds +
# 0.2 s per game and side, colours alternating. Prints the values, the score
# and every game that ended by an illegal move, a crash or a loss on time
# (bench/match_fairymax.py --help for the options). Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 bench/match_fairymax.py "$@"
