#!/bin/sh
# Start-up of every program: time from process start to "readyok" and the
# resident memory at that moment, with the built-in parameters and with a
# full-size "values.txt" of random in-range numbers (median of 5 runs).
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
exec python3 "$here/startup_bench.py" --bindir "$repo/build" "$@"
