#!/usr/bin/env bash
# Installs the Octave package with pkg install -local into a prefix inside
# the current (build) folder, with the local and the global package lists
# both pointed there, and runs check_package.m against the installed copy,
# then looks at the exports of the module that pkg install built. The
# prefix and TMPDIR, where pkg install unpacks and builds, hold spaces, as
# they may on a user's machine.
# Afterwards the user's real global package list must be byte-identical.
# Usage: check_package.sh <octave-run> <package.tar.gz> <version> [<module with reordered sums>]
set -euo pipefail
octave_run=$1
tarball=$(readlink -f "$2")
version=$3
reordered=${4:+$(readlink -f "$4")}
here=$(cd "$(dirname "$0")" && pwd)
# A folder whose name has spaces, as a user's may: pkg install and the
# package's Makefile must take it.
work="$PWD/octave package check"
rm -rf "$work"
tmp="$work/tmp with space"
mkdir -p "$work/home" "$tmp"

global=$("$octave_run" "printf ('%s', pkg ('global_list'))")
fingerprint() { if [ -e "$1" ]; then sha256sum <"$1"; else echo absent; fi; }
before=$(fingerprint "$global")

cd "$work"
lists="pkg prefix '$work/share' '$work/lib';
  pkg local_list '$work/local_packages';
  pkg global_list '$work/global_packages';"
HOME=$work/home TMPDIR=$tmp "$octave_run" "
  $lists
  pkg install -local '$tarball';
  addpath ('$here');
  warning ('off', 'Octave:gnuplot-graphics');
  if (any (strcmp (available_graphics_toolkits (), 'gnuplot')))
    graphics_toolkit ('gnuplot');
  end
  check_package ('$version'${reordered:+, '$reordered'});
"
# The modules that pkg install built, quasidir.mex, and private/fixed_dot.mex
# beside fixed_dot.m and private/lbfgs_driver.mex, export mexFunction alone.
modules=$(find "$work/share" "$work/lib" -name '*.mex' | sort)
readarray -t module_list <<<"$modules"
count() { grep -c "$1" <<<"$modules" || true; }
if [ "${#module_list[@]}" != 3 ] || [ "$(count '/quasidir\.mex$')" != 1 ] ||
    [ "$(count '/private/fixed_dot\.mex$')" != 1 ] ||
    [ "$(count '/private/lbfgs_driver\.mex$')" != 1 ]; then
    echo "FAILED: the installed package holds these modules, not quasidir.mex," \
        "private/fixed_dot.mex and private/lbfgs_driver.mex: $modules"
    exit 1
fi
for m in "${module_list[@]}"; do
    "$here/check_exports.sh" "$m"
done
HOME=$work/home TMPDIR=$tmp "$octave_run" "$lists pkg uninstall -local quasidir;"

after=$(fingerprint "$global")
if [ "$before" != "$after" ]; then
    echo "FAILED: the global package list $global changed"
    exit 1
fi
echo "global package list unchanged: $global"
