// The two-loop product over pairs whose columns lie anywhere: the
// minimiser keeps its pairs in a ring, so that the oldest leaves without a
// column moving, and hands the product their addresses, oldest first.
#ifndef QUASIDIR_TWO_LOOP_LISTED_H
#define QUASIDIR_TWO_LOOP_LISTED_H

namespace quasidir {

// twoLoopProductListed is twoLoopProduct (<quasidir/two_loop.h>) with
// column i of S and Y at S[i] and Y[i] in place of S + i*n and Y + i*n.
// The same arithmetic in the same order, so the same bits, and the same
// floating-point mode rules.
//
// Arguments, where they differ from twoLoopProduct's
//   S      (input) array of m pointers, each to n doubles: s_i, oldest first.
//   Y      (input) array of m pointers, each to n doubles: y_i.
// m = 0 reads neither array; n = 0 reads the pointers but no element.
void twoLoopProductListed(int n, int m, const double* v, const double* const* S,
                          const double* const* Y, double gamma, double* rho, double* alpha,
                          double* beta, double* Q, double* R, double* out);

}  // namespace quasidir

#endif
