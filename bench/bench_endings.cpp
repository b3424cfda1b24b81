// How quasidir::minimize's runs end, on problems whose f is a sum of terms
// that cancel at the minimum (ARWHEAD, Osborne 1, a logistic regression)
// and on the test set's classics, from starts at 1x, 10x and 100x the
// distance to x*: false claims (a positive flag with f - f* > 1e-3
// max(1, |f*|)), false alarms (a negative flag with f - f* <= 1e-8
// max(1, |f*|)), the calls spent after the best f at TolFun = TolX = 0,
// and the calls at TolFun = TolX = 1e-6 against the defaults.
// Usage: quasidir_endings_bench <table.md> [runs.txt]
#include <quasidir/minimize.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Fun = std::function<void(const double* x, double& f, double* g)>;

struct Problem {
    std::string name;
    int n;
    Fun fun;
    std::vector<double> x0;
    std::vector<double> xstar;  // the start's direction: x0 - xstar is scaled
    double fstar;
};

// splitmix64, for the logistic regression's data.
struct Rng {
    std::uint64_t state;
    double uniform()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1p-53 * 2 - 1;
    }
};

Problem arwhead(int n)
{
    Problem p;
    p.name = "ARWHEAD, n = " + std::to_string(n);
    p.n = n;
    p.fun = [n](const double* x, double& f, double* g) {
        double sum = 0;
        double gn = 0;
        const double xn2 = x[n - 1] * x[n - 1];
        for (int i = 0; i < n - 1; ++i) {
            const double q = x[i] * x[i] + xn2;
            sum += -4 * x[i] + 3 + q * q;
            g[i] = -4 + 4 * q * x[i];
            gn += 4 * q * x[n - 1];
        }
        f = sum;
        g[n - 1] = gn;
    };
    p.x0.assign(n, 1.0);
    p.x0[n - 1] = 1;
    p.xstar.assign(n, 1.0);
    p.xstar[n - 1] = 0;
    p.fstar = 0;
    return p;
}

Problem osborne1()
{
    static const double y[33] = {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818,
                                 0.784, 0.751, 0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558,
                                 0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438,
                                 0.431, 0.424, 0.420, 0.414, 0.411, 0.406};
    Problem p;
    p.name = "Osborne 1";
    p.n = 5;
    p.fun = [](const double* x, double& f, double* g) {
        f = 0;
        for (int k = 0; k < 5; ++k) {
            g[k] = 0;
        }
        for (int i = 0; i < 33; ++i) {
            const double t = 10.0 * i;
            const double e4 = std::exp(-t * x[3]);
            const double e5 = std::exp(-t * x[4]);
            const double r = y[i] - (x[0] + x[1] * e4 + x[2] * e5);
            f += r * r;
            g[0] += -2 * r;
            g[1] += -2 * r * e4;
            g[2] += -2 * r * e5;
            g[3] += 2 * r * x[1] * t * e4;
            g[4] += 2 * r * x[2] * t * e5;
        }
    };
    p.x0 = {0.5, 1.5, -1, 0.01, 0.02};
    p.xstar = {0.3754, 1.9358, -1.4647, 0.01287, 0.02212};
    p.fstar = 5.46489e-5;
    return p;
}

// sum log(1 + exp(-b_i a_i'x)) + 1e-3 |x|^2 / 2 over m samples of d features.
Problem logistic(int m, int d)
{
    auto A = std::make_shared<std::vector<double>>(static_cast<std::size_t>(m) * d);
    auto b = std::make_shared<std::vector<double>>(m);
    Rng rng{12345};
    std::vector<double> w(d);
    for (double& v : w) {
        v = rng.uniform();
    }
    for (int i = 0; i < m; ++i) {
        double s = 0;
        for (int k = 0; k < d; ++k) {
            const double a = rng.uniform();
            (*A)[static_cast<std::size_t>(i) * d + k] = a;
            s += a * w[k];
        }
        (*b)[i] = s + 0.3 * rng.uniform() > 0 ? 1 : -1;
    }
    Problem p;
    p.name = "Logistic regression, " + std::to_string(m) + " x " + std::to_string(d);
    p.n = d;
    p.fun = [A, b, m, d](const double* x, double& f, double* g) {
        f = 0;
        for (int k = 0; k < d; ++k) {
            g[k] = 1e-3 * x[k];
            f += 0.5e-3 * x[k] * x[k];
        }
        for (int i = 0; i < m; ++i) {
            const double* a = A->data() + static_cast<std::size_t>(i) * d;
            double z = 0;
            for (int k = 0; k < d; ++k) {
                z += a[k] * x[k];
            }
            const double u = -(*b)[i] * z;
            // log(1 + e^u) and its derivative, without overflow.
            const double l = u > 0 ? u + std::log1p(std::exp(-u)) : std::log1p(std::exp(u));
            const double s = u > 0 ? 1 / (1 + std::exp(-u)) : std::exp(u) / (1 + std::exp(u));
            f += l;
            const double c = -(*b)[i] * s;
            for (int k = 0; k < d; ++k) {
                g[k] += c * a[k];
            }
        }
    };
    p.x0.assign(d, 0.0);
    p.xstar.clear();  // found below by a long run
    p.fstar = NAN;
    return p;
}

Problem rosenbrock(int n)
{
    Problem p;
    p.name = "Rosenbrock, n = " + std::to_string(n);
    p.n = n;
    p.fun = [n](const double* x, double& f, double* g) {
        f = 0;
        for (int i = 0; i + 1 < n; i += 2) {
            const double t = x[i + 1] - x[i] * x[i];
            const double u = 1 - x[i];
            f += 100 * (t * t) + u * u;
            g[i] = -400 * t * x[i] - 2 * u;
            g[i + 1] = 200 * t;
        }
    };
    for (int i = 0; i < n; i += 2) {
        p.x0.push_back(-1.2);
        p.x0.push_back(1);
    }
    p.xstar.assign(n, 1.0);
    p.fstar = 0;
    return p;
}

Problem stepped()
{
    Problem p;
    p.name = "Stepped quadratic";
    p.n = 2;
    p.fun = [](const double* x, double& f, double* g) {
        const double q = x[0] * x[0] + 10 * (x[1] * x[1]);
        f = std::round(q * 1048576) / 1048576;
        g[0] = 2 * x[0];
        g[1] = 20 * x[1];
    };
    p.x0 = {3, -1};
    p.xstar = {0, 0};
    p.fstar = 0;
    return p;
}

// A gradient of the wrong sign: its runs must end with -2, far from x*.
Problem wrongSign()
{
    Problem p;
    p.name = "Wrong-sign gradient";
    p.n = 3;
    p.fun = [](const double* x, double& f, double* g) {
        f = 0;
        for (int k = 0; k < 3; ++k) {
            f += x[k] * x[k];
            g[k] = -2 * x[k];
        }
    };
    p.x0 = {1, -2, 3};
    p.xstar = {0, 0, 0};
    p.fstar = 0;
    return p;
}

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
    return {s.exitFlag, s.f - p.fstar, static_cast<int>(s.funcCount), c.calls - c.bestCall};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quasidir_endings_bench <table.md> [runs.txt]\n");
        return 2;
    }
    std::vector<Problem> problems = {arwhead(1000), osborne1(),      logistic(5000, 100),
                                     rosenbrock(2), rosenbrock(100), stepped(),
                                     wrongSign()};
    // f* of the regression: the lowest f of a long run at the tolerances 0.
    for (Problem& p : problems) {
        if (std::isnan(p.fstar)) {
            Counting c;
            c.p = &p;
            std::vector<double> x = p.x0, g(p.n);
            quasidir::MinimizeOptions o;
            o.optimalityTolerance = o.functionTolerance = o.stepTolerance = 0;
            o.memory = 20;
            quasidir::MinimizeSummary s;
            quasidir::minimize(c, p.n, x.data(), g.data(), o, s);
            p.fstar = c.best;
            p.xstar = x;
            // The start: from 1x, 10x, 100x the distance to x*, from 0 + x*.
            for (int k = 0; k < p.n; ++k) {
                p.x0[k] = p.xstar[k] + 1;
            }
        }
    }
    std::FILE* out = std::fopen(argv[1], "w");
    std::FILE* log = argc > 2 ? std::fopen(argv[2], "w") : nullptr;
    int claims = 0, alarms = 0, wasteful = 0, runsAtZero = 0, slower = 0, metEarlier = 0;
    int totalRuns = 0;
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
                                 "f* %.3g%s%s\n",
                                 p.name.c_str(), scale, settings[c], r.flag, r.calls, r.afterBest,
                                 r.gap, claim ? " | FALSE CLAIM" : "",
                                 alarm ? " | FALSE ALARM" : "");
                }
            }
        }
    }
    std::fprintf(out, "## How the core's runs end\n\n");
    std::fprintf(out,
                 "ARWHEAD (n = 1000), Osborne 1, a logistic regression (5000 x 100), Rosenbrock "
                 "(n = 2, 100), a stepped quadratic and a gradient of the wrong sign, from 1x, 10x "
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
