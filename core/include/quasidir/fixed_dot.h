// quasidir core: an inner product summed in a fixed order, for the m-code
// around the product (the minimiser's g'*d, s'*y, y'*y and norms), so that
// its reductions do not depend on the BLAS or on the thread count.
#ifndef QUASIDIR_FIXED_DOT_H
#define QUASIDIR_FIXED_DOT_H

#include <cstddef>

namespace quasidir {

// fixedDot returns a . b = ((+0.0 + a[0]*b[0]) + a[1]*b[1]) + ... + a[n-1]*b[n-1]:
// each product rounded on its own (no FMA), summed from +0.0 in increasing
// index order, as the two-loop product sums its inner products. n = 0
// gives +0.0 and reads nothing (a and b may then be null).
//
// Floating-point mode: as twoLoopProduct, the call runs in a mode of its
// own (round to nearest, no flush-to-zero, every exception masked) and gives
// the caller's mode back exactly, status flags included.
double fixedDot(std::ptrdiff_t n, const double* a, const double* b);

}  // namespace quasidir

#endif
