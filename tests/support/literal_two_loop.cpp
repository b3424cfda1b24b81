/*
 * Computes the two-loop product with one plain loop per step, in a single template whose flag sets
 * the order in which inner products are summed. Q and R each hold m+1 columns of n: the backward
 * pass fills Q from column m down to 0, gamma scales column 0 into R, and the forward pass fills R
 * up to column m, which is the result.
 */
#include "literal_two_loop.h"

#include <cstddef>

#include "fp_rules.h"

namespace quasidir::support {
namespace {

// Order matters because each addition rounds: products 1, 1e16, -1e16 sum to 0 forwards but to 1
// when reversed. An empty vector gives 0.
template <bool kReversed>
double dot(std::ptrdiff_t n, const double* a, const double* b)
{
    double sum = 0.0;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const std::ptrdiff_t j = kReversed ? n - 1 - k : k;
        // The product has its own statement, so fusing confined to single expressions cannot merge
        // its rounding with the addition's.
        const double p = a[j] * b[j];
        sum = sum + p;
    }
    return sum;
}

template <bool kReversed>
void steps(int n, int m, const double* v, const double* S, const double* Y, double gamma,
           double* rho, double* alpha, double* beta, double* Q, double* R, double* out)
{
    const std::ptrdiff_t N = n;
    const std::ptrdiff_t M = m;

    // 1. Curvature reciprocals.
    for (std::ptrdiff_t i = 0; i < M; ++i) {
        rho[i] = 1.0 / dot<kReversed>(N, Y + i * N, S + i * N);
    }
    // 2. Seed.
    for (std::ptrdiff_t j = 0; j < N; ++j) {
        Q[M * N + j] = v[j];
    }
    // 3. Backward pass.
    for (std::ptrdiff_t i = M - 1; i >= 0; --i) {
        // Reads column i+1, so i must descend; alpha[i] is kept for the forward pass.
        alpha[i] = dot<kReversed>(N, Q + (i + 1) * N, S + i * N) * rho[i];
        for (std::ptrdiff_t j = 0; j < N; ++j) {
            const double p = Y[i * N + j] * alpha[i];
            Q[i * N + j] = Q[(i + 1) * N + j] - p;
        }
    }
    // 4. Initial scaling.
    for (std::ptrdiff_t j = 0; j < N; ++j) {
        // With m = 0 column 0 is still the seed, so the result is v times gamma.
        R[j] = Q[j] * gamma;
    }
    // 5. Forward pass.
    for (std::ptrdiff_t i = 0; i < M; ++i) {
        beta[i] = dot<kReversed>(N, R + i * N, Y + i * N) * rho[i];
        for (std::ptrdiff_t j = 0; j < N; ++j) {
            const double d = alpha[i] - beta[i];
            const double p = d * S[i * N + j];
            R[(i + 1) * N + j] = p + R[i * N + j];
        }
    }
    // 6. Result.
    for (std::ptrdiff_t j = 0; j < N; ++j) {
        out[j] = R[M * N + j];
    }
}

}  // namespace

void literalTwoLoop(int n, int m, const double* v, const double* S, const double* Y, double gamma,
                    double* rho, double* alpha, double* beta, double* Q, double* R, double* out)
{
    steps<false>(n, m, v, S, Y, gamma, rho, alpha, beta, Q, R, out);
}

void reorderedTwoLoop(int n, int m, const double* v, const double* S, const double* Y, double gamma,
                      double* rho, double* alpha, double* beta, double* Q, double* R, double* out)
{
    steps<true>(n, m, v, S, Y, gamma, rho, alpha, beta, Q, R, out);
}

}  // namespace quasidir::support
