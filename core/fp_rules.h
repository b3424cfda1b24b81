// Floating-point rules for every translation unit that does quasidir arithmetic.
//
// The product promises the same bits on every machine and build, so each
// product, sum, difference and quotient must be rounded on its own. Compilers
// fuse a*b+c into one FMA by default (GCC across statements, Clang within an
// expression) as soon as the target has FMA; the pragmas below turn that off
// in the source, so a user's -march=native or -mfma cannot change the result.
// Include this header before any function that does the arithmetic.
#ifndef QUASIDIR_FP_RULES_H
#define QUASIDIR_FP_RULES_H

#include <cfloat>

#if defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error \
    "quasidir must not be compiled with -ffast-math (or /fp:fast): it reorders sums and fuses products, so results would no longer be reproducible bit for bit."
#endif

#if defined(__ASSOCIATIVE_MATH__)
#error \
    "quasidir must not be compiled with -fassociative-math: it reorders the inner products, so results would no longer be reproducible bit for bit."
#endif

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error \
    "quasidir needs double arithmetic evaluated in double (FLT_EVAL_METHOD == 0); x87 extended precision would change the bits. Build with SSE2 (-msse2 -mfpmath=sse)."
#endif

#if defined(__clang__)
// Clang honours this unless the user passes -ffp-contract=fast explicitly,
// which overrides every pragma and is not supported.
#pragma clang fp contract(off)
#elif defined(__GNUC__)
// GCC ignores the STDC pragma and contracts across statements by default.
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#pragma float_control(precise, on)
#endif

// The arithmetic runs in a call of its own inside the switch of the
// floating-point mode, so that no operation can be moved across the switch.
#if defined(__GNUC__) || defined(__clang__)
#define QUASIDIR_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define QUASIDIR_NOINLINE __declspec(noinline)
#else
#define QUASIDIR_NOINLINE
#endif

#endif
