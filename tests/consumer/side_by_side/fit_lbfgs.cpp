// Fits y = a exp(-k t) + c to made-up data by least squares, with
// libLBFGS; the data reach the callback through its instance pointer.
#include <lbfgs.h>

#include <cmath>
#include <cstdio>
#include <vector>

// Builds a 40-point data set and lets lbfgs() fit three parameters to it, held in p as a, k, c in
// that order. The solver passes the address of one Data to both callbacks: evaluate() reads the
// points from it and counts its calls, and progress() leaves the iteration number there. main()
// prints both counters after the solve, so the Data must outlive it.
struct Data {
    std::vector<double> t, y;
    int calls = 0;
    int iterations = 0;
};

static lbfgsfloatval_t evaluate(void* instance, const lbfgsfloatval_t* p, lbfgsfloatval_t* g,
                                const int, const lbfgsfloatval_t)
{
    Data& d = *static_cast<Data*>(instance);
    ++d.calls;
    double f = 0;
    g[0] = g[1] = g[2] = 0;
    for (std::size_t i = 0; i < d.t.size(); ++i) {
        const double e = std::exp(-p[1] * d.t[i]);
        const double r = p[0] * e + p[2] - d.y[i];
        f += r * r;
        g[0] += 2 * r * e;
        // The minus comes from dr/dk = -a t e. At the start p = (1, 1, 0), the first point has t =
        // 0 and y = 6, so e = 1 and r = -5: it adds 25 to f, -10 to g[0] and g[2], and nothing to
        // g[1].
        g[1] -= 2 * r * p[0] * d.t[i] * e;
        g[2] += 2 * r;
    }
    return f;
}

static int progress(void* instance, const lbfgsfloatval_t*, const lbfgsfloatval_t*,
                    const lbfgsfloatval_t, const lbfgsfloatval_t, const lbfgsfloatval_t,
                    const lbfgsfloatval_t, int, int k, int)
{
    static_cast<Data*>(instance)->iterations = k;
    // Any nonzero value would cancel the minimisation.
    return 0;
}

int main()
{
    // 40 points of a = 5, k = 0.7, c = 1, with a small wobble for noise.
    Data data;
    for (int i = 0; i < 40; ++i) {
        data.t.push_back(0.25 * i);
        data.y.push_back(5 * std::exp(-0.7 * data.t[i]) + 1 + 0.01 * std::sin(3.0 * i));
    }
    // SSE builds of the library need aligned variables, which lbfgs_malloc provides; lbfgs_free
    // must release them.
    lbfgsfloatval_t* p = lbfgs_malloc(3);
    p[0] = 1;
    p[1] = 1;
    p[2] = 0;
    lbfgs_parameter_t param;
    lbfgs_parameter_init(&param);
    param.m = 10;
    param.epsilon = 1e-12;
    param.past = 1;
    param.delta = 1e-12;
    param.max_iterations = 10000;
    lbfgsfloatval_t f = 0;
    const int status = lbfgs(3, p, &f, evaluate, progress, &data, &param);
    std::printf("lbfgs returned %d, %d iterations, %d calls, f = %.3g\n", status, data.iterations,
                data.calls, f);
    std::printf("result: f = %.17g, a = %.9f, k = %.9f, c = %.9f\n", f, p[0], p[1], p[2]);
    lbfgs_free(p);
    return status == 0 ? 0 : 1;
}
