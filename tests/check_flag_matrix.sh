#!/usr/bin/env bash
# Builds the core and its test suite straight from the sources, without the
# project's CMake flags, under the compiler settings users are likely to
# have, and runs the suite under each. The suite pins exact bits, so this
# shows that the source alone keeps the floating-point rules. It also checks
# that the flags that would change the bits are refused at compile time.
# Usage: check_flag_matrix.sh <source dir> <work dir>
set -u
src=$1
work=$2
mkdir -p "$work"

compilers=(g++ clang++)
# The machine's own flags. On x86, -U__SSE2__ builds the portable <cfenv>
# branch of the floating-point environment that other targets get.
case $(uname -m) in
x86_64 | i?86)
    x86=1
    flagsets=("-O0" "-O2" "-O3 -march=native" "-O2 -mavx2 -mfma" "-O3 -march=x86-64-v4"
        "-Os -funroll-loops" "-O2 -U__SSE2__")
    ;;
*)
    x86=0
    flagsets=("-O0" "-O2" "-O3 -mcpu=native" "-Os -funroll-loops")
    ;;
esac
sources=("$src"/core/*.cpp "$src"/tests/support/*two_loop.cpp "$src/tests/support/problems.cpp"
    "$src/tests/test_two_loop.cpp" "$src/tests/test_fp_environment.cpp")

# A flag set may ask for instructions that this CPU lacks (-mavx2 -mfma on
# an older x86, or under an emulator): its suite is built, and reported
# as not run. The compiler says what the flags enable; a probe built for
# the baseline asks the CPU.
missing_isa() {
    [ "$x86" = 1 ] || return 0
    local cxx=$1 flags=$2 macro feature missing=""
    # shellcheck disable=SC2086
    for macro in $("$cxx" $flags -dM -E -x c++ /dev/null | sed -n 's/^#define __\([A-Z0-9_]*\)__ 1$/\1/p'); do
        feature=$(echo "$macro" | tr 'A-Z_' 'a-z.')
        case " $isa_features " in
        *" $feature "*) "$probe" "$feature" || missing="$missing $feature" ;;
        esac
    done
    echo "$missing"
}
isa_features="sse3 ssse3 sse4.1 sse4.2 popcnt avx avx2 fma bmi bmi2 avx512f avx512vl avx512bw avx512dq avx512cd"
probe=$work/cpu_supports
if [ "$x86" = 1 ]; then
    {
        echo '#include <cstring>'
        echo 'int main(int, char** argv) {'
        for feature in $isa_features; do
            echo "  if (!std::strcmp(argv[1], \"$feature\")) return __builtin_cpu_supports(\"$feature\") ? 0 : 1;"
        done
        echo '  return 2; }'
    } >"$probe.cpp"
    if ! g++ -O0 "$probe.cpp" -o "$probe" >"$probe.log" 2>&1; then
        echo "FAILED: the probe of the CPU's instructions does not build"
        cat "$probe.log"
        exit 1
    fi
fi

build_and_run() {
    local cxx=$1 flags=$2 exe=$3 missing
    # shellcheck disable=SC2086
    "$cxx" -std=c++17 $flags -I"$src/core" -I"$src/core/include" -I"$src/tests/support" "${sources[@]}" \
        -DQUASIDIR_GOLDEN_VECTORS="\"$src/toolbox/quasidir_golden.txt\"" \
        -lgtest -lgtest_main -pthread -o "$exe" >"$exe.log" 2>&1 || return 1
    missing=$(missing_isa "$cxx" "$flags")
    if [ -n "$missing" ]; then
        echo "this CPU has no$missing" >"$exe.not_run"
        return 3
    fi
    rm -f "$exe.not_run"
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
    status=0
    wait "${pids[$k]}" || status=$?
    if [ $status = 0 ]; then
        echo "same bits: $label"
    elif [ $status = 3 ]; then
        echo "built, not run: $label ($(cat "$exe.not_run"))"
    else
        echo "FAILED: $label"
        cat "$exe.log"
        failed=1
    fi
done

# Each refused setting, with the compiler and the words of its error.
refusals=(
    "g++|-O2 -ffast-math|must not be compiled with -ffast-math"
    "clang++|-O2 -ffast-math|must not be compiled with -ffast-math"
    "g++|-O3 -march=native -fassociative-math -fno-signed-zeros -fno-trapping-math|must not be compiled with -fassociative-math"
)
if [ "$x86" = 1 ]; then
    refusals+=("g++|-O2 -mfpmath=387|FLT_EVAL_METHOD == 0")
fi
for refusal in "${refusals[@]}"; do
    IFS='|' read -r cxx flags words <<<"$refusal"
    log="$work/refused_$(echo "$cxx $flags" | tr -c 'A-Za-z0-9\n' '_').log"
    # shellcheck disable=SC2086
    if "$cxx" -std=c++17 $flags -I"$src/core" -I"$src/core/include" -c "$src/core/two_loop.cpp" \
        -o "$work/refused.o" >"$log" 2>&1; then
        echo "FAILED: $cxx $flags compiled the core"
        failed=1
    elif grep -qF "$words" "$log"; then
        echo "refused: $cxx $flags"
    else
        echo "FAILED: $cxx $flags failed for another reason"
        cat "$log"
        failed=1
    fi
done
exit $failed
