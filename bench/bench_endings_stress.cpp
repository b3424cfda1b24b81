// How quasidir::minimize's runs end over a wider grid than
// bench_endings: every problem of the test library (tests/support's
// test_functions) from 1x, 3x, 10x and 100x the distance to x*, at Memory
// 3, 5 and 10, at the defaults and at TolFun = TolX = TolOpt = 0. Counts
// false claims, positive flags with f - f* > 1e-3 max(1, |f*|) or at a
// non-stationary point (first-order optimality > 1e-4 max(1, |f|) and
// max |g| > 1e-8 max(1, |f|); not counted where f has noise by
// construction, which keeps g from vanishing), and false alarms, negative
// flags with f - f* <= 1e-8 max(1, |f*|). Each run's line goes to
// runs.txt, marked where it is either.
// Usage: quasidir_endings_stress_bench <table.md> [runs.txt]
#include <quasidir/minimize.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "test_functions.h"

namespace {

using quasidir::support::Problem;
using namespace quasidir::support;

struct Counting : quasidir::Objective {
    const Problem* p;
    double best = HUGE_VAL;
    bool evaluate(const double* x, double& f, double* g) override
    {
        p->fun(x, f, g);
        best = f < best ? f : best;
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quasidir_endings_stress_bench <table.md> [runs.txt]\n");
        return 2;
    }
    std::vector<Problem> problems = {
        arwhead(1000),   osborne1(), logistic(2000, 50), rosenbrock(2),
        rosenbrock(100), stepped(),  wrongSign(),        tinyWrongSign(),
        wood(),          helical(),  powell(100),        quartic(1000),
        logcosh(1000),   meyer(),    bealeSum(50, 1),    noisyRosenbrock(2, 1e-5)};
    // f* of the regression, and its starts about it.
    for (Problem& p : problems) {
        settleMinimum(p);
    }
    std::FILE* out = std::fopen(argv[1], "w");
    std::FILE* log = argc > 2 ? std::fopen(argv[2], "w") : nullptr;
    if (out == nullptr) {
        std::fprintf(stderr, "quasidir_endings_stress_bench: cannot write %s\n", argv[1]);
        return 1;
    }
    int runs = 0, claims = 0, awayClaims = 0, alarms = 0, positive = 0;
    std::string rows;
    for (const Problem& p : problems) {
        int pc = 0, pa = 0;
        for (double scale : {1.0, 3.0, 10.0, 100.0}) {
            for (int memory : {3, 5, 10}) {
                for (int zero = 0; zero < 2; ++zero) {
                    std::vector<double> x(p.n), g(p.n);
                    for (int k = 0; k < p.n; ++k) {
                        x[k] = p.xstar[k] + scale * (p.x0[k] - p.xstar[k]);
                    }
                    quasidir::MinimizeOptions o;
                    o.memory = memory;
                    if (zero) {
                        o.optimalityTolerance = o.functionTolerance = o.stepTolerance = 0;
                    }
                    Counting c;
                    c.p = &p;
                    quasidir::MinimizeSummary s;
                    quasidir::minimize(c, p.n, x.data(), g.data(), o, s);
                    double bigg = 0;
                    for (double v : g) {
                        bigg = std::fmax(bigg, std::fabs(v));
                    }
                    const double level = std::fmax(1, std::fabs(p.fstar));
                    const double size = std::fmax(1, std::fabs(s.f));
                    const double gap = s.f - p.fstar;
                    const bool far = gap > 1e-3 * level;
                    const bool away = !(p.noise > 0) && s.firstOrderOptimality > 1e-4 * size &&
                                      bigg > 1e-8 * size;
                    const bool claim = s.exitFlag > 0 && (far || away);
                    const bool alarm = s.exitFlag < 0 && gap <= 1e-8 * level;
                    ++runs;
                    positive += s.exitFlag > 0;
                    claims += claim;
                    awayClaims += s.exitFlag > 0 && away && !far;
                    alarms += alarm;
                    pc += claim;
                    pa += alarm;
                    if (log != nullptr) {
                        std::fprintf(log,
                                     "%s | from %gx | Memory %d | %s | flag %d, %.0f calls | f - "
                                     "f* %.3g, optimality %.3g%s%s\n",
                                     p.name.c_str(), scale, memory, zero ? "0" : "defaults",
                                     s.exitFlag, s.funcCount, gap, s.firstOrderOptimality,
                                     claim ? " | FALSE CLAIM" : "", alarm ? " | FALSE ALARM" : "");
                    }
                }
            }
        }
        rows += "| " + p.name + " | " + std::to_string(pc) + " | " + std::to_string(pa) + " |\n";
    }
    std::fprintf(out, "## How the core's runs end, over starts, memories and tolerances\n\n");
    std::fprintf(out,
                 "%zu problems from 1x, 3x, 10x and 100x the distance to x*, at Memory 3, 5 and "
                 "10, at the defaults and at the tolerances 0: %d runs, %d with a positive "
                 "flag.\n\n",
                 problems.size(), runs, positive);
    std::fprintf(out, "| measure | count |\n|---|---:|\n");
    std::fprintf(out,
                 "| false claims (positive flag, f - f* > 1e-3 max(1, abs(f*)) or not "
                 "stationary) | %d |\n",
                 claims);
    std::fprintf(out, "| of which only not stationary | %d |\n", awayClaims);
    std::fprintf(out, "| false alarms (negative flag, f - f* <= 1e-8 max(1, abs(f*))) | %d |\n\n",
                 alarms);
    std::fprintf(out, "| problem | false claims | false alarms |\n|---|---:|---:|\n%s",
                 rows.c_str());
    std::fclose(out);
    if (log != nullptr) {
        std::fclose(log);
    }
    return 0;
}
