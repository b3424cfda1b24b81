#!/usr/bin/env bash
# What the source asks of the built code is in the binary: no fused
# multiply-add (fp_rules.h turns contraction off), on x86 no vector wider
# than 128 bits (two_loop.cpp says why), and no software prefetch (the core
# has none; two_loop.cpp says why). Each file is disassembled whole: the
# core's library, and each module with the gateway and the core linked in.
# A file that objdump cannot read fails; a build with no objdump for its
# target skips (77). The build passes the 128-bit widths to every target
# (quasidir_vector_rules), so a variant's -march=native keeps them too.
# Usage: check_disassembly.sh <objdump> <x86|aarch64> <file>...
set -u
objdump=$1
arch=$2
shift 2
if [ -z "$objdump" ] || ! command -v "$objdump" >/dev/null 2>&1; then
    echo "no objdump for this target ('$objdump'): the disassembly is not checked"
    exit 77
fi
case $arch in
x86)
    fused='vfn?m(add|sub)[0-9a-z]*[[:space:]]'
    wide='%[yz]mm[0-9]'
    prefetch='prefetch'
    # A file without a scalar double multiply is not the code looked for.
    present='(mulsd|vfn?m(add|sub)[0-9]+sd)[[:space:]]'
    ;;
aarch64)
    fused='[[:space:]](fn?m(add|sub)|fml[as])[[:space:]]'
    wide=''
    prefetch='[[:space:]]prf[mu]m?[[:space:]]'
    present='[[:space:]]fmul[[:space:]]'
    ;;
*)
    echo "unknown architecture: $arch"
    exit 2
    ;;
esac

failed=0
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
for file in "$@"; do
    bad=0
    if ! "$objdump" -d --no-show-raw-insn "$file" >"$listing" 2>&1; then
        echo "FAILED: $objdump cannot read $file"
        cat "$listing"
        failed=1
        continue
    fi
    if ! grep -qE "$present" "$listing"; then
        echo "FAILED: $file holds no double arithmetic; is it the build's code?"
        failed=1
        continue
    fi
    for check in "fused multiply-add|$fused" "vector wider than 128 bits|$wide" \
        "software prefetch|$prefetch"; do
        what=${check%%|*}
        regex=${check#*|}
        [ -n "$regex" ] || continue
        if grep -E "$regex" "$listing" >/dev/null; then
            echo "FAILED: $file has a $what:"
            grep -E "$regex" "$listing" | head -5
            bad=1
        fi
    done
    if [ $bad -eq 1 ]; then
        failed=1
    else
        echo "as the source says: $file"
    fi
done
exit $failed
