/*
 * Builds test problems for a minimiser: a callable that fills in a value and its gradient, a start
 * x0, and the minimum (xstar, fstar) to compare against. The callables overwrite f and g on each
 * call rather than adding to them, so they can be evaluated at points in any order. Where f is
 * deliberately inexact, noise holds the size of that error. logistic has no known minimum and
 * leaves fstar NaN, so settleMinimum must run on it before fstar or xstar is used; the other
 * problems pass through settleMinimum unchanged. Two exponentials written in plain arithmetic
 * serve the curve-fitting problems, and one seeded generator serves both the regression data and
 * the noise.
 */
#include "test_functions.h"

#include <quasidir/minimize.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace quasidir::support {
namespace {

// splitmix64, for the logistic regression's data.
struct Rng {
    // The whole generator state. It advances by a fixed odd constant and wraps modulo 2^64, so a
    // seed fixes the entire sequence and the order of draws matters to callers.
    std::uint64_t state;
    double uniform()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // The top 53 bits fit a double exactly; scaling by 2^-53 gives [0, 1), and doubling less
        // one gives [-1, 1).
        return static_cast<double>(z >> 11) * 0x1p-53 * 2 - 1;
    }
};

}  // namespace

// e^x from basic arithmetic, floor and ldexp, so that it does not depend on the math library's
// exp. Example: x = 1 gives k = 1 and r = 0.3069, the series gives 1.3591, and ldexp doubles that
// to 2.71828.
double portableExp(double x)
{
    // Only NaN differs from itself. It must leave here, because it would pass both range tests
    // below and reach the conversion of k to int.
    if (!(x == x)) {
        return x;
    }
    // The largest double is about e^709.78 and half the smallest subnormal about e^-745.13, so
    // outside these limits the result is infinity or 0 anyway. The limits also keep k between
    // -1075 and 1024, within the bound that the reduction needs.
    if (x > 709.8) {
        return std::numeric_limits<double>::infinity();
    }
    if (x < -745.2) {
        return 0;
    }
    // x = k ln 2 + r, |r| <= ln 2 / 2: ln 2 in two parts, the first with
    // 32 low bits of zeros, so that k times it is exact for |k| < 2^11.
    const double ln2Hi = 0x1.62e42feep-1;
    const double ln2Lo = 0x1.a39ef35793c76p-33;
    const double k = std::floor(x * 0x1.71547652b82fep0 + 0.5);
    const double r = (x - k * ln2Hi) - k * ln2Lo;
    // e^r = 1 + r (1 + r/2 (1 + r/3 (...))) to r^13 / 13!, whose remainder
    // is below 2^-60 for |r| <= 0.35.
    double p = 1;
    // Evaluated from the innermost factor outwards, so j must count down.
    for (int j = 13; j >= 1; --j) {
        p = 1 + r * p / j;
    }
    return std::ldexp(p, static_cast<int>(k));
}

// The terms are coupled only through the last variable, whose gradient gathers a share from each
// of them. At the start q = 2, so each term is -4 + 3 + 4 = 3 and f = 3(n - 1); at the minimum q =
// 1 and each term is 0. n must be at least 1, as x[n - 1] is read unconditionally.
Problem arwhead(int n)
{
    Problem p;
    p.name = "ARWHEAD, n = " + std::to_string(n);
    p.n = n;
    p.fun = [n](const double* x, double& f, double* g) {
        double sum = 0;
        double gn = 0;
        const double xn2 = x[n - 1] * x[n - 1];
        for (int i = 0; i < n - 1; ++i) {
            const double q = x[i] * x[i] + xn2;
            sum += -4 * x[i] + 3 + q * q;
            g[i] = -4 + 4 * q * x[i];
            gn += 4 * q * x[n - 1];
        }
        f = sum;
        g[n - 1] = gn;
    };
    p.x0.assign(n, 1.0);
    p.x0[n - 1] = 1;
    p.xstar.assign(n, 1.0);
    p.xstar[n - 1] = 0;
    p.fstar = 0;
    return p;
}

// Least squares fit of a constant plus two exponentials to 33 samples at t = 0, 10, ..., 320. The
// minimum is given to a few digits only, so compare against it with a matching tolerance.
Problem osborne1()
{
    static const double y[33] = {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818,
                                 0.784, 0.751, 0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558,
                                 0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438,
                                 0.431, 0.424, 0.420, 0.414, 0.411, 0.406};
    Problem p;
    p.name = "Osborne 1";
    p.n = 5;
    p.fun = [](const double* x, double& f, double* g) {
        f = 0;
        for (int k = 0; k < 5; ++k) {
            g[k] = 0;
        }
        for (int i = 0; i < 33; ++i) {
            const double t = 10.0 * i;
            const double e4 = portableExp(-t * x[3]);
            const double e5 = portableExp(-t * x[4]);
            const double r = y[i] - (x[0] + x[1] * e4 + x[2] * e5);
            f += r * r;
            g[0] += -2 * r;
            g[1] += -2 * r * e4;
            g[2] += -2 * r * e5;
            // The rates enter as -t * x[3] and -t * x[4], so their derivatives have the opposite
            // sign to those of the coefficients and carry a factor t.
            g[3] += 2 * r * x[1] * t * e4;
            g[4] += 2 * r * x[2] * t * e5;
        }
    };
    p.x0 = {0.5, 1.5, -1, 0.01, 0.02};
    p.xstar = {0.3754, 1.9358, -1.4647, 0.01287, 0.02212};
    p.fstar = 5.46489e-5;
    return p;
}

// sum log(1 + exp(-b_i a_i'x)) + 1e-3 |x|^2 / 2 over m samples of d features.
Problem logistic(int m, int d)
{
    // Shared ownership keeps the samples alive inside the callable after this function returns;
    // copies of the callable read the same data.
    auto A = std::make_shared<std::vector<double>>(static_cast<std::size_t>(m) * d);
    auto b = std::make_shared<std::vector<double>>(m);
    Rng rng{12345};
    std::vector<double> w(d);
    for (double& v : w) {
        v = rng.uniform();
    }
    // The label is the sign of the sample's product with the hidden weights w, plus noise of at
    // most 0.3, so some labels near the boundary can disagree with w. Each row's features are
    // drawn before its label noise; changing that order changes the data set.
    for (int i = 0; i < m; ++i) {
        double s = 0;
        for (int k = 0; k < d; ++k) {
            const double a = rng.uniform();
            (*A)[static_cast<std::size_t>(i) * d + k] = a;
            s += a * w[k];
        }
        (*b)[i] = s + 0.3 * rng.uniform() > 0 ? 1 : -1;
    }
    Problem p;
    p.name = "Logistic regression, " + std::to_string(m) + " x " + std::to_string(d);
    p.n = d;
    p.fun = [A, b, m, d](const double* x, double& f, double* g) {
        f = 0;
        // The penalty is written first and the samples add to it. The factor 1e-3 in g is the
        // derivative of 0.5e-3 x^2, so the two constants must change together.
        for (int k = 0; k < d; ++k) {
            g[k] = 1e-3 * x[k];
            f += 0.5e-3 * x[k] * x[k];
        }
        for (int i = 0; i < m; ++i) {
            const double* a = A->data() + static_cast<std::size_t>(i) * d;
            double z = 0;
            for (int k = 0; k < d; ++k) {
                z += a[k] * x[k];
            }
            const double u = -(*b)[i] * z;
            // log(1 + e^u) and its derivative, without overflow.
            const double l = u > 0 ? u + std::log1p(std::exp(-u)) : std::log1p(std::exp(u));
            // Both branches only take exp of a number that is not positive. With u = 1000, exp(u)
            // would be infinite, while this form gives a loss of 1000 and a slope of 1. At x = 0,
            // u is 0 and each sample adds log 2.
            const double s = u > 0 ? 1 / (1 + std::exp(-u)) : std::exp(u) / (1 + std::exp(u));
            f += l;
            const double c = -(*b)[i] * s;
            for (int k = 0; k < d; ++k) {
                g[k] += c * a[k];
            }
        }
    };
    p.x0.assign(d, 0.0);
    p.xstar.clear();  // found below by a long run
    // NaN marks the minimum as unknown, which is what settleMinimum tests for.
    p.fstar = std::numeric_limits<double>::quiet_NaN();
    return p;
}

Problem rosenbrock(int n)
{
    Problem p;
    p.name = "Rosenbrock, n = " + std::to_string(n);
    p.n = n;
    p.fun = [n](const double* x, double& f, double* g) {
        f = 0;
        for (int i = 0; i + 1 < n; i += 2) {
            const double t = x[i + 1] - x[i] * x[i];
            const double u = 1 - x[i];
            f += 100 * (t * t) + u * u;
            g[i] = -400 * t * x[i] - 2 * u;
            g[i + 1] = 200 * t;
        }
    };
    for (int i = 0; i < n; i += 2) {
        p.x0.push_back(-1.2);
        p.x0.push_back(1);
    }
    p.xstar.assign(n, 1.0);
    p.fstar = 0;
    return p;
}

// f is rounded to multiples of 2^-20 while the gradient stays that of the smooth quadratic. Close
// to the minimum f is therefore flat though g is not zero: q = 1e-7 scales to about 0.105 and
// rounds to 0.
Problem stepped()
{
    Problem p;
    p.name = "Stepped quadratic";
    p.n = 2;
    p.fun = [](const double* x, double& f, double* g) {
        const double q = x[0] * x[0] + 10 * (x[1] * x[1]);
        f = std::round(q * 1048576) / 1048576;
        g[0] = 2 * x[0];
        g[1] = 20 * x[1];
    };
    p.x0 = {3, -1};
    p.xstar = {0, 0};
    p.fstar = 0;
    p.noise = 0x1p-20 / 3.4641016151377544;  // rounding to 2^-20: its step / sqrt(12)
    return p;
}

// Two valleys, in (x[0], x[1]) and (x[2], x[3]), tied together by c and e. The start gives a = b =
// -10, c = -4 and e = 0, so f = 10000 + 16 + 9000 + 16 + 160 = 19192.
Problem wood()
{
    Problem p;
    p.name = "Wood";
    p.n = 4;
    p.fun = [](const double* x, double& f, double* g) {
        const double a = x[1] - x[0] * x[0], b = x[3] - x[2] * x[2], c = x[1] + x[3] - 2,
                     e = x[1] - x[3];
        f = 100 * a * a + (1 - x[0]) * (1 - x[0]) + 90 * b * b + (1 - x[2]) * (1 - x[2]) +
            10 * c * c + 0.1 * e * e;
        g[0] = -400 * x[0] * a - 2 * (1 - x[0]);
        g[1] = 200 * a + 20 * c + 0.2 * e;
        g[2] = -360 * x[2] * b - 2 * (1 - x[2]);
        g[3] = 180 * b + 20 * c - 0.2 * e;
    };
    p.x0 = {-3, -1, -3, -1};
    p.xstar = {1, 1, 1, 1};
    p.fstar = 0;
    return p;
}

// Three residuals that all vanish at (3, 0.5). At the start they are 1.5, 2.25 and 2.625, so f =
// 14.203125; g[0] is 0 there because x[1] = 1 cancels each of its terms.
Problem beale()
{
    Problem p;
    p.name = "Beale";
    p.n = 2;
    p.fun = [](const double* x, double& f, double* g) {
        const double y2 = x[1] * x[1], y3 = y2 * x[1];
        const double a = 1.5 - x[0] + x[0] * x[1], b = 2.25 - x[0] + x[0] * y2,
                     c = 2.625 - x[0] + x[0] * y3;
        f = a * a + b * b + c * c;
        g[0] = 2 * a * (x[1] - 1) + 2 * b * (y2 - 1) + 2 * c * (y3 - 1);
        g[1] = 2 * a * x[0] + 2 * b * 2 * x[0] * x[1] + 2 * c * 3 * x[0] * y2;
    };
    p.x0 = {1, 1};
    p.xstar = {3, 0.5};
    p.fstar = 0;
    return p;
}

Problem helical()
{
    Problem p;
    p.name = "Helical valley";
    p.n = 3;
    p.fun = [](const double* x, double& f, double* g) {
        const double pi = 3.141592653589793;
        // The angle in turns, from -0.5 to 0.5, with a jump across the negative x[0] axis. The
        // start (-1, 0, 0) lies on that axis: theta = 0.5, so f1 = -50 and f = 2500.
        const double theta = std::atan2(x[1], x[0]) / (2 * pi);
        const double r = std::sqrt(x[0] * x[0] + x[1] * x[1]);
        const double f1 = 10 * (x[2] - 10 * theta), f2 = 10 * (r - 1);
        f = f1 * f1 + f2 * f2 + x[2] * x[2];
        const double den = 2 * pi * r * r;
        g[0] = 2 * f1 * (-100 * (-x[1] / den)) + 2 * f2 * 10 * x[0] / r;
        g[1] = 2 * f1 * (-100 * (x[0] / den)) + 2 * f2 * 10 * x[1] / r;
        g[2] = 20 * f1 + 2 * x[2];
    };
    p.x0 = {-1, 0, 0};
    p.xstar = {1, 0, 0};
    p.fstar = 0;
    return p;
}

// Independent blocks of four variables, so n must be a multiple of 4. r3 and r4 are already
// squares, which makes their terms quartic and the Hessian singular at the minimum. Each block
// starts at 49 + 5 + 1 + 160 = 215.
Problem powell(int n)
{
    Problem p;
    p.name = "Powell singular, n = " + std::to_string(n);
    p.n = n;
    p.fun = [n](const double* x, double& f, double* g) {
        f = 0;
        for (int i = 0; i + 3 < n; i += 4) {
            const double a = x[i], b = x[i + 1], c = x[i + 2], d = x[i + 3];
            const double r1 = a + 10 * b, r2 = std::sqrt(5.0) * (c - d),
                         r3 = (b - 2 * c) * (b - 2 * c), r4 = std::sqrt(10.0) * (a - d) * (a - d);
            f += r1 * r1 + r2 * r2 + r3 * r3 + r4 * r4;
            g[i] = 2 * r1 + 40 * (a - d) * (a - d) * (a - d);
            g[i + 1] = 20 * r1 + 4 * (b - 2 * c) * (b - 2 * c) * (b - 2 * c);
            g[i + 2] = 10 * (c - d) - 8 * (b - 2 * c) * (b - 2 * c) * (b - 2 * c);
            g[i + 3] = -10 * (c - d) - 40 * (a - d) * (a - d) * (a - d);
        }
    };
    for (int i = 0; i < n; i += 4) {
        p.x0.insert(p.x0.end(), {3, -1, 0, 1});
    }
    p.xstar.assign(n, 0.0);
    p.fstar = 0;
    return p;
}

// The curvature falls to zero at the minimum along with the gradient, and the distance to go
// differs by coordinate, from 1 to n. For n = 3 the start value is 1 + 16 + 81 = 98.
Problem quartic(int n)
{
    Problem p;
    p.name = "Quartic, n = " + std::to_string(n);
    p.n = n;
    p.fun = [n](const double* x, double& f, double* g) {
        f = 0;
        for (int i = 0; i < n; ++i) {
            const double r = x[i] - (i + 1);
            f += r * r * r * r;
            g[i] = 4 * r * r * r;
        }
    };
    p.x0.assign(n, 0.0);
    for (int i = 0; i < n; ++i) p.xstar.push_back(i + 1);
    p.fstar = 0;
    return p;
}

Problem logcosh(int n)
{
    Problem p;
    p.name = "Log-cosh, n = " + std::to_string(n);
    p.n = n;
    p.fun = [n](const double* x, double& f, double* g) {
        f = 0;
        for (int i = 0; i < n; ++i) {
            const double r = x[i] - (i + 1.0) / n;
            const double a = std::fabs(r);
            // log(cosh(r)) rewritten so that a large r cannot overflow cosh; at r = 0 it is log 2
            // - log 2 = 0. At the start r is between 9 and 10, where the slope is almost exactly 1
            // and the curvature almost none.
            f += a + std::log1p(std::exp(-2 * a)) - std::log(2.0);
            g[i] = std::tanh(r);
        }
    };
    p.x0.assign(n, 10.0);
    for (int i = 0; i < n; ++i) p.xstar.push_back((i + 1.0) / n);
    p.fstar = 0;
    return p;
}

namespace {

// f = |x|^2 with the gradient -scale * 2x.
Problem turned(const char* name, double scale)
{
    Problem p;
    p.name = name;
    p.n = 3;
    p.fun = [scale](const double* x, double& f, double* g) {
        f = 0;
        for (int k = 0; k < 3; ++k) {
            f += x[k] * x[k];
            g[k] = -scale * 2 * x[k];
        }
    };
    p.x0 = {1, -2, 3};
    p.xstar = {0, 0, 0};
    p.fstar = 0;
    return p;
}

}  // namespace

Problem tinyWrongSign()
{
    return turned("Wrong-sign gradient, 1e-6 in scale", 1e-6);
}

Problem wrongSign()
{
    return turned("Wrong-sign gradient", 1);
}

// e^a by the same reduction as portableExp, but with the series summed term by term up to r^20 /
// 20!. The rounding can differ, so swapping one for the other may change a problem's bits.
double plainExp(double a)
{
    // Written as a negated comparison so that NaN enters too and is returned as it is; the rest,
    // from 709.7 up, becomes infinity.
    if (!(a < 709.7)) {
        return a != a ? a : HUGE_VAL;
    }
    if (a < -745.2) {
        return 0;
    }
    // a = k ln 2 + r, |r| <= ln 2 / 2, ln 2 in two parts so that k ln2hi
    // is exact.
    const double ln2hi = 6.93147180369123816490e-01;
    const double ln2lo = 1.90821492927058770002e-10;
    const double k = std::floor(a / 0.6931471805599453 + 0.5);
    const double r = (a - k * ln2hi) - k * ln2lo;
    double sum = 1;
    double term = 1;
    for (int i = 1; i <= 20; ++i) {
        term = term * r / i;
        sum = sum + term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

// Least squares fit of x[0] * exp(x[1] / (t + x[2])) to 16 samples at t = 50, 55, ..., 125. The
// parameters differ by about six orders of magnitude at the solution, which makes the problem
// badly scaled.
Problem meyer()
{
    Problem p;
    p.name = "Meyer";
    p.n = 3;
    p.fun = [](const double* x, double& f, double* g) {
        static const double y[16] = {34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744,
                                     8261,  7030,  6005,  5147,  4427,  3820,  3307,  2872};
        f = 0;
        g[0] = g[1] = g[2] = 0;
        for (int i = 0; i < 16; ++i) {
            const double t = 45 + 5 * (i + 1);
            const double d = t + x[2];
            const double e = plainExp(x[1] / d);
            const double r = x[0] * e - y[i];
            f += r * r;
            const double two = 2 * r;
            g[0] += two * e;
            // The model's derivative by x[1]; multiplied by -x[1] / d it is also the derivative by
            // x[2], hence the subtraction below.
            const double de = x[0] * e / d;
            g[1] += two * de;
            g[2] -= two * de * x[1] / d;
        }
    };
    p.x0 = {0.02, 4000, 250};
    p.xstar = {0.0056096364710, 6181.3463463, 345.22363462};
    p.fstar = 87.945855171;
    return p;
}

// Independent copies of Beale's function. scale places the start on the line from the minimum (3,
// 0.5), at 0, to the usual start (1, 1), at 1; a scale of 0.5 gives (2, 0.75).
Problem bealeSum(int pairs, double scale)
{
    Problem p;
    p.name = "Beale sum, " + std::to_string(pairs) + " pairs";
    p.n = 2 * pairs;
    p.fun = [pairs](const double* x, double& f, double* g) {
        f = 0;
        for (int k = 0; k < pairs; ++k) {
            const double a = x[2 * k];
            const double b = x[2 * k + 1];
            const double b2 = b * b;
            const double b3 = b2 * b;
            const double r1 = 1.5 - a + a * b;
            const double r2 = 2.25 - a + a * b2;
            const double r3 = 2.625 - a + a * b3;
            f += r1 * r1 + r2 * r2 + r3 * r3;
            g[2 * k] = 2 * (r1 * (b - 1) + r2 * (b2 - 1) + r3 * (b3 - 1));
            g[2 * k + 1] = 2 * (r1 * a + r2 * (2 * a * b) + r3 * (3 * a * b2));
        }
    };
    for (int k = 0; k < pairs; ++k) {
        p.x0.push_back(3 + scale * (1 - 3));
        p.x0.push_back(0.5 + scale * (1 - 0.5));
        p.xstar.push_back(3);
        p.xstar.push_back(0.5);
    }
    p.fstar = 0;
    return p;
}

// Rosenbrock with an error added to f and none to the gradient. The error is computed from the
// bits of x, so repeating a point repeats its value exactly, while a change in the last bit of one
// coordinate gives an unrelated error.
Problem noisyRosenbrock(int n, double sigma)
{
    Problem p = rosenbrock(n);
    p.name = "Rosenbrock with noise, n = " + std::to_string(n);
    // Taken before p.fun is replaced, because the replacement calls it.
    const Fun smooth = p.fun;
    p.fun = [n, sigma, smooth](const double* x, double& f, double* g) {
        smooth(x, f, g);
        std::uint64_t h = 0x243F6A8885A308D3ULL;
        for (int i = 0; i < n; ++i) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &x[i], sizeof bits);
            h = (h ^ bits) * 0x100000001B3ULL;
        }
        Rng rng{h};
        rng.uniform();
        // A uniform draw on [-1, 1) has standard deviation 1/sqrt(3); the factor sqrt(3) makes it
        // sigma. The error never exceeds about 1.732 sigma in size.
        f += sigma * 1.7320508075688772 * rng.uniform();
    };
    p.noise = sigma;
    return p;
}

// Finds the minimum of a problem whose fstar is NaN by a run from its own x0 with all tolerances
// zero. A second call does nothing, since fstar is then set.
void settleMinimum(Problem& p)
{
    if (!std::isnan(p.fstar)) {
        return;
    }
    double best = HUGE_VAL;
    std::vector<double> x = p.x0, g(p.n);
    quasidir::MinimizeOptions o;
    o.optimalityTolerance = o.functionTolerance = o.stepTolerance = 0;
    o.memory = 20;
    quasidir::MinimizeSummary s;
    quasidir::minimize(
        [&p, &best](const double* at, double& f, double* gat) {
            p.fun(at, f, gat);
            // Keeps the lowest value over all evaluations, trial points included. A NaN value
            // fails the comparison and is ignored.
            best = f < best ? f : best;
            return true;
        },
        p.n, x.data(), g.data(), o, s);
    p.fstar = best;
    p.xstar = x;
    // Moves the start to one unit from the minimum found in each coordinate. This has to follow
    // the run, which starts from the old x0.
    for (int k = 0; k < p.n; ++k) {
        p.x0[k] = p.xstar[k] + 1;
    }
}

}  // namespace quasidir::support
