#!/bin/sh
# Installs the engine from a build folder: the program that suits this
# machine as PREFIX/bin/velmordex and the build's values.txt as
# PREFIX/share/velmordex/values.txt, where the program looks for it when its
# working folder has none. `make install` calls it with DESTDIR in front of
# PREFIX, so packagers can stage the files.
#   tools/install.sh BUILD_DIR PREFIX
usage() {
  echo "usage: tools/install.sh BUILD_DIR PREFIX"
  echo "  installs BUILD_DIR's program for this machine as PREFIX/bin/velmordex"
  echo "  and BUILD_DIR/values.txt as PREFIX/share/velmordex/values.txt"
}
case "$1" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 2 ]; then
  usage >&2
  exit 2
fi
build=$1
prefix=$2
set -e
# The popcnt instruction where the processor has it; the 32-bit program on
# a 32-bit system.
if [ "$(uname -m)" != x86_64 ]; then
  program=velmordex_x86
elif grep -qw popcnt /proc/cpuinfo 2>/dev/null; then
  program=velmordex_x64_popcnt_mp
else
  program=velmordex_x64_mp
fi
for f in "$build/$program" "$build/values.txt"; do
  if [ ! -f "$f" ]; then
    echo "tools/install.sh: $f is missing (build first: make)" >&2
    exit 1
  fi
done
install -d "$prefix/bin" "$prefix/share/velmordex"
install -m 755 "$build/$program" "$prefix/bin/velmordex"
install -m 644 "$build/values.txt" "$prefix/share/velmordex/values.txt"
echo "installed $program as $prefix/bin/velmordex and values.txt in $prefix/share/velmordex"
