/*
 * Builds reproducible problems and runs any routine of the shared signature on them. The scratch
 * belongs to the caller and keeps the intermediate arrays beside the result, so they can be
 * inspected after a call.
 */
#include "problems.h"

#include <cstddef>

#include "fp_rules.h"
#include "test_support.h"

namespace quasidir::support {

// The draw order is part of the data: v, S, one noise value per element of Y, then gamma.
// Reordering the draws changes the problem a seed gives.
Problem optimiserPairs(int n, int m, std::uint64_t seed)
{
    TestRng rng(seed);
    Problem p;
    p.n = n;
    p.m = m;
    p.v = rng.vector(static_cast<std::size_t>(n));
    p.S = rng.vector(static_cast<std::size_t>(n) * static_cast<std::size_t>(m));
    p.Y = p.S;
    for (double& y : p.Y) {
        const double noise = rng.uniform();
        y = y * 2.0 + noise * 0.5;
    }
    p.gamma = 0.5 + rng.uniform() * 0.25;
    return p;
}

std::string nameOf(Shape shape)
{
    return "n" + std::to_string(shape.n) + "_m" + std::to_string(shape.m);
}

// Sizes are multiplied as size_t, not int. Q and R have one column more than there are pairs: n =
// 3, m = 2 gives 9 elements each.
Scratch::Scratch(int n, int m, double fill)
{
    const std::size_t rows = static_cast<std::size_t>(n);
    const std::size_t pairs = static_cast<std::size_t>(m);
    rho.assign(pairs, fill);
    alpha.assign(pairs, fill);
    beta.assign(pairs, fill);
    Q.assign(rows * (pairs + 1), fill);
    R.assign(rows * (pairs + 1), fill);
    out.assign(rows, fill);
}

void runInto(Routine routine, int n, int m, const double* v, const double* S, const double* Y,
             double gamma, Scratch& s)
{
    routine(n, m, v, S, Y, gamma, s.rho.data(), s.alpha.data(), s.beta.data(), s.Q.data(),
            s.R.data(), s.out.data());
}

void runInto(Routine routine, const Problem& p, Scratch& scratch)
{
    runInto(routine, p.n, p.m, p.v.data(), p.S.data(), p.Y.data(), p.gamma, scratch);
}

Scratch run(Routine routine, const Problem& p, double fill)
{
    Scratch scratch(p.n, p.m, fill);
    runInto(routine, p, scratch);
    return scratch;
}

}  // namespace quasidir::support
