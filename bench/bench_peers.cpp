// quasidir::minimize beside the C and C++ L-BFGS libraries that Debian
// ships (libLBFGS, NLopt's LD_LBFGS, Ceres's GradientProblemSolver), each
// built in where CMake found it, on the same C++ objectives from the test
// library: extended Rosenbrock and ARWHEAD, n = 10 to 10^6.
//
// Each solver runs in a child process of its own, so that its peak RSS is
// its own: the child runs it to its end (the fastest of several runs) and
// reports the calls and the time to the answer, the first call at which
// f - f* <= 1e-10 (f(x0) - f*), the whole run's calls, iterations and time,
// and its own time per iteration and per call: the run's time less its
// calls of f, each timed alone. Peak RSS is the child's, less that of a
// child that only holds x0, x and g and calls f.
// Usage: quasidir_peers_bench <table.md> [problem [n]]: problem (rosenbrock
// or arwhead) and n, where given, pick the rows to run.
#include <quasidir/minimize.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_functions.h"

#if defined(QUASIDIR_PEER_LBFGS)
#include <lbfgs.h>
#endif
#if defined(QUASIDIR_PEER_NLOPT)
#include <nlopt.h>
#endif
#if defined(QUASIDIR_PEER_CERES)
#include <ceres/ceres.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using quasidir::support::Problem;

constexpr int kMemory = 10;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The objective as every solver sees it: f and g, counting the calls and
// noting the first that reaches the answer.
struct Counted {
    const Problem* problem = nullptr;
    double target = 0;
    long calls = 0;
    long callsToAnswer = -1;
    double timeToAnswer = -1;
    Clock::time_point start;
    std::vector<double> spare;  // g for a call that asks for f alone

    void reset()
    {
        calls = 0;
        callsToAnswer = -1;
        timeToAnswer = -1;
        start = Clock::now();
    }
    double evaluate(const double* x, double* g)
    {
        double f = 0;
        problem->fun(x, f, g != nullptr ? g : spare.data());
        ++calls;
        if (callsToAnswer < 0 && f - problem->fstar <= target) {
            callsToAnswer = calls;
            timeToAnswer = seconds(start);
        }
        return f;
    }
};

// What a child reports.
struct Result {
    int ok = 0;
    long calls = 0;
    long iterations = -1;  // -1: the library does not say
    long callsToAnswer = -1;
    double timeToAnswer = -1;
    double time = 0;
    double fEnd = 0;
    double fCall = 0;  // one call of f alone
    long peakKb = 0;
};

// Each solver: runs once from x0 (x in, the end point out), sets the
// iterations where the library reports them.
using Solver = void (*)(Counted& c, int n, double* x, long& iterations);

void ours(Counted& c, int n, double* x, long& iterations)
{
    struct Objective : quasidir::Objective {
        Counted* c;
        bool evaluate(const double* at, double& f, double* g) override
        {
            f = c->evaluate(at, g);
            return true;
        }
    } objective;
    objective.c = &c;
    // The caller's g, taken once per process: the fastest run is not the
    // first, which takes it.
    static std::vector<double> g;
    g.resize(static_cast<std::size_t>(n));
    quasidir::MinimizeOptions options;
    options.memory = kMemory;
    quasidir::MinimizeSummary summary;
    quasidir::minimize(objective, n, x, g.data(), options, summary);
    iterations = static_cast<long>(summary.iterations);
}

#if defined(QUASIDIR_PEER_LBFGS)
// m = 10; the default More-Thuente search with ftol (c1) 1e-4 and gtol
// (c2) 0.9, our Wolfe constants; epsilon 1e-12 on |g| / max(1, |x|); the
// change in f over one iteration at most 1e-12 of f.
void liblbfgs(Counted& c, int n, double* x, long& iterations)
{
    // x in the library's own allocation, taken once per process, as ours.
    static lbfgsfloatval_t* v = lbfgs_malloc(n);
    std::copy(x, x + n, v);
    lbfgs_parameter_t p;
    lbfgs_parameter_init(&p);
    p.m = kMemory;
    p.epsilon = 1e-12;
    p.past = 1;
    p.delta = 1e-12;
    p.max_iterations = 10000;
    p.ftol = 1e-4;
    p.gtol = 0.9;
    struct State {
        Counted* c;
        long k;
    } state{&c, 0};
    const auto evaluate = [](void* s, const lbfgsfloatval_t* at, lbfgsfloatval_t* g, int,
                             lbfgsfloatval_t) -> lbfgsfloatval_t {
        return static_cast<State*>(s)->c->evaluate(at, g);
    };
    const auto progress = [](void* s, const lbfgsfloatval_t*, const lbfgsfloatval_t*,
                             lbfgsfloatval_t, lbfgsfloatval_t, lbfgsfloatval_t, lbfgsfloatval_t,
                             int, int k, int) -> int {
        static_cast<State*>(s)->k = k;
        return 0;
    };
    lbfgsfloatval_t f = 0;
    lbfgs(n, v, &f, evaluate, progress, &state, &p);
    std::copy(v, v + n, x);
    iterations = state.k;
}
#endif

#if defined(QUASIDIR_PEER_NLOPT)
// 10 stored pairs; ftol_rel and xtol_rel 1e-12; at most 100 n calls, our
// default budget. Its line search has no settings.
void nloptLbfgs(Counted& c, int n, double* x, long&)
{
    nlopt_opt opt = nlopt_create(NLOPT_LD_LBFGS, static_cast<unsigned>(n));
    nlopt_set_vector_storage(opt, kMemory);
    nlopt_set_ftol_rel(opt, 1e-12);
    nlopt_set_xtol_rel(opt, 1e-12);
    nlopt_set_maxeval(opt, 100 * n);
    nlopt_set_min_objective(
        opt,
        [](unsigned, const double* at, double* g, void* s) {
            return static_cast<Counted*>(s)->evaluate(at, g);
        },
        &c);
    double f = 0;
    nlopt_optimize(opt, x, &f);
    nlopt_destroy(opt);
}
#endif

#if defined(QUASIDIR_PEER_CERES)
// L-BFGS of rank 10 with the Wolfe line search, c1 = 1e-4 and c2 = 0.9;
// gradient, function and parameter tolerances 1e-12; at most 10000
// iterations, as ours.
void ceresLbfgs(Counted& c, int n, double* x, long& iterations)
{
    struct Function : ceres::FirstOrderFunction {
        Counted* c;
        int n;
        bool Evaluate(const double* at, double* cost, double* g) const override
        {
            *cost = c->evaluate(at, g);
            return true;
        }
        int NumParameters() const override { return n; }
    };
    auto* function = new Function;
    function->c = &c;
    function->n = n;
    ceres::GradientProblem problem(function);
    ceres::GradientProblemSolver::Options o;
    o.line_search_direction_type = ceres::LBFGS;
    o.line_search_type = ceres::WOLFE;
    o.max_lbfgs_rank = kMemory;
    o.line_search_sufficient_function_decrease = 1e-4;
    o.line_search_sufficient_curvature_decrease = 0.9;
    o.gradient_tolerance = 1e-12;
    o.function_tolerance = 1e-12;
    o.parameter_tolerance = 1e-12;
    o.max_num_iterations = 10000;
    o.logging_type = ceres::SILENT;
    ceres::GradientProblemSolver::Summary summary;
    ceres::Solve(o, problem, x, &summary);
    iterations = summary.iterations.empty() ? 0 : static_cast<long>(summary.iterations.size()) - 1;
}
#endif

struct Entry {
    const char* name;
    Solver solve;  // null: the baseline, x0, x and g and calls of f alone
};

const Entry kSolvers[] = {
    {"baseline", nullptr},          {"quasidir", ours},
#if defined(QUASIDIR_PEER_LBFGS)
    {"libLBFGS", liblbfgs},
#endif
#if defined(QUASIDIR_PEER_NLOPT)
    {"NLopt LD_LBFGS", nloptLbfgs},
#endif
#if defined(QUASIDIR_PEER_CERES)
    {"Ceres", ceresLbfgs},
#endif
};

// In the child: f timed alone, then the solver's fastest run of several.
Result measure(const Entry& entry, const Problem& problem)
{
    const int n = problem.n;
    Result r;
    Counted c;
    c.problem = &problem;
    c.spare.resize(n);
    std::vector<double> x(problem.x0), g(n);
    double f0 = 0;
    problem.fun(problem.x0.data(), f0, g.data());
    c.target = 1e-10 * (f0 - problem.fstar);
    int calls = 1;
    double elapsed = 0;
    do {
        calls *= 2;
        const auto t0 = Clock::now();
        for (int k = 0; k < calls; ++k) {
            double f = 0;
            problem.fun(x.data(), f, g.data());
        }
        elapsed = seconds(t0);
    } while (elapsed < 0.05);
    r.fCall = elapsed / calls;
    if (entry.solve != nullptr) {
        const int rounds = n >= 1000000 ? 3 : n >= 100000 ? 5 : 9;
        r.time = 1e300;
        for (int k = 0; k < rounds; ++k) {
            std::copy(problem.x0.begin(), problem.x0.end(), x.begin());
            long iterations = -1;
            c.reset();
            const auto t0 = Clock::now();
            entry.solve(c, n, x.data(), iterations);
            const double t = seconds(t0);
            if (t < r.time) {
                r.time = t;
                r.calls = c.calls;
                r.iterations = iterations;
                r.callsToAnswer = c.callsToAnswer;
                r.timeToAnswer = c.timeToAnswer;
            }
        }
        problem.fun(x.data(), r.fEnd, g.data());
    }
    r.ok = 1;
    return r;
}

// One child per measure: its peak RSS is its own.
Result inChild(const Entry& entry, const Problem& problem)
{
    int fds[2];
    Result r;
    if (pipe(fds) != 0) {
        return r;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Result mine = measure(entry, problem);
        const ssize_t written = write(fds[1], &mine, sizeof mine);
        _exit(written == static_cast<ssize_t>(sizeof mine) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &r, sizeof r);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (got != static_cast<ssize_t>(sizeof r) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return Result{};
    }
    r.peakKb = usage.ru_maxrss;
    return r;
}

std::string number(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: quasidir_peers_bench <table.md> [rosenbrock|arwhead [n]]\n");
        return 2;
    }
    const char* only = argc > 2 ? argv[2] : nullptr;
    const int onlyN = argc > 3 ? std::atoi(argv[3]) : 0;
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "## quasidir::minimize beside the C and C++ L-BFGS libraries\n\n");
    std::fprintf(out,
                 "The same C++ objectives (the test library's), m = 10, each solver configured "
                 "as docs/benchmarks.md says. The answer: the first call with f - f* <= 1e-10 "
                 "(f(x0) - f*). Times are the fastest of several runs, each in a process of its "
                 "own; own us: the run's time less its calls of f timed alone, per iteration "
                 "(NLopt does not count its iterations: per call). Peak RSS: the process's, "
                 "less that of one that holds only x0, x and g and calls f. Ratio: quasidir's "
                 "time to the answer over the solver's (below 1: quasidir's is shorter).\n\n");
    std::fprintf(out,
                 "| problem | n | solver | calls to the answer | ms to the answer | ratio | "
                 "calls, iterations | ms, whole run | f at the end | own us per iteration | "
                 "own us per call | peak RSS beyond f's, MB |\n");
    std::fprintf(out, "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int which = 0; which < 2; ++which) {
        if (only != nullptr && std::strcmp(only, which == 0 ? "rosenbrock" : "arwhead") != 0) {
            continue;
        }
        for (int n : {10, 100, 1000, 10000, 100000, 1000000}) {
            if (onlyN != 0 && n != onlyN) {
                continue;
            }
            const Problem problem =
                which == 0 ? quasidir::support::rosenbrock(n) : quasidir::support::arwhead(n);
            Result base;
            double oursToAnswer = -1;
            for (const Entry& entry : kSolvers) {
                const Result r = inChild(entry, problem);
                if (entry.solve == nullptr) {
                    base = r;
                    continue;
                }
                if (!r.ok) {
                    std::fprintf(out, "| %s | %d | %s | failed | | | | | | | | |\n",
                                 problem.name.c_str(), n, entry.name);
                    continue;
                }
                if (entry.solve == ours) {
                    oursToAnswer = r.timeToAnswer;
                }
                const double own = r.time - static_cast<double>(r.calls) * r.fCall;
                const bool reached = r.callsToAnswer > 0;
                std::fprintf(
                    out,
                    "| %s | %d | %s | %s | %s | %s | %ld, %s | %.3f | %.3g | %s | %.2f | %.1f |\n",
                    problem.name.c_str(), n, entry.name,
                    reached ? number("%.0f", static_cast<double>(r.callsToAnswer)).c_str()
                            : "not reached",
                    reached ? number("%.3f", 1e3 * r.timeToAnswer).c_str() : "",
                    reached && oursToAnswer > 0
                        ? number("%.2f", oursToAnswer / r.timeToAnswer).c_str()
                        : "",
                    r.calls,
                    r.iterations >= 0 ? number("%.0f", static_cast<double>(r.iterations)).c_str()
                                      : "-",
                    1e3 * r.time, r.fEnd,
                    r.iterations > 0
                        ? number("%.2f", 1e6 * own / static_cast<double>(r.iterations)).c_str()
                        : "-",
                    1e6 * own / static_cast<double>(r.calls),
                    static_cast<double>(r.peakKb - base.peakKb) / 1024.0);
                std::fflush(out);
            }
        }
    }
    std::fclose(out);
    return 0;
}
