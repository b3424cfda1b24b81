#!/usr/bin/env bash
# The committed golden-vector file must be what the generators write now.
# With an Octave module, the whole runs are made again by make_golden_runs.m;
# without one, the committed runs are taken as they are, so that the product
# cases, the count and the checksum are still checked.
# Usage: check_golden.sh <make_golden_vectors> <golden file> [<octave-run> <module dir>]
set -euo pipefail
generator=$1
golden=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -ge 4 ]; then
    "$3" "addpath ('$here'); make_golden_runs ('$4', 'runs.txt')"
else
    awk '/^run /{print ""} /^run /,/^end$/' "$golden" >runs.txt
fi
"$generator" regenerated.txt runs.txt
if ! cmp -s regenerated.txt "$golden"; then
    echo "FAILED: $golden is stale: run make golden, or see what differs:"
    diff regenerated.txt "$golden" | head -20
    exit 1
fi
echo "$golden is what the generators write"
