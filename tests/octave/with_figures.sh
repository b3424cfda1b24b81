#!/usr/bin/env bash
# Runs a command whose Octave draws and prints figures. Where Octave has no
# graphics toolkit (no gnuplot, say) it is skipped with a message (77).
# Octave's print hands its temporary files to gnuplot and Ghostscript
# unquoted, so TMPDIR must hold no space: the given folder of the build
# tree, or where its path has one, a folder of its own in /tmp, removed
# afterwards.
# Usage: with_figures.sh <octave-run> <tmp folder> <command>...
set -euo pipefail
octave_run=$1
tmp=$2
shift 2
if ! "$octave_run" "exit (isempty (available_graphics_toolkits ()))" >/dev/null 2>&1; then
    echo "SKIPPED: Octave has no graphics toolkit here (available_graphics_toolkits is empty)"
    exit 77
fi
case $tmp in
*" "*)
    tmp=$(TMPDIR=/tmp mktemp -d /tmp/quasidir-figures.XXXXXX)
    trap 'rm -rf "$tmp"' EXIT
    ;;
*)
    mkdir -p "$tmp"
    ;;
esac
TMPDIR=$tmp "$@"
