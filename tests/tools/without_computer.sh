#!/bin/sh
# Runs an xboard engine (the arguments) with every "computer" line of its
# input left out. Debian's fairymax 5.0b reads memory it never set once it
# is told that its opponent is a program ("computer", which xboard sends at
# the start of every game between two engines) and then dies on its next
# search more often than not; the line changes nothing else in a match.
# xboard's SIGINT is ignored, as fairymax itself ignores it.
trap '' INT
grep --line-buffered -v -x computer | "$@"
