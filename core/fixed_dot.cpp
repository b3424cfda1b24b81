#include <quasidir/fixed_dot.h>

#include "fp_environment.h"
#include "fp_rules.h"

// Vectors of 128 bits at most, as in two_loop.cpp, which says why; the sum
// itself is one chain and cannot be vectorised.
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma GCC target("prefer-vector-width=128")
#endif

namespace quasidir {
namespace {

// One add chain in index order; the compiler may not split it without
// -fassociative-math, which fp_rules.h refuses. The product is a statement
// of its own, so no a*b+c is left to fuse.
QUASIDIR_NOINLINE double inOrder(std::ptrdiff_t n, const double* a, const double* b)
{
    double r = 0.0;
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        const double t = a[j] * b[j];
        r += t;
    }
    return r;
}

}  // namespace

// A call of its own inside the switch of mode, as in twoLoopProduct, so
// that no operation can be moved across it.
double fixedDot(std::ptrdiff_t n, const double* a, const double* b)
{
    const fp::Saved saved = fp::enter();
    const double r = inOrder(n, a, b);
    fp::leave(saved);
    return r;
}

}  // namespace quasidir
