#!/bin/sh
# Installs the engine from a build folder: a 64-bit x86 program as
# PREFIX/bin/velmordex and the build's values.txt as
# PREFIX/share/velmordex/values.txt, where the program looks for it when its
# working folder has none. `make install` calls it with DESTDIR in front of
# PREFIX, so packagers can stage the files, and with its POPCNT variable.
#   tools/install.sh BUILD_DIR PREFIX [POPCNT]
#   tools/install.sh --check [POPCNT]
usage() {
  echo "usage: tools/install.sh BUILD_DIR PREFIX [POPCNT]"
  echo "       tools/install.sh --check [POPCNT]"
  echo "  installs a program of BUILD_DIR as PREFIX/bin/velmordex and"
  echo "  BUILD_DIR/values.txt as PREFIX/share/velmordex/values.txt:"
  echo "  POPCNT=yes velmordex_x64_popcnt_mp (needs the popcnt instruction),"
  echo "  POPCNT=no velmordex_x64_mp (any x86_64 processor), empty: the one"
  echo "  that suits this machine's processor."
  echo "  --check only says whether this machine and POPCNT can be installed."
}
case "$1" in
  -h|--help) usage; exit 0 ;;
esac
check_only=
if [ "$1" = --check ] && [ $# -le 2 ]; then
  check_only=1
  popcnt=$2
elif [ $# -eq 2 ] || [ $# -eq 3 ]; then
  popcnt=$3
else
  usage >&2
  exit 2
fi
case "$popcnt" in
  ""|yes|no) ;;
  *) echo "tools/install.sh: POPCNT=$popcnt: give yes, no or nothing" >&2
     exit 2 ;;
esac

# Only the 64-bit x86 programs are installed, and only on such a machine:
# the build assumes one (the 32-bit program is cross-built there).
machine=$(uname -m)
if [ "$machine" != x86_64 ]; then
  cat >&2 <<EOF
tools/install.sh: this machine is $machine: make install supports x86_64 Linux only,
  and installs nothing here. For a 32-bit x86 system, make on an x86_64
  machine of the same Debian release builds build/velmordex_x86: copy it
  there with build/values.txt beside it. Other processors are not supported.
EOF
  exit 1
fi

has_popcnt=
grep -qw popcnt /proc/cpuinfo 2>/dev/null && has_popcnt=1
case "$popcnt" in
  yes) program=velmordex_x64_popcnt_mp
       why="POPCNT=yes: runs only on processors with the popcnt instruction" ;;
  no)  program=velmordex_x64_mp
       why="POPCNT=no: runs on every x86_64 processor" ;;
  *)   if [ -n "$has_popcnt" ]; then
         program=velmordex_x64_popcnt_mp
         why="this processor has the popcnt instruction; for other machines, POPCNT=no installs velmordex_x64_mp"
       else
         program=velmordex_x64_mp
         why="this processor lacks the popcnt instruction"
       fi ;;
esac
[ -n "$check_only" ] && exit 0

build=$1
prefix=$2
set -e
python3 "$(dirname "$0")/built.py" tools/install.sh "$build/$program" "$build/values.txt" || exit 1
install -d "$prefix/bin" "$prefix/share/velmordex"
install -m 755 "$build/$program" "$prefix/bin/velmordex"
install -m 644 "$build/values.txt" "$prefix/share/velmordex/values.txt"
echo "installed $program as $prefix/bin/velmordex ($why)"
echo "installed values.txt in $prefix/share/velmordex"
if [ "$program" = velmordex_x64_popcnt_mp ] && [ -z "$has_popcnt" ]; then
  echo "note: this processor lacks the popcnt instruction, so the installed program will not run here"
fi
