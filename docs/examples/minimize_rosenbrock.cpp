// Minimises Rosenbrock's function from (-1.2, 1) with quasidir::minimize
// and prints how the run ended, f and x to 17 digits. The same f written
// in Octave with products (t .* t, not t .^ 2, which calls pow) gives the
// same bits through lbfgs_minimize, when this file is built without FMA
// contraction (-ffp-contract=off): the run's own arithmetic is the core's
// and never fused, but f's is this file's.
#include <quasidir/minimize.h>

#include <cstdio>

namespace {

// f = 100 (x2 - x1^2)^2 + (1 - x1)^2 and its gradient.
class Rosenbrock : public quasidir::Objective {
public:
    bool evaluate(const double* x, double& f, double* g) override
    {
        const double t = x[1] - x[0] * x[0];
        const double u = 1 - x[0];
        f = 100 * (t * t) + u * u;
        g[0] = -400 * t * x[0] - 2 * u;
        g[1] = 200 * t;
        return true;  // false would end the run
    }
};

// Prints a line per iteration.
class Progress : public quasidir::Observer {
public:
    bool observe(quasidir::RunState state, const quasidir::Progress& p) override
    {
        if (state == quasidir::RunState::kIter) {
            std::printf("%4.0f %5.0f %24.17g\n", p.iteration, p.funcCount, p.f);
        }
        return false;  // true would stop the run
    }
};

}  // namespace

int main()
{
    Rosenbrock f;
    Progress progress;
    double x[2] = {-1.2, 1};
    double g[2];
    quasidir::MinimizeOptions options;  // every default, as lbfgs_minimize's
    options.memory = 5;
    quasidir::MinimizeSummary summary;
    quasidir::minimize(f, 2, x, g, options, summary, &progress);
    std::printf("exit flag %d, %.0f iterations, %.0f calls: %s\n", summary.exitFlag,
                summary.iterations, summary.funcCount, summary.message.c_str());
    std::printf("f = %.17g\nx = %.17g %.17g\n", summary.f, x[0], x[1]);
    return summary.exitFlag > 0 ? 0 : 1;
}
