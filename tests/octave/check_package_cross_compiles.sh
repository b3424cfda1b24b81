#!/usr/bin/env bash
# Makes the Octave package and compiles its src/ (every module) with another architecture's
# compiler against Octave's headers, through the package's own Makefile, as
# pkg install would run it there. It only compiles (this machine's Octave
# libraries cannot be linked), and the compiler must print nothing: no
# warning either.
# Usage: check_package_cross_compiles.sh <source dir> <version> <release date> <Contents.m>
#            <cross C++ compiler> <mkoctfile> <work dir> <source list>
set -euo pipefail
src=$1
version=$2
date=$3
contents=$4
cxx=$5
mkoctfile=$6
work=$7
sources=$8
rm -rf "$work"
mkdir -p "$work"
tarball=$("$src/scripts/make-octave-package" "$src" "$work" "$version" "$date" "$contents" "$sources")
tar -C "$work" -xzf "$tarball"
pkgsrc=$work/quasidir-$version/src

# The Makefile's mkoctfile calls, compiling only: on a source, --strip and
# -o dropped, -c added; the link of the objects, which needs the target's
# Octave, skipped; every other call (-p queries) passes through.
wrapper=$work/mkoctfile-compile-only
cat >"$wrapper" <<EOF
#!/usr/bin/env bash
args=()
while [ \$# -gt 0 ]; do
    case \$1 in
    --strip) ;;
    -o) shift ;;
    *) args+=("\$1") ;;
    esac
    shift
done
case " \${args[*]} " in
*" --mex "*.cpp" "*) exec "$mkoctfile" -c "\${args[@]}" ;;
*" --mex "*) exit 0 ;;
*) exec "$mkoctfile" "\${args[@]}" ;;
esac
EOF
chmod +x "$wrapper"

# Run from make test, the inherited flags of the outer make would have this
# one print its directories. The Makefile runs $(MKOCTFILE) through the
# shell, so the wrapper's path goes in quoted: it may hold spaces.
log=$work/compile.log
if ! env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL CXX="$cxx" \
    make -s --no-print-directory -C "$pkgsrc" MKOCTFILE="$(printf %q "$wrapper")" quasidir.mex \
    ../inst/private/fixed_dot.mex ../inst/private/lbfgs_driver.mex >"$log" 2>&1; then
    echo "FAILED: the package's sources do not compile with $cxx"
    cat "$log"
    exit 1
fi
if [ -s "$log" ]; then
    echo "FAILED: compiling the package's sources with $cxx printed:"
    cat "$log"
    exit 1
fi
for source in "$pkgsrc"/*.cpp; do
    if [ ! -s "${source%.cpp}.o" ]; then
        echo "FAILED: $(basename "$source") was not compiled"
        exit 1
    fi
done
echo "the package's sources compile with $cxx:" "$(cd "$pkgsrc" && echo ./*.o)"
