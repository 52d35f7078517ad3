#!/bin/sh
# Velmordex against the Debian engines (see peers.py); run by "make bench".
exec python3 "$(dirname "$0")/peers.py" "$@"
