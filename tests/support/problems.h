// The inputs of one product, the scratch it needs, and the one generator of
// optimiser-like pairs that every suite, the fuzzer and the benchmark use.
#ifndef QUASIDIR_TESTING_PROBLEMS_H
#define QUASIDIR_TESTING_PROBLEMS_H

#include <cstdint>
#include <string>
#include <vector>

namespace quasidir::support {

struct Problem {
    int n = 0;
    int m = 0;
    std::vector<double> v, S, Y;
    double gamma = 1.0;
};

// Pairs that look like an optimiser's: y_i = 2 s_i + noise, so the
// curvature is mostly positive but not always. Every value comes from
// TestRng, so the same seed gives the same bits everywhere.
Problem optimiserPairs(int n, int m, std::uint64_t seed);

// A size of problem for parameterised tests, named n<n>_m<m>.
struct Shape {
    int n;
    int m;
};
std::string nameOf(Shape shape);

// Every array a call writes, sized for n rows and m pairs: rho, alpha and
// beta of m, Q and R of n*(m+1), out of n; each filled with fill.
struct Scratch {
    std::vector<double> rho, alpha, beta, Q, R, out;
    Scratch(int n, int m, double fill = 0.0);
};

// twoLoopProduct, or the literal recursion: the same arguments.
using Routine = void (*)(int, int, const double*, const double*, const double*, double, double*,
                         double*, double*, double*, double*, double*);

void runInto(Routine routine, int n, int m, const double* v, const double* S, const double* Y,
             double gamma, Scratch& scratch);
void runInto(Routine routine, const Problem& p, Scratch& scratch);
// A call on fresh scratch, every element of which starts as fill.
Scratch run(Routine routine, const Problem& p, double fill = 0.0);

}  // namespace quasidir::support

#endif
