// Minimises the extended Rosenbrock function, n variables (default 10^6)
// from (-1.2, 1, -1.2, 1, ...), with quasidir::minimize.
// Usage: rosenbrock_quasidir [n]
#include <quasidir/minimize.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Minimises a sum over separate pairs of variables, so n must be even. The lambda holds its own
// copy of n and writes f and g on every call, with no null check on g. main() supplies x and g,
// each of n doubles, and reads the outcome from the summary.
int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    auto rosenbrock = [n](const double* x, double& f, double* g) {
        // f refers to the caller's variable and the loop adds to it, so without this reset an
        // earlier value would leak into the sum.
        f = 0;
        for (int i = 0; i < n; i += 2) {
            const double t = x[i + 1] - x[i] * x[i];
            const double u = 1 - x[i];
            f += 100 * (t * t) + u * u;
            g[i] = -400 * t * x[i] - 2 * u;
            g[i + 1] = 200 * t;
        }
    };
    std::vector<double> x(n), g(n);
    for (int i = 0; i < n; i += 2) {
        x[i] = -1.2;
        x[i + 1] = 1;
    }
    quasidir::MinimizeOptions options;  // m = 10 pairs and every tolerance 1e-12
    quasidir::MinimizeSummary summary;
    quasidir::minimize(rosenbrock, n, x.data(), g.data(), options, summary);
    std::printf("%s\n", summary.briefReport().c_str());
    std::printf("result: f = %.17g, x[0] = %.9f\n", summary.f, x[0]);
    return summary.exitFlag > 0 ? 0 : 1;
}
