// The literal recursion: the two-loop recursion transcribed one loop per
// step, exactly as documented in <quasidir/two_loop.h>. The tests use it as
// an oracle and the benchmark as the baseline; it shares no code with the
// product.
#ifndef QUASIDIR_LITERAL_TWO_LOOP_H
#define QUASIDIR_LITERAL_TWO_LOOP_H

namespace quasidir::support {

// Same arguments and results as twoLoopProduct.
void literalTwoLoop(int n, int m, const double* v, const double* S, const double* Y, double gamma,
                    double* rho, double* alpha, double* beta, double* Q, double* R, double* out);

// The same recursion with every inner product summed from the last row to
// the first: a product whose rounding differs, which the bit-for-bit checks
// (the golden vectors, the self-test) must reject.
void reorderedTwoLoop(int n, int m, const double* v, const double* S, const double* Y, double gamma,
                      double* rho, double* alpha, double* beta, double* Q, double* R, double* out);

}  // namespace quasidir::support

#endif
