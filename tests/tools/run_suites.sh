#!/bin/sh
# Runs ctest in each of the given build directories, whatever the earlier
# ones gave, then prints every suite's summary once more at the end (the
# first one would otherwise be lost far up in the output). Exits non-zero
# when any suite failed.
# Usage: tests/tools/run_suites.sh JOBS DIR...
jobs=$1
shift
failed=""
for dir in "$@"; do
  echo "=== ctest in $dir"
  # The exit code of ctest, not of tee, decides.
  { (cd "$dir" && ctest --output-on-failure -j "$jobs"); echo $? >"$dir/ctest.rc"; } 2>&1 | tee "$dir/ctest.log"
  [ "$(cat "$dir/ctest.rc")" = 0 ] || failed="$failed $dir"
done
for dir in "$@"; do
  echo
  echo "=== summary of ctest in $dir"
  # From ctest's "N% tests passed" line to the end: the count, the time and
  # the failed tests.
  summary=$(sed -n '/tests passed, /,$p' "$dir/ctest.log")
  if [ -n "$summary" ]; then
    echo "$summary"
  else
    tail -n 5 "$dir/ctest.log"
  fi
done
echo
if [ -n "$failed" ]; then
  echo "=== FAILED:$failed"
  exit 1
fi
echo "=== passed in every suite:$(printf ' %s' "$@")"
