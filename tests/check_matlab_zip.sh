#!/usr/bin/env bash
# Opens a MATLAB zip as a user would and checks what it holds: the toolbox
# files as they are in the source tree, Contents.m, LICENSE.txt, the module
# and private/fixed_dot's and private/lbfgs_driver's, and README.txt with the platform's line ends (CRLF for win64). Then, in
# Octave: the zip's self-test against the given Octave module and the
# private/lbfgs_driver.mex beside it (the MATLAB modules cannot load there), and quasidir_build, which builds quasidir.mex
# from the zip's own src/, followed by the self-test against that module
# and a look at its exports.
# Usage: check_matlab_zip.sh <octave-run> <zip> <platform> <toolbox dir> [<Octave module>]
set -euo pipefail
octave_run=$1
zip=$(readlink -f "$2")
platform=$3
toolbox=$(readlink -f "$4")
module=${5:+$(readlink -f "$5")}
here=$(cd "$(dirname "$0")" && pwd)
# In a folder whose name has spaces, as a user's may: quasidir_build must
# take it.
work="$PWD/matlab zip $platform"
rm -rf "$work"
mkdir -p "$work/tmp"
unzip -q "$zip" -d "$work"
dir=$(echo "$work"/quasidir-*-"$platform")
case "$platform" in
win64) mexfile=quasidir.mexw64 ;;
glnxa64) mexfile=quasidir.mexa64 ;;
*) echo "check_matlab_zip: unknown platform $platform" >&2; exit 2 ;;
esac

problems=0
fail() { echo "FAILED: $*"; problems=$((problems + 1)); }
private_mexfile=private/fixed_dot.${mexfile##*.}
driver_mexfile=private/lbfgs_driver.${mexfile##*.}
for f in "$mexfile" "$private_mexfile" "$driver_mexfile" Contents.m LICENSE.txt README.txt quasidir_build.m; do
    [ -s "$dir/$f" ] || fail "the zip has no $f"
done
while IFS= read -r f; do
    if [ ! -e "$dir/$f" ]; then
        fail "the zip has no $f"
    elif ! cmp -s "$toolbox/$f" "$dir/$f"; then
        fail "$f in the zip differs from toolbox/$f"
    fi
done < <(cd "$toolbox" && find . -type f ! -name '*.in' | sed 's|^\./||' | sort)
# Nothing else: no template, nothing of the build or the tests.
while IFS= read -r f; do
    case "$f" in
    "$mexfile" | "$private_mexfile" | "$driver_mexfile" | Contents.m | LICENSE.txt | README.txt | quasidir_build.m) ;;
    src/*.in) fail "the zip carries $f" ;;
    src/*) ;;
    *) [ -e "$toolbox/$f" ] && [[ "$f" != *.in ]] || fail "the zip carries $f, which it should not" ;;
    esac
done < <(cd "$dir" && find . -type f | sed 's|^\./||' | sort)
lines=$(wc -l <"$dir/README.txt")
crlf=$(grep -c $'\r$' "$dir/README.txt" || true)
if [ "$platform" = win64 ] && [ "$crlf" != "$lines" ]; then
    fail "README.txt: $crlf of $lines lines end in CRLF, expected all (Notepad)"
elif [ "$platform" != win64 ] && [ "$crlf" != 0 ]; then
    fail "README.txt: $crlf lines end in CRLF, expected none"
fi
# README.txt names the libraries that the module's own tables need, no more.
case "$platform" in
win64) needed=$(objdump -p "$dir/$mexfile" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort) ;;
glnxa64) needed=$(readelf -d "$dir/$mexfile" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p' | sort) ;;
esac
said=$(tr -d '\r' <"$dir/README.txt" | sed -n 's/.*it needs only \(.*\)\.$/\1/p' \
    | sed 's/, / /g; s/ and / /g' | tr ' ' '\n' | sed '/^$/d' | sort)
if [ -z "$needed" ] || [ "$said" != "$needed" ]; then
    fail "README.txt says the module needs '$(echo $said)'; its tables need '$(echo $needed)'"
fi
[ "$problems" = 0 ] || exit 1

cd "$work"
if [ -n "$module" ]; then
    cp "$module" "$dir/quasidir.mex"
    cp "$(dirname "$module")/private/lbfgs_driver.mex" "$dir/private/lbfgs_driver.mex"
    "$octave_run" "addpath ('$dir'); assert (which ('quasidir'), '$dir/quasidir.mex'); \
exit (! quasidir_selftest ())"
    rm "$dir/quasidir.mex" "$dir/private/lbfgs_driver.mex"
fi
# quasidir touched first, as a user who tried it before building would:
# quasidir_build must leave the new module where the self-test finds it.
TMPDIR=$work/tmp "$octave_run" "addpath ('$dir'); try, quasidir (1, 1, 1, 1); catch, end; \
quasidir_build (); \
assert (which ('quasidir'), '$dir/quasidir.mex'); \
assert (exist ('$dir/private/fixed_dot.mex', 'file') == 3); \
assert (exist ('$dir/private/lbfgs_driver.mex', 'file') == 3); exit (! quasidir_selftest ())"
"$here/octave/check_exports.sh" "$dir/quasidir.mex" "$dir/private/fixed_dot.mex" \
    "$dir/private/lbfgs_driver.mex"
echo "$(basename "$zip"): contents, README line ends, self-test and quasidir_build all pass"
