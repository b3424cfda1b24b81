#!/usr/bin/env bash
# Checks the tables of quasidir.mexa64 that decide whether MATLAB on Linux
# can load it: it exports mexFunction alone; it imports only the listed host
# functions and what glibc gives, with no symbol version above GLIBC_2.17
# and nothing of the C++ runtime; it needs only libmx.so, libmex.so and
# libc.so.6 (libm.so.6 and glibc's loader if used); and it has no executable stack, no text
# relocations, no RPATH and no instruction beyond baseline x86-64.
# Usage: check_elf.sh <module> "<listed host functions>"
set -euo pipefail
module=$1
listed=" $2 "
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

header=$(readelf -hW "$module")
grep -q 'Type:.*DYN' <<<"$header" || fail "not a shared object"
grep -q 'Machine:.*X86-64' <<<"$header" || fail "not x86-64"

symbols=$(objdump -T "$module" | grep -E '^[0-9a-f]{16} ')
exports=$(awk '$4 != "*UND*" && $2 == "g" {print $NF}' <<<"$symbols" | sort)
echo "exports: $(echo $exports)"
[ "$exports" = "mexFunction" ] || fail "the module must export mexFunction and nothing else"

# Undefined symbols: "<version> <name>" for versioned ones.
# (newer objdump puts the version in parentheses)
imports=$(awk '$0 ~ /\*UND\*/ {v = $(NF-1); gsub(/[()]/, "", v); print v, $NF}' <<<"$symbols")
while read -r version name; do
    [ -n "$name" ] || continue
    case "$version" in
    GLIBC_*)
        highest=$(printf '%s\n%s\n' "${version#GLIBC_}" 2.17 | sort -V | tail -1)
        [ "$highest" = 2.17 ] || fail "$name needs $version, above GLIBC_2.17"
        ;;
    GLIBCXX_* | CXXABI_* | GCC_*) fail "$name needs the compiler runtime ($version)" ;;
    *)
        case "$listed" in
        *" $name "*) ;;
        *)
            case "$name" in
            # Weak references of the C runtime's start-up files.
            __cxa_finalize | __gmon_start__ | _ITM_registerTMCloneTable | _ITM_deregisterTMCloneTable) ;;
            *) fail "$name is neither a listed host function nor versioned glibc" ;;
            esac
            ;;
        esac
        ;;
    esac
done <<<"$imports"
echo "host functions: $(awk '$1 !~ /^GLIBC|^\(/ {print $2}' <<<"$imports" | grep -v '^_' | sort | tr '\n' ' ')"
echo "glibc versions: $(grep -o 'GLIBC_[0-9.]*' <<<"$imports" | sort -uV | tr '\n' ' ')"

dynamic=$(readelf -dW "$module")
needed=$(grep -o 'Shared library: \[[^]]*\]' <<<"$dynamic" | sed 's/.*\[\(.*\)\]/\1/' | sort)
echo "needed: $(echo $needed)"
for lib in $needed; do
    case "$lib" in
    libmx.so | libmex.so | libc.so.6 | libm.so.6) ;;
    # glibc's dynamic loader, in every process: the C++ runtime's
    # thread-local exception state (__tls_get_addr) comes from it.
    ld-linux-x86-64.so.2) ;;
    *) fail "needs $lib, which MATLAB on Linux does not provide" ;;
    esac
done
for lib in libmx.so libmex.so; do
    grep -qx "$lib" <<<"$needed" || fail "does not need $lib"
done
grep -q 'TEXTREL' <<<"$dynamic" && fail "has text relocations"
grep -qE 'RPATH|RUNPATH' <<<"$dynamic" && fail "records a library search path"

stack=$(readelf -lW "$module" | grep GNU_STACK || true)
[ -n "$stack" ] || fail "no GNU_STACK header: the stack would be executable"
grep -q 'RWE' <<<"$stack" && fail "executable stack"

# Baseline x86-64 is SSE2: no AVX register may appear.
if objdump -d --no-show-raw-insn "$module" | grep -qE '%[yz]mm[0-9]'; then
    fail "uses AVX instructions"
fi
if readelf -SW "$module" | grep -qE '\.debug_'; then
    fail "carries debug sections"
fi
exit $failed
