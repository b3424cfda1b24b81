#include <quasidir/two_loop.h>

#include <cmath>
#include <cstddef>

#include "fp_environment.h"
#include "fp_rules.h"
#include "two_loop_listed.h"

// Vectors of 128 bits at most: 256- and 512-bit vectors would buy nothing
// here (the inner products are sequential by rule) and would lower the
// clock of AVX-512 machines under a user's -march=native.
//   GCC: the pragma below. The option is x86's own; other targets need none.
//   Clang: it has no such pragma, and under -march=native it gives 512-bit
//   vectors to the loops that it can vectorise, those whose work is not on
//   the chain (copies, and the coefficient loops when n = 0). They are kept
//   scalar (QUASIDIR_SCALAR_LOOP); the column loops with an inner product
//   cannot be vectorised. The one constant fill that Clang widens on its own
//   is covered by -mprefer-vector-width=128 (quasidir_vector_rules in
//   cmake/QuasidirTargets.cmake). Its straight-line vectoriser, which
//   widens the element-wise work of the unrolled columns, is off there.
//   GCC 12's inline copies of structs and arrays follow -mmove-max and
//   -mstore-max, which have no pragma: the same CMake function passes them.
// The test core_disassembly (tests/suites.cmake) finds no ymm or zmm
// register in the built core and modules, and in both compiled for
// x86-64-v2, v3 and v4 whatever the machine.
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma GCC target("prefer-vector-width=128")
#endif

#if defined(__clang__)
#define QUASIDIR_SCALAR_LOOP _Pragma("clang loop vectorize(disable)")
#define QUASIDIR_UNROLLED_BLOCK _Pragma("clang loop vectorize(disable) unroll(full)")
#elif defined(__GNUC__)
#define QUASIDIR_SCALAR_LOOP
#define QUASIDIR_UNROLLED_BLOCK _Pragma("GCC unroll 8")
#else
#define QUASIDIR_SCALAR_LOOP
#define QUASIDIR_UNROLLED_BLOCK
#endif

namespace quasidir {
namespace {

// No software prefetch: every pass reads its columns front to back, which
// the hardware prefetcher follows. One prefetch per column and block, 512
// bytes ahead, kept by both compilers, was no faster at n = 10^4 and slower
// on a busy core (bench/bench_placement.cpp), so there is none, and
// core_disassembly (tests/suites.cmake) finds none in the built code.

constexpr std::ptrdiff_t kBlock = 8;

// QUASIDIR_EACH_ROW(j, N, body) runs body for j = 0, 1, ..., N-1 in this
// order: the whole blocks of kBlock rows first, each block unrolled, then
// the rows left over. A macro, not a function of a lambda: GCC keeps the
// lambda's sums in memory across an unrolled block.
#define QUASIDIR_EACH_ROW(j, N, ...)                                        \
    do {                                                                    \
        std::ptrdiff_t j##Block = 0;                                        \
        QUASIDIR_SCALAR_LOOP                                                \
        for (; j##Block + kBlock <= (N); j##Block += kBlock) {              \
            QUASIDIR_UNROLLED_BLOCK                                         \
            for (std::ptrdiff_t j = j##Block; j < j##Block + kBlock; ++j) { \
                __VA_ARGS__                                                 \
            }                                                               \
        }                                                                   \
        QUASIDIR_SCALAR_LOOP                                                \
        for (std::ptrdiff_t j = j##Block; j < (N); ++j) {                   \
            __VA_ARGS__                                                     \
        }                                                                   \
    } while (false)

// Up to this many rows the divides dominate the chain between pairs.
constexpr int kTinyRows = 16;

// Where pair i's columns are: in two n-by-m arrays, or at pointers of
// their own (a ring of pairs, whose oldest leaves without a column moving).
struct Contiguous {
    const double* S;
    const double* Y;
    std::ptrdiff_t N;
    const double* s(std::ptrdiff_t i) const { return S + i * N; }
    const double* y(std::ptrdiff_t i) const { return Y + i * N; }
};

struct Listed {
    const double* const* S;
    const double* const* Y;
    const double* s(std::ptrdiff_t i) const { return S[i]; }
    const double* y(std::ptrdiff_t i) const { return Y[i]; }
};

// The six steps are fused so that every column is walked once per pass:
// rho[i-1] and alpha[i-1] are summed while Q_i is written, and beta[i+1]
// while R_{i+1} is written. Each inner product keeps its own accumulator,
// summed in row order, so the bits are those of the steps run one by one.
// Every product is a statement of its own, so no a*b+c is left to fuse.
// In the backward passes the inner product that the next pass waits for
// comes first, so the processor issues it ahead of rho's.
//
// With kSkewed, each backward pass sums rho one pair further ahead than it
// sums alpha, the same sums in the same order: at tiny n this takes the
// divides off the chain that links one pair to the next, without a pass of
// their own. The coefficient that the next pass needs is carried in a
// register, not read back.
template <bool kSkewed, typename Pairs>
QUASIDIR_NOINLINE void product(int n, int m, const double* v, const Pairs pairs, double gamma,
                               double* rho, double* alpha, double* beta, double* Q, double* R,
                               double* out)
{
    const std::ptrdiff_t N = n;

    if (m == 0) {
        QUASIDIR_EACH_ROW(j, N, {
            const double q = v[j];
            Q[j] = q;
            const double r = q * gamma;
            R[j] = r;
            out[j] = r;
        });
        return;
    }

    // Steps 1 and 2 for the newest pair: Q_m = v, with Y_{m-1} . S_{m-1} and
    // Q_m . S_{m-1}.
    double a;
    {
        const std::ptrdiff_t k = m - 1;
        const double* Sk = pairs.s(k);
        const double* Yk = pairs.y(k);
        // Skewed: rho of the next pair too (of this one again when m = 1).
        const std::ptrdiff_t k2 = k >= 1 ? k - 1 : k;
        const double* Sk2 = pairs.s(k2);
        const double* Yk2 = pairs.y(k2);
        double* Qm = Q + (k + 1) * N;
        double ys = 0.0;
        double ys2 = 0.0;
        double qs = 0.0;
        QUASIDIR_EACH_ROW(j, N, {
            const double q = v[j];
            Qm[j] = q;
            const double t = q * Sk[j];
            qs += t;
            const double p = Yk[j] * Sk[j];
            ys += p;
            if (kSkewed) {
                const double p2 = Yk2[j] * Sk2[j];
                ys2 += p2;
            }
        });
        if (kSkewed) {
            rho[k2] = 1.0 / ys2;
        }
        const double r = 1.0 / ys;
        rho[k] = r;
        a = qs * r;
        alpha[k] = a;
    }

    // Step 3: Q_i = Q_{i+1} - Y_i*alpha[i], fused with the two inner products
    // of pair i-1.
    QUASIDIR_SCALAR_LOOP
    for (std::ptrdiff_t i = m - 1; i >= 1; --i) {
        const double* Yi = pairs.y(i);
        const double* Qn = Q + (i + 1) * N;
        double* Qi = Q + i * N;
        const double* Sp = pairs.s(i - 1);
        // rho's pair: i-1, or skewed i-2 (none left when i = 1: i-1 again,
        // summed for nothing).
        const std::ptrdiff_t ir = kSkewed && i >= 2 ? i - 2 : i - 1;
        const double* Sr = pairs.s(ir);
        const double* Yr = pairs.y(ir);
        double ys = 0.0;
        double qs = 0.0;
        QUASIDIR_EACH_ROW(j, N, {
            const double u = Yi[j] * a;
            const double q = Qn[j] - u;
            Qi[j] = q;
            const double t = q * Sp[j];
            qs += t;
            const double p = Yr[j] * Sr[j];
            ys += p;
        });
        if (!kSkewed) {
            rho[i - 1] = 1.0 / ys;
        } else if (i >= 2) {
            rho[i - 2] = 1.0 / ys;
        }
        const double r = rho[i - 1];
        a = qs * r;
        alpha[i - 1] = a;
    }

    // Last backward update, step 4 and the first forward inner product.
    double b;
    {
        const double* Q1 = Q + N;
        const double* Y0 = pairs.y(0);
        double ry = 0.0;
        QUASIDIR_EACH_ROW(j, N, {
            const double u = Y0[j] * a;
            const double q = Q1[j] - u;
            Q[j] = q;
            const double r = q * gamma;
            R[j] = r;
            const double t = r * Y0[j];
            ry += t;
        });
        b = ry * rho[0];
        beta[0] = b;
    }

    // Step 5: R_{i+1} = (alpha[i] - beta[i])*S_i + R_i, fused with R_{i+1} . Y_{i+1}.
    QUASIDIR_SCALAR_LOOP
    for (std::ptrdiff_t i = 0; i < m - 1; ++i) {
        const double d = alpha[i] - b;
        const double* Si = pairs.s(i);
        const double* Ri = R + i * N;
        double* Rn = R + (i + 1) * N;
        const double* Yn = pairs.y(i + 1);
        double ry = 0.0;
        QUASIDIR_EACH_ROW(j, N, {
            const double w = d * Si[j];
            const double r = w + Ri[j];
            Rn[j] = r;
            const double t = r * Yn[j];
            ry += t;
        });
        b = ry * rho[i + 1];
        beta[i + 1] = b;
    }

    // Last forward update and step 6.
    {
        const std::ptrdiff_t k = m - 1;
        const double d = alpha[k] - b;
        const double* Sk = pairs.s(k);
        const double* Rk = R + k * N;
        double* Rm = R + (k + 1) * N;
        QUASIDIR_EACH_ROW(j, N, {
            const double w = d * Sk[j];
            const double r = w + Rk[j];
            Rm[j] = r;
            out[j] = r;
        });
    }
}

// twoLoopDirectionListed's arithmetic: the steps of product() with q_i and
// r_i each written over the last in d, which each pass reads before it
// writes the same element, so no element changes value; rho and v . S_{m-1}
// come from the caller; the last pass gives -r_m and its inner product with
// v, and the point x + d and max |d|, whose elements wait for no sum.
template <typename Pairs>
double directionInPlace(int n, int m, const double* v, const Pairs pairs, const double* rho,
                        double vs, double gamma, double* alpha, double* d, const double* x,
                        double* xd, bool& moved, double& dmax)
{
    const std::ptrdiff_t N = n;
    double a = vs * rho[m - 1];
    alpha[m - 1] = a;
    const double* q = v;  // Q_{i+1}: v itself until the first pass writes d

    // Step 3 down to pair 1: Q_i = Q_{i+1} - Y_i*alpha[i], with Q_i . S_{i-1}.
    QUASIDIR_SCALAR_LOOP
    for (std::ptrdiff_t i = m - 1; i >= 1; --i) {
        const double* Yi = pairs.y(i);
        const double* Sp = pairs.s(i - 1);
        double qs = 0.0;
        QUASIDIR_EACH_ROW(j, N, {
            const double u = Yi[j] * a;
            const double qj = q[j] - u;
            d[j] = qj;
            const double t = qj * Sp[j];
            qs += t;
        });
        q = d;
        a = qs * rho[i - 1];
        alpha[i - 1] = a;
    }

    // Pair 0, step 4 and R_0 . Y_0.
    double b;
    {
        const double* Y0 = pairs.y(0);
        double ry = 0.0;
        QUASIDIR_EACH_ROW(j, N, {
            const double u = Y0[j] * a;
            const double qj = q[j] - u;
            const double r = qj * gamma;
            d[j] = r;
            const double t = r * Y0[j];
            ry += t;
        });
        b = ry * rho[0];
    }

    // Step 5: R_{i+1} = (alpha[i] - beta[i])*S_i + R_i, with R_{i+1} . Y_{i+1}.
    QUASIDIR_SCALAR_LOOP
    for (std::ptrdiff_t i = 0; i < m - 1; ++i) {
        const double c = alpha[i] - b;
        const double* Si = pairs.s(i);
        const double* Yn = pairs.y(i + 1);
        double ry = 0.0;
        QUASIDIR_EACH_ROW(j, N, {
            const double w = c * Si[j];
            const double r = w + d[j];
            d[j] = r;
            const double t = r * Yn[j];
            ry += t;
        });
        b = ry * rho[i + 1];
    }

    // The last pair's update, and d = -1 * R_m with v . d and x + d.
    double vd = 0.0;
    unsigned differs = 0;
    double big = 0.0;
    {
        const double c = alpha[m - 1] - b;
        const double* Sk = pairs.s(m - 1);
        QUASIDIR_EACH_ROW(j, N, {
            const double w = c * Sk[j];
            const double r = w + d[j];
            const double dj = -1.0 * r;
            d[j] = dj;
            const double p = v[j] * dj;
            vd += p;
            const double to = x[j] + dj;
            xd[j] = to;
            differs |= static_cast<unsigned>(to != x[j]);
            const double ad = std::fabs(dj);
            big = ad > big ? ad : big;
        });
    }
    moved = differs != 0;
    dmax = big;
    return vd;
}

}  // namespace

// The arithmetic runs in an environment of its own: round to nearest, no
// flush to zero, every exception masked, whatever the caller's mode. The
// product is a call of its own, so that no operation of it can be moved
// across the switch.
void twoLoopProduct(int n, int m, const double* v, const double* S, const double* Y, double gamma,
                    double* rho, double* alpha, double* beta, double* Q, double* R, double* out)
{
    const fp::Saved saved = fp::enter();
    const Contiguous pairs{S, Y, n};
    if (n <= kTinyRows) {
        product<true>(n, m, v, pairs, gamma, rho, alpha, beta, Q, R, out);
    } else {
        product<false>(n, m, v, pairs, gamma, rho, alpha, beta, Q, R, out);
    }
    fp::leave(saved);
}

double twoLoopDirectionListed(int n, int m, const double* v, const double* const* S,
                              const double* const* Y, const double* rho, double vs, double gamma,
                              double* alpha, double* d, const double* x, double* xd, bool& moved,
                              double& dmax)
{
    return directionInPlace(n, m, v, Listed{S, Y}, rho, vs, gamma, alpha, d, x, xd, moved, dmax);
}

}  // namespace quasidir
