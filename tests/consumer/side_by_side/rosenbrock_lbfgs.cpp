// Minimises the extended Rosenbrock function, n variables (default 10^6)
// from (-1.2, 1, -1.2, 1, ...), with libLBFGS.
// Usage: rosenbrock_lbfgs [n]
#include <lbfgs.h>

#include <cstdio>
#include <cstdlib>

// Runs lbfgs() on a sum over separate pairs of variables, which needs an even n. One Counts object
// travels through the solver as the instance pointer: evaluate() increments its calls, and
// progress() overwrites its iterations with the latest number. main() reads both once lbfgs() has
// returned, when x holds the final point.
struct Counts {
    int calls = 0;
    int iterations = 0;
};

static lbfgsfloatval_t evaluate(void* instance, const lbfgsfloatval_t* x, lbfgsfloatval_t* g,
                                const int n, const lbfgsfloatval_t)
{
    ++static_cast<Counts*>(instance)->calls;
    double f = 0;
    for (int i = 0; i < n; i += 2) {
        const double t = x[i + 1] - x[i] * x[i];
        const double u = 1 - x[i];
        f += 100 * (t * t) + u * u;
        // x[i] enters both t and u, hence two terms. From (-1.2, 1), t = -0.44 and u = 2.2 give
        // -211.2 - 4.4 = -215.6 here and -88 for g[i + 1].
        g[i] = -400 * t * x[i] - 2 * u;
        g[i + 1] = 200 * t;
    }
    return f;
}

static int progress(void* instance, const lbfgsfloatval_t*, const lbfgsfloatval_t*,
                    const lbfgsfloatval_t, const lbfgsfloatval_t, const lbfgsfloatval_t,
                    const lbfgsfloatval_t, int, int k, int)
{
    static_cast<Counts*>(instance)->iterations = k;
    return 0;
}

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    lbfgsfloatval_t* x = lbfgs_malloc(n);
    for (int i = 0; i < n; i += 2) {
        x[i] = -1.2;
        x[i + 1] = 1;
    }
    lbfgs_parameter_t param;
    lbfgs_parameter_init(&param);
    param.m = 10;
    param.epsilon = 1e-12;
    // The delta test compares f with its value this many iterations back; at 0, the library's
    // default, it would be off.
    param.past = 1;
    param.delta = 1e-12;
    param.max_iterations = 10000;
    Counts counts;
    lbfgsfloatval_t f = 0;
    const int status = lbfgs(n, x, &f, evaluate, progress, &counts, &param);
    std::printf("lbfgs returned %d, %d iterations, %d calls, f = %.3g\n", status, counts.iterations,
                counts.calls, f);
    std::printf("result: f = %.17g, x[0] = %.9f\n", f, x[0]);
    lbfgs_free(x);
    return status == 0 ? 0 : 1;
}
