// quasidir core: product of a vector with the L-BFGS inverse-Hessian
// approximation, by the two-loop recursion, reproducible bit for bit.
#ifndef QUASIDIR_TWO_LOOP_H
#define QUASIDIR_TWO_LOOP_H

namespace quasidir {

// twoLoopProduct computes out = H*v, where H is the L-BFGS approximation of
// the inverse Hessian built from m correction pairs (s_i, y_i) on top of the
// initial matrix gamma*I.
//
// All matrices are column-major with n rows: element (row j, column i) of X
// is X[i*n + j]. Column i of S and Y is pair i; column 0 is the oldest pair
// and column m-1 the newest. Indexes are formed in 64 bits.
//
// Arguments
//   n      (input) int, n >= 0. Rows: length of v, out and every pair vector.
//   m      (input) int, m >= 0. Number of stored pairs.
//   v      (input) const double array, size n. The vector to multiply.
//   S      (input) const double array, size n*m. Column i is s_i.
//   Y      (input) const double array, size n*m. Column i is y_i.
//   gamma  (input) double. Initial scaling: H starts as gamma*I.
//   rho    (output, scratch) double array, size m. rho[i] = 1/(Y_i . S_i).
//   alpha  (output, scratch) double array, size m. Backward-pass coefficients.
//   beta   (output, scratch) double array, size m. Forward-pass coefficients.
//   Q      (output, scratch) double array, size n*(m+1). Column i holds q_i;
//          column m holds a copy of v.
//   R      (output, scratch) double array, size n*(m+1). Column i holds r_i;
//          column m holds the result.
//   out    (output) double array, size n. Receives column m of R.
//
// The scratch needs no particular contents on entry; every element that is
// read has been written earlier in the same call. v, S and Y are only read.
// out must not overlap any other argument.
//
// Arithmetic, in this order and bit for bit:
//   1. rho[i]   = 1.0 / (Y_i . S_i)                   for i = 0 .. m-1
//   2. Q_m      = v
//   3. alpha[i] = (Q_{i+1} . S_i) * rho[i];
//      Q_i[j]   = Q_{i+1}[j] - (Y_i[j] * alpha[i])    for i = m-1 down to 0
//   4. R_0[j]   = Q_0[j] * gamma
//   5. beta[i]  = (R_i . Y_i) * rho[i];
//      R_{i+1}[j] = ((alpha[i] - beta[i]) * S_i[j]) + R_i[j]  for i = 0 .. m-1
//   6. out      = R_m
// Every operation is rounded on its own (no FMA), and every inner product
// A . B is summed from +0.0 in increasing row order: ((+0.0 + a0*b0) + a1*b1)...
// The loops are fused for speed, but every documented array ends up with
// exactly these bits.
//
// Special sizes
//   m = 0: no coefficient is formed; Q_0 = v, R_0 = out = v*gamma.
//   n = 0: nothing is read from v, S, Y or gamma and nothing is written to
//          out; for each pair rho[i] = 1/+0.0 = +Inf and alpha[i] = beta[i] =
//          +0.0*Inf = NaN. The pointers v, S, Y, Q, R and out may be null.
//
// Numeric trouble is not checked or reported: a pair with Y_i . S_i = 0 gives
// rho[i] = +Inf and usually Inf or NaN results, and a negative Y_i . S_i is
// used unchanged.
//
// Floating-point mode: the bits are the same whatever floating-point mode
// the calling thread is in. The call runs in a mode of its own (round to
// nearest, no flush-to-zero or denormals-are-zero, every exception masked,
// so nothing traps) and restores the caller's mode exactly before it
// returns, status flags included: it neither raises nor clears a flag that
// the caller can see. This covers MXCSR on x86-64 and FPCR/FPSR on AArch64;
// elsewhere <cfenv> covers the rounding mode, traps and flags.
void twoLoopProduct(int n, int m, const double* v, const double* S, const double* Y, double gamma,
                    double* rho, double* alpha, double* beta, double* Q, double* R, double* out);

}  // namespace quasidir

#endif
