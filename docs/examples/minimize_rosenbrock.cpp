// Minimises Rosenbrock's function from (-1.2, 1) with quasidir::minimize,
// shows the run's progress on stderr, and prints its full report and then
// how it ended, f and x to 17 digits. The same f written in Octave with
// products (t .* t, not t .^ 2, which calls pow) gives the same bits
// through lbfgs_minimize, when this file is built without FMA contraction
// (-ffp-contract=off): the run's own arithmetic is the core's and never
// fused, but f's is this file's.
#include <quasidir/minimize.h>
#include <quasidir/progress.h>

#include <cstdio>

int main()
{
    // f = 100 (x2 - x1^2)^2 + (1 - x1)^2 and its gradient. Any callable
    // with these arguments will do, or a class derived from
    // quasidir::Objective; returning bool, false would end the run.
    auto rosenbrock = [](const double* x, double& f, double* g) {
        const double t = x[1] - x[0] * x[0];
        const double u = 1 - x[0];
        f = 100 * (t * t) + u * u;
        g[0] = -400 * t * x[0] - 2 * u;
        g[1] = 200 * t;
    };
    double x[2] = {-1.2, 1};
    double g[2];
    quasidir::MinimizeOptions options;  // every default, as lbfgs_minimize's
    options.memory = 5;
    quasidir::MinimizeSummary summary;
    // One line on stderr, rewritten in place at most 4 times a second.
    quasidir::ProgressObserver progress(stderr);
    quasidir::minimize(rosenbrock, 2, x, g, options, summary, &progress);
    std::printf("%s", summary.fullReport().c_str());
    std::printf("exit flag %d, %.0f iterations, %.0f calls\n", summary.exitFlag, summary.iterations,
                summary.funcCount);
    std::printf("f = %.17g\nx = %.17g %.17g\n", summary.f, x[0], x[1]);
    return summary.exitFlag > 0 ? 0 : 1;
}
