#!/bin/sh
# Search benchmark (see search_bench.py); run by "make bench".
exec python3 "$(dirname "$0")/search_bench.py" "$@"
