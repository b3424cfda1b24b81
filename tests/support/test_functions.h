// Test functions whose f is a sum of terms that cancel at the minimum,
// classics with known minima, and gradients that do not fit f: what the
// minimiser's endings are measured on (bench/bench_endings.cpp) and tested
// against (tests/test_minimize.cpp). The arithmetic is plain C++; the
// transcendental functions are the C library's, except where a test holds
// a run's counts: there the tests' own portableExp.
#ifndef QUASIDIR_TESTING_TEST_FUNCTIONS_H
#define QUASIDIR_TESTING_TEST_FUNCTIONS_H

#include <functional>
#include <string>
#include <vector>

namespace quasidir::support {

// e^x in double, within a few units in the last place, from +, -, *, /,
// floor and ldexp alone: the same bits on every machine, where the C
// library's exp has variants that the CPU picks (glibc's for FMA differs).
double portableExp(double x);

// f and g at x.
using Fun = std::function<void(const double* x, double& f, double* g)>;

// A problem: x0, and x* and f* where they are known (a logistic
// regression's are not: empty and NaN).
struct Problem {
    std::string name;
    int n = 0;
    Fun fun;
    std::vector<double> x0;
    std::vector<double> xstar;
    double fstar = 0;
    // f's noise by construction (its standard deviation); 0 where f has
    // only its rounding.
    double noise = 0;
};

// ARWHEAD: sum over i < n of (-4 x_i + 3) + (x_i^2 + x_n^2)^2, from ones;
// f* = 0 at (1, ..., 1, 0), where the terms are O(1) and cancel.
Problem arwhead(int n);
// Osborne 1: 33 residuals y_i - model(t_i), from its standard start; its
// exponentials are portableExp's.
Problem osborne1();
// sum log(1 + exp(-b_i a_i'x)) + 1e-3 |x|^2 / 2 over m samples of d
// features, drawn from a fixed generator; from 0.
Problem logistic(int m, int d);
Problem rosenbrock(int n);
Problem wood();
// Beale's function of two variables from (1, 1); f* = 0 at (3, 0.5).
Problem beale();
Problem helical();
Problem powell(int n);
Problem quartic(int n);
Problem logcosh(int n);
// f = x1^2 + 10 x2^2 rounded to multiples of 2^-20, with the smooth gradient.
Problem stepped();
// f = |x|^2 with the gradient's sign turned, and the same 1e6 times smaller.
Problem wrongSign();
Problem tinyWrongSign();
// Meyer's exponential fit, 16 residuals x1 exp(x2 / (t + x3)) - y, with
// parameters of sizes 0.01 to 1e4, from (0.02, 4000, 250); f* = 87.9458.
// exp is plainExp, so f has the same bits on every machine.
Problem meyer();
// A sum of `pairs` Beale functions, from scale times the standard start's
// distance to x* = (3, 0.5); their valley runs off to x1 -> inf, x2 -> 1.
Problem bealeSum(int pairs, double scale);
// Rosenbrock's f + sigma u(x), u a deterministic hash of x's bits,
// uniform on [-sqrt(3), sqrt(3)] (deviation 1), and Rosenbrock's g: an f
// with noise sigma.
Problem noisyRosenbrock(int n, double sigma);

// For a problem whose f* is not known (NaN): f* and x* from a long run at
// the tolerances 0 (Memory 20), and x0 moved to 1 + x* in every element,
// so that starts scaled about x* stay apart from it. Others as they are.
void settleMinimum(Problem& p);

// exp(a) from +, -, *, / and ldexp alone (a Taylor series after the
// reduction by ln 2), the same bits wherever IEEE arithmetic is.
double plainExp(double a);

}  // namespace quasidir::support

#endif
