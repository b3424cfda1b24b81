// How quasidir::minimize's runs end, on problems whose f is a sum of terms
// that cancel at the minimum (ARWHEAD, Osborne 1, a logistic regression)
// and on the test set's classics, from starts at 1x, 10x and 100x the
// distance to x*: false claims (a positive flag with f - f* > 1e-3
// max(1, |f*|)), false alarms (a negative flag with f - f* <= 1e-8
// max(1, |f*|)), the calls spent after the best f at TolFun = TolX = 0,
// and the calls at TolFun = TolX = 1e-6 against the defaults; and the
// measures of how runs end: positive flags at non-stationary points
// (first-order optimality > 1e-4 max(1, |f|) and max |g| > 1e-8 max(1, |f|)),
// negative flags within 1e-8 max(1, |f*|) of f*, the median of the calls
// after the best f and the share of runs above 40, at the defaults and at
// TolFun = TolX = 0, and Rosenbrock without a gradient (forward and central
// differences, at the default budget of 200 calls of f).
// Usage: quasidir_endings_bench <table.md> [runs.txt]
#include <quasidir/minimize.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_functions.h"

namespace {

using quasidir::support::Problem;
using namespace quasidir::support;

struct Counting : quasidir::Objective {
    const Problem* p;
    int calls = 0;
    double best = HUGE_VAL;
    int bestCall = 0;
    bool evaluate(const double* x, double& f, double* g) override
    {
        p->fun(x, f, g);
        ++calls;
        if (f < best) {
            best = f;
            bestCall = calls;
        }
        return true;
    }
};

struct Result {
    int flag;
    double gap;
    int calls;
    int afterBest;
    bool nonStationary;  // first-order optimality and max |g| both large
};

Result run(const Problem& p, const std::vector<double>& x0, double tol, bool defaults)
{
    Counting c;
    c.p = &p;
    std::vector<double> x = x0, g(p.n);
    quasidir::MinimizeOptions o;
    if (!defaults) {
        o.optimalityTolerance = o.functionTolerance = o.stepTolerance = tol;
    }
    quasidir::MinimizeSummary s;
    quasidir::minimize(c, p.n, x.data(), g.data(), o, s);
    double bigg = 0;
    for (double v : g) {
        bigg = std::fmax(bigg, std::fabs(v));
    }
    const double level = std::fmax(1, std::fabs(s.f));
    const bool nonStationary = s.firstOrderOptimality > 1e-4 * level && bigg > 1e-8 * level;
    return {s.exitFlag, s.f - p.fstar, static_cast<int>(s.funcCount), c.calls - c.bestCall,
            nonStationary};
}

double median(std::vector<int> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

// Rosenbrock from (-1.2, 1) for a run that makes g by differences: f
// alone, every call counted.
struct Differenced : quasidir::Objective {
    int calls = 0;
    bool evaluate(const double* x, double& f, double*) override
    {
        const double t = x[1] - x[0] * x[0];
        const double u = 1 - x[0];
        f = 100 * (t * t) + u * u;
        ++calls;
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quasidir_endings_bench <table.md> [runs.txt]\n");
        return 2;
    }
    std::vector<Problem> problems = {
        arwhead(1000),   osborne1(),  logistic(5000, 100), rosenbrock(2),
        rosenbrock(100), stepped(),   wrongSign(),         wood(),
        helical(),       powell(100), quartic(1000),       logcosh(1000),
        tinyWrongSign(), meyer(),     bealeSum(50, 1),     noisyRosenbrock(2, 1e-5)};
    // f* of the regression, and its starts about it.
    for (Problem& p : problems) {
        settleMinimum(p);
    }
    std::FILE* out = std::fopen(argv[1], "w");
    std::FILE* log = argc > 2 ? std::fopen(argv[2], "w") : nullptr;
    int claims = 0, alarms = 0, wasteful = 0, runsAtZero = 0, slower = 0, metEarlier = 0;
    int totalRuns = 0;
    int positiveAway = 0, noisyAtMinimum = 0, negativeAtMinimum = 0;
    std::vector<int> afterDefaults, afterZero;
    std::string flags;  // each problem's flags at the defaults, from 1x, 10x, 100x
    const char* settings[] = {"defaults", "1e-6", "1e-8", "1e-10", "0"};
    const double tols[] = {0, 1e-6, 1e-8, 1e-10, 0};
    for (const Problem& p : problems) {
        for (double scale : {1.0, 10.0, 100.0}) {
            std::vector<double> x0(p.n);
            for (int k = 0; k < p.n; ++k) {
                x0[k] = p.xstar[k] + scale * (p.x0[k] - p.xstar[k]);
            }
            Result byDefault{};
            for (int c = 0; c < 5; ++c) {
                const Result r = run(p, x0, tols[c], c == 0);
                const double level = std::fmax(1, std::fabs(p.fstar));
                const bool claim = r.flag > 0 && r.gap > 1e-3 * level;
                const bool alarm = r.flag < 0 && r.gap <= 1e-8 * level;
                claims += claim;
                if (c == 0 || c == 4) {
                    positiveAway += r.flag > 0 && r.nonStationary;
                    // Where f has noise by construction, g need not vanish
                    // at the lowest f that the noise lets a run see.
                    noisyAtMinimum +=
                        r.flag > 0 && r.nonStationary && p.noise > 0 && r.gap <= 1e-8 * level;
                    negativeAtMinimum += r.flag < 0 && r.gap <= 1e-8 * level;
                    (c == 0 ? afterDefaults : afterZero).push_back(r.afterBest);
                }
                alarms += alarm && (c == 0 || c == 4);
                ++totalRuns;
                if (c == 0) {
                    byDefault = r;
                    flags += (scale == 1.0 ? "| " + p.name + " | " : std::string(", ")) +
                             std::to_string(r.flag) + (scale == 100.0 ? " |\n" : "");
                }
                if (c == 4) {
                    ++runsAtZero;
                    wasteful += r.afterBest > 40;
                }
                if (c == 1 && r.calls > byDefault.calls) {
                    ++slower;
                }
                if (c == 1 && r.calls < byDefault.calls) {
                    ++metEarlier;
                }
                if (log != nullptr) {
                    std::fprintf(log,
                                 "%s | from %gx | %s | flag %d, %d calls, %d after the best | f - "
                                 "f* %.3g%s%s%s\n",
                                 p.name.c_str(), scale, settings[c], r.flag, r.calls, r.afterBest,
                                 r.gap, claim ? " | FALSE CLAIM" : "",
                                 alarm ? " | FALSE ALARM" : "",
                                 r.flag > 0 && r.nonStationary ? " | NOT STATIONARY" : "");
                }
            }
        }
    }
    const auto above40 = [](const std::vector<int>& v) {
        return static_cast<int>(std::count_if(v.begin(), v.end(), [](int a) { return a > 40; }));
    };
    std::fprintf(out, "## How the core's runs end\n\n");
    std::fprintf(out, "| target measure | measured | target |\n|---|---:|---|\n");
    std::fprintf(out,
                 "| positive flags at non-stationary points, defaults and 0 | %d of %zu; %d of "
                 "them at f* of an f with noise by construction | 0 |\n",
                 positiveAway, afterDefaults.size() + afterZero.size(), noisyAtMinimum);
    std::fprintf(out, "| negative flags within 1e-8 of f*, defaults and 0 | %d | 0 |\n",
                 negativeAtMinimum);
    std::fprintf(out,
                 "| calls after the best f at the defaults: median, runs above 40 | %g, %d of %zu "
                 "| at most 5%% above 40 |\n",
                 median(afterDefaults), above40(afterDefaults), afterDefaults.size());
    std::fprintf(out,
                 "| calls after the best f at TolFun = TolX = 0: median, runs above 40 | %g, %d "
                 "of %zu | median at most 10, at most 10%% above 40 |\n",
                 median(afterZero), above40(afterZero), afterZero.size());
    for (int kind = 1; kind <= 2; ++kind) {
        Differenced d;
        std::vector<double> x = {-1.2, 1}, g(2);
        quasidir::MinimizeOptions o;
        o.gradientDifferences = kind;
        quasidir::MinimizeSummary s;
        quasidir::minimize(d, 2, x.data(), g.data(), o, s);
        const double err = std::fmax(std::fabs(x[0] - 1), std::fabs(x[1] - 1));
        std::fprintf(out,
                     "| Rosenbrock without a gradient, %s differences: flag, calls of f, max "
                     "abs(x - x*) | %d, %d, %.2g | flag > 0, x to %s |\n",
                     kind == 1 ? "forward" : "central", s.exitFlag, d.calls, err,
                     kind == 1 ? "1e-6" : "1e-8");
    }
    std::fprintf(out, "\n");
    std::fprintf(
        out,
        "ARWHEAD (n = 1000), Osborne 1, a logistic regression (5000 x 100), Rosenbrock "
        "(n = 2, 100), a stepped quadratic, two gradients of the wrong sign, Wood, the "
        "helical valley, Powell (n = 100), a quartic and log-cosh (n = 1000), from 1x, 10x "
        "and 100x the distance to x*, at "
        "the defaults and at TolFun = TolX = 1e-6, 1e-8, 1e-10 and 0: %d runs.\n\n",
        totalRuns);
    std::fprintf(out, "| measure | count |\n|---|---:|\n");
    std::fprintf(out, "| false claims (positive flag, f - f* > 1e-3 max(1, abs(f*))) | %d |\n",
                 claims);
    std::fprintf(out,
                 "| false alarms at the defaults and at 0 (negative flag, f - f* <= 1e-8 max(1, "
                 "abs(f*))) | %d |\n",
                 alarms);
    std::fprintf(
        out, "| runs at TolFun = TolX = 0 with more than 40 calls after the best f | %d of %d |\n",
        wasteful, runsAtZero);
    std::fprintf(out, "| runs at 1e-6 with more calls than at the defaults | %d |\n", slower);
    std::fprintf(out, "| runs at 1e-6 with fewer calls than at the defaults | %d |\n", metEarlier);
    std::fprintf(out,
                 "\n| problem | exit flags at the defaults, from 1x, 10x, 100x |\n|---|---|\n%s",
                 flags.c_str());
    std::fclose(out);
    if (log != nullptr) {
        std::fclose(log);
    }
    return 0;
}
