// quasidir::minimize against its floor: per iteration, the calls of f and
// g that the iteration made plus one steady-state product, on extended
// Rosenbrock; and the minor page faults of each iteration after the first
// m, which must be 0 (with m = 10 the run takes its memory at its start).
// Usage: quasidir_minimize_bench <table.md>
#include <quasidir/minimize.h>
#include <quasidir/two_loop.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "test_functions.h"

namespace {

using Clock = std::chrono::steady_clock;

// The count is cumulative for the whole process, so a single reading says little; callers subtract
// two readings to get the faults in between.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Extended Rosenbrock, from the test library.
class Rosenbrock : public quasidir::Objective {
public:
    // Keeps only the function of the library's problem; main sets up the starting point itself.
    explicit Rosenbrock(int n) : fun_(quasidir::support::rosenbrock(n).fun) {}
    bool evaluate(const double* x, double& f, double* g) override
    {
        fun_(x, f, g);
        return true;
    }

private:
    quasidir::support::Fun fun_;
};

// Counts the faults from iteration `from` on.
class Faults : public quasidir::Observer {
public:
    explicit Faults(int from) : from_(from) {}
    // Takes one reading when iteration from_ is reported and one at the end of the run, so the
    // difference covers the iterations after from_. With from_ = 11 and a run that ends at
    // iteration 60, that is 49 iterations. The run has to get past from_ for the figures to mean
    // anything.
    bool observe(quasidir::RunState state, const quasidir::Progress& p) override
    {
        if (state == quasidir::RunState::kIter && p.iteration == from_) {
            start = minorFaults();
        }
        if (state == quasidir::RunState::kDone) {
            end = minorFaults();
            iterations = p.iteration - from_;
        }
        return false;
    }
    // Overwritten by each run that the same observer watches, so after several rounds they
    // describe the last one.
    long start = 0, end = 0;
    double iterations = 0;

private:
    int from_;
};

// Returns the shortest wall time of the rounds in seconds, since interruptions by other work can
// only lengthen a round. With no rounds it returns the initial 1e300.
template <typename F>
double fastest(int rounds, F f)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quasidir_minimize_bench <table.md>\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "## The core's minimiser against its floor\n\n");
    std::fprintf(out,
                 "Extended Rosenbrock, m = 10, 60 iterations; the floor of an iteration is its "
                 "calls of f and g plus one product with 10 pairs. Faults: minor page faults per "
                 "iteration after the first m.\n\n");
    std::fprintf(out, "| n | us per iteration | floor, us | ratio | faults per iteration |\n");
    std::fprintf(out, "|---:|---:|---:|---:|---:|\n");
    const int m = 10;
    for (int n : {1000, 10000, 100000, 1000000}) {
        // Fewer rounds at the largest n, where each one takes longest.
        const int rounds = n >= 1000000 ? 3 : 7;
        quasidir::MinimizeOptions options;
        options.maxIterations = 60;
        options.memory = m;
        Rosenbrock f(n);
        std::vector<double> x(n), g(n), x0(n);
        // Fills x0 in pairs, so n must be even, as all the sizes listed are.
        for (int i = 0; i < n; i += 2) {
            x0[i] = -1.2;
            x0[i + 1] = 1;
        }
        quasidir::MinimizeSummary summary;
        // With m = 10 the first reading falls at iteration 11, once the first m iterations are
        // over.
        Faults faults(m + 1);
        const double run = fastest(rounds, [&] {
            // minimize leaves its end point in x, so each round has to restore the start; the copy
            // is part of the measured time.
            x = x0;
            quasidir::minimize(f, n, x.data(), g.data(), options, summary, &faults);
        });
        // The floor's parts, on the same data.
        double fx = 0;
        // Ten calls per timing, divided out afterwards, spread the cost of reading the clock. They
        // run at the end point that the last round left in x.
        const double call = fastest(rounds,
                                    [&] {
                                        for (int k = 0; k < 10; ++k) {
                                            f.evaluate(x.data(), fx, g.data());
                                        }
                                    }) /
                            10;
        // Synthetic pairs: j = 1 gives S = 0.001 and Y = 0.0021. No product S[j] * Y[j] is
        // negative, which keeps the curvature of each pair positive. The cast makes the size
        // computation run in size_t rather than int.
        std::vector<double> S(static_cast<std::size_t>(n) * m), Y(S.size());
        for (std::size_t j = 0; j < S.size(); ++j) {
            S[j] = 1e-3 * static_cast<double>(j % 97);
            Y[j] = 2 * S[j] + 1e-4;
        }
        std::vector<double> rho(m), alpha(m), beta(m), Q(static_cast<std::size_t>(n) * (m + 1)),
            R(Q.size()), r(n);
        const double product =
            fastest(rounds,
                    [&] {
                        for (int k = 0; k < 10; ++k) {
                            quasidir::twoLoopProduct(n, m, g.data(), S.data(), Y.data(), 1.0,
                                                     rho.data(), alpha.data(), beta.data(),
                                                     Q.data(), R.data(), r.data());
                        }
                    }) /
            10;
        const double perIteration = run / summary.iterations;
        // Line searches may call f more than once per iteration, so the cost of a call is scaled
        // by the average: 75 calls in 60 iterations would count 1.25 calls each, plus one product.
        const double floor = summary.funcCount / summary.iterations * call + product;
        std::fprintf(out, "| %d | %.1f | %.1f | %.2f | %.2f |\n", n, 1e6 * perIteration,
                     1e6 * floor, perIteration / floor,
                     static_cast<double>(faults.end - faults.start) / faults.iterations);
        // Each finished row reaches the file before the next, larger n starts.
        std::fflush(out);
    }
    std::fclose(out);
    return 0;
}
