#!/usr/bin/env bash
# Checks the tables of quasidir.mexw64 that decide whether MATLAB can load it
# on a machine without MinGW: it must export mexFunction alone, and import
# only the declared host functions from libmx.dll and libmex.dll, plus the
# system's KERNEL32.dll and C runtime.
# Usage: check_pe.sh <objdump> <module> <dir with the built libmx.def and libmex.def>
set -euo pipefail
objdump=$1
module=$2
defs=$3

tables=$("$objdump" -p "$module")
failed=0

# Export table: the name pointer table lists "[   0] mexFunction".
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$tables" |
    grep -E '^[[:space:]]+\[ *[0-9]+\]' | awk '{print $NF}')
echo "exports: $(echo $exports)"
if [ "$exports" != "mexFunction" ]; then
    echo "FAILED: the module must export mexFunction and nothing else"
    failed=1
fi

# Import tables: "DLL Name: X" followed by hint/name lines.
imports=$(awk '/DLL Name:/ {dll=$3; next}
               dll != "" && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+/ {print dll, $3}
               /^$/ {dll=""}' <<<"$tables")
declared() { grep -E '^[[:space:]]+[A-Za-z_0-9]+[[:space:]]*$' "$defs/$1.def" | tr -d ' \t\r'; }
while read -r dll name; do
    [ -n "$dll" ] || continue
    case "$dll" in
    libmx.dll | libmex.dll)
        if ! declared "${dll%.dll}" | grep -qx "$name"; then
            echo "FAILED: $dll import $name is not a declared host function"
            failed=1
        fi
        ;;
    KERNEL32.dll | msvcrt.dll | api-ms-win-crt-*.dll) ;;
    *)
        echo "FAILED: import from $dll ($name), which MATLAB does not ship"
        failed=1
        ;;
    esac
done <<<"$imports"
echo "imports from: $(awk '{print $1}' <<<"$imports" | sort -u | tr '\n' ' ')"
echo "host functions: $(grep -E '^lib' <<<"$imports" | awk '{print $2}' | sort | tr '\n' ' ')"
if ! grep -q '^libmx.dll mxGetPr$' <<<"$imports"; then
    echo "FAILED: the import table could not be read"
    failed=1
fi

exit $failed
