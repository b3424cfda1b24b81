#!/usr/bin/env bash
# The three packages built from two copies of the sources at paths of
# different lengths, as two clean clones would be, must be the same bytes:
# the same SHA256SUMS. On a difference, the entries of each zip that differ.
# Usage: check_reproducible.sh <source dir> <work dir> <version>
set -euo pipefail
src=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
version=$3
packages=("quasidir-$version.tar.gz" "quasidir-$version-win64.zip" "quasidir-$version-glnxa64.zip")
copies=("$work/a/quasidir" "$work/second/copy/of/quasidir")
rm -rf "$work/a" "$work/second"
for c in "${copies[@]}"; do
    mkdir -p "$c"
    # What a clone holds: the tracked files and any new ones not ignored.
    if [ -d "$src/.git" ]; then
        (cd "$src" && git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$c")
    else
        tar -C "$src" --exclude=./build -cf - . | tar -C "$c" -xf -
    fi
    log=$c.log
    {
        cmake -S "$c" -B "$c/build" -DCMAKE_BUILD_TYPE=Release -DQUASIDIR_OCTAVE=ON \
            -DQUASIDIR_TESTS=OFF -DQUASIDIR_PACKAGE_DIR="$c/out"
        cmake --build "$c/build" --target glnxa64_package octave_package
        cmake -S "$c" -B "$c/build-windows" -DCMAKE_TOOLCHAIN_FILE="$c/cmake/mingw-w64.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DQUASIDIR_TESTS=OFF -DQUASIDIR_PACKAGE_DIR="$c/out"
        cmake --build "$c/build-windows" --target win64_package
    } >"$log" 2>&1 || { tail -n 30 "$log"; echo "FAILED: the packages do not build in $c"; exit 1; }
    (cd "$c/out" && sha256sum "${packages[@]}" >SHA256SUMS)
done
if cmp -s "${copies[0]}/out/SHA256SUMS" "${copies[1]}/out/SHA256SUMS"; then
    cat "${copies[0]}/out/SHA256SUMS"
    echo "packages: the same bytes from ${copies[0]} and ${copies[1]}"
    exit 0
fi
diff "${copies[0]}/out/SHA256SUMS" "${copies[1]}/out/SHA256SUMS" || true
for p in "${packages[@]:1}"; do
    python3 - "${copies[0]}/out/$p" "${copies[1]}/out/$p" <<'PY'
import sys
import zipfile

a, b = (zipfile.ZipFile(p) for p in sys.argv[1:])
ia = {i.filename: i for i in a.infolist()}
ib = {i.filename: i for i in b.infolist()}
if list(ia) != list(ib):
    print("the entries differ in name or order:", sys.argv[1])
for name in ia.keys() & ib.keys():
    x, y = ia[name], ib[name]
    if (x.date_time, x.external_attr, x.CRC) != (y.date_time, y.external_attr, y.CRC):
        print("differs:", name, x.date_time, y.date_time, oct(x.external_attr >> 16),
              oct(y.external_attr >> 16), x.CRC == y.CRC)
PY
done
echo "FAILED: the packages differ between the two copies"
exit 1
