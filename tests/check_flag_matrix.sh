#!/usr/bin/env bash
# Builds the core and its test suite straight from the sources, without the
# project's CMake flags, under the compiler settings users are likely to
# have, and runs the suite under each. The suite pins exact bits, so this
# shows that the source alone keeps the floating-point rules. It also checks
# that -ffast-math is refused at compile time.
# Usage: check_flag_matrix.sh <source dir> <work dir>
set -u
src=$1
work=$2
mkdir -p "$work"

compilers=(g++ clang++)
flagsets=("-O0" "-O2" "-O3 -march=native" "-O2 -mavx2 -mfma" "-Os -funroll-loops")
sources=("$src"/core/*.cpp "$src/tests/literal_two_loop.cpp" "$src/tests/test_two_loop.cpp")

build_and_run() {
    local cxx=$1 flags=$2 exe=$3
    # shellcheck disable=SC2086
    "$cxx" -std=c++17 $flags -I"$src/core" -I"$src/tests" "${sources[@]}" \
        -lgtest -lgtest_main -pthread -o "$exe" >"$exe.log" 2>&1 &&
        "$exe" --gtest_brief=1 >>"$exe.log" 2>&1
}

pids=()
names=()
for cxx in "${compilers[@]}"; do
    for flags in "${flagsets[@]}"; do
        exe="$work/$(echo "$cxx $flags" | tr -c 'A-Za-z0-9\n' '_')"
        build_and_run "$cxx" "$flags" "$exe" &
        pids+=($!)
        names+=("$cxx $flags|$exe")
    done
done

failed=0
for k in "${!pids[@]}"; do
    label=${names[$k]%%|*}
    exe=${names[$k]#*|}
    if wait "${pids[$k]}"; then
        echo "same bits: $label"
    else
        echo "FAILED: $label"
        cat "$exe.log"
        failed=1
    fi
done

for cxx in "${compilers[@]}"; do
    if "$cxx" -std=c++17 -O2 -ffast-math -I"$src/core" -c "$src/core/two_loop.cpp" \
        -o "$work/fast_math.o" >"$work/fast_math.log" 2>&1; then
        echo "FAILED: $cxx -ffast-math compiled the core"
        failed=1
    elif grep -q "must not be compiled with -ffast-math" "$work/fast_math.log"; then
        echo "refused: $cxx -ffast-math"
    else
        echo "FAILED: $cxx -ffast-math failed for another reason"
        cat "$work/fast_math.log"
        failed=1
    fi
done
exit $failed
