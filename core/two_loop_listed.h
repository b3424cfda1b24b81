// The two-loop product over pairs whose columns lie anywhere: the
// minimiser keeps its pairs in a ring, so that the oldest leaves without a
// column moving, and hands the product their addresses, oldest first.
// Column i of S and Y is at S[i] and Y[i] in place of S + i*n and Y + i*n.
#ifndef QUASIDIR_TWO_LOOP_LISTED_H
#define QUASIDIR_TWO_LOOP_LISTED_H

namespace quasidir {

// twoLoopDirectionListed is the minimiser's own product: d = -1 * (H v),
// the bits of twoLoopProduct's out (<quasidir/two_loop.h>) negated, the
// same arithmetic in the same order, without its Q and R
// scratch (each q_i and r_i is written over the last, in d), with the
// pairs' rho and v . S_{m-1} that the minimiser already has.
//
// Arguments, where they differ from twoLoopProduct's
//   S      (input) array of m pointers, each to n doubles: s_i, oldest first.
//   Y      (input) array of m pointers, each to n doubles: y_i.
//   m      (input) int, m >= 1.
//   rho    (input) double array, size m: 1.0 / (Y_i . S_i), as step 1 forms it.
//   vs     (input) double: v . S_{m-1}, summed as twoLoopProduct sums it.
//   alpha  (output, scratch) double array, size m.
//   d      (output) double array, size n: -1.0 * out[j], each rounded; it
//          must not overlap v or any pair.
//   x      (input) double array, size n: the current point.
//   xd     (output) double array, size n: x[j] + d[j], the line search's
//          first trial (t = 1, so t * d[j] is d[j]); it must overlap none of
//          the other arrays.
//   moved  (output) bool: whether xd differs from x anywhere.
//   dmax   (output) double: max |d[j]|, NaN elements passed over.
// Returns v . d, summed from +0.0 in row order. n = 0 reads no element,
// returns +0.0 and sets moved false and dmax +0.0.
//
// Runs in the caller's floating-point mode: the minimiser calls it in the
// core's own, which twoLoopProduct switches to.
double twoLoopDirectionListed(int n, int m, const double* v, const double* const* S,
                              const double* const* Y, const double* rho, double vs, double gamma,
                              double* alpha, double* d, const double* x, double* xd, bool& moved,
                              double& dmax);

}  // namespace quasidir

#endif
