#!/usr/bin/env bash
# A machine without a cross build's tools: make builds neither the Windows
# nor the AArch64 preset and scripts/run-suites skips their suites, each
# with a message and exit status 0, without calling CMake. PATH holds only
# what the scripts need (no compiler, no emulator, no cmake).
# Usage: check_missing_tools.sh <source dir> <work dir>
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
for tool in bash sh make sed dirname tail cat mkdir env nproc; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# The interpreter itself, not a shim that needs more of PATH.
ln -s "$(python3 -c 'import sys; print(sys.executable)')" "$work/bin/python3"
failed=0
for preset in windows aarch64; do
    for kind in make suites; do
        # Arrays, so that a source folder whose path has spaces stays one word.
        if [ $kind = make ]; then
            step=(make -s -C "$src" "$preset")
        else
            step=("$src/scripts/run-suites" "$preset")
        fi
        status=0
        said=$(env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$work/bin" "${step[@]}" 2>&1) ||
            status=$?
        echo "${step[*]}: exit $status: $said"
        if [ $status != 0 ] || ! grep -q "^SKIPPED: the $preset .*: no [^ ]* on this machine" <<<"$said"; then
            echo "FAILED: ${step[*]} without its tools"
            failed=1
        fi
    done
done
exit $failed
