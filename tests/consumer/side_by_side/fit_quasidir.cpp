// Fits y = a exp(-k t) + c to made-up data by least squares, with
// quasidir::minimize; the objective is a lambda that captures the data.
#include <quasidir/minimize.h>

#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    // 40 points of a = 5, k = 0.7, c = 1, with a small wobble for noise.
    std::vector<double> t, y;
    for (int i = 0; i < 40; ++i) {
        t.push_back(0.25 * i);
        y.push_back(5 * std::exp(-0.7 * t[i]) + 1 + 0.01 * std::sin(3.0 * i));
    }
    auto sumOfSquares = [&](const double* p, double& f, double* g) {
        f = 0;
        g[0] = g[1] = g[2] = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const double e = std::exp(-p[1] * t[i]);
            const double r = p[0] * e + p[2] - y[i];
            f += r * r;
            g[0] += 2 * r * e;
            g[1] -= 2 * r * p[0] * t[i] * e;
            g[2] += 2 * r;
        }
    };
    double p[3] = {1, 1, 0};
    double g[3];
    quasidir::MinimizeOptions options;  // m = 10 pairs and every tolerance 1e-12
    quasidir::MinimizeSummary summary;
    quasidir::minimize(sumOfSquares, 3, p, g, options, summary);
    std::printf("%s\n", summary.briefReport().c_str());
    std::printf("result: f = %.17g, a = %.9f, k = %.9f, c = %.9f\n", summary.f, p[0], p[1], p[2]);
    return summary.exitFlag > 0 ? 0 : 1;
}
