// Minimises the extended Rosenbrock function, n variables (default 10^6)
// from (-1.2, 1, -1.2, 1, ...), with NLopt's LD_LBFGS.
// Usage: rosenbrock_nlopt [n]
#include <nlopt.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Returns the sum over pairs of variables and fills the gradient on request, while main() sets up
// the optimiser, runs it and reports the outcome. NLopt passes n back on each call, so the
// objective needs no data pointer. The pairs require an even n, and x is both start and result.
static double rosenbrock(unsigned n, const double* x, double* g, void*)
{
    double f = 0;
    for (unsigned i = 0; i < n; i += 2) {
        const double t = x[i + 1] - x[i] * x[i];
        const double u = 1 - x[i];
        f += 100 * (t * t) + u * u;
        if (g) {  // null when the algorithm asks for f alone
            g[i] = -400 * t * x[i] - 2 * u;
            g[i + 1] = 200 * t;
        }
    }
    return f;
}

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::vector<double> x(n);
    for (int i = 0; i < n; i += 2) {
        x[i] = -1.2;
        x[i + 1] = 1;
    }
    nlopt_opt opt = nlopt_create(NLOPT_LD_LBFGS, n);
    nlopt_set_min_objective(opt, rosenbrock, nullptr);
    nlopt_set_vector_storage(opt, 10);
    nlopt_set_ftol_rel(opt, 1e-12);
    nlopt_set_xtol_rel(opt, 1e-12);
    // The cap grows with the problem: 10^8 evaluations for the default n. The product is an int,
    // so it fits up to n = 21474836.
    nlopt_set_maxeval(opt, 100 * n);
    double f = 0;
    const nlopt_result result = nlopt_optimize(opt, x.data(), &f);
    std::printf("nlopt_optimize returned %d (%s), %d calls, f = %.3g\n", result,
                nlopt_result_to_string(result), nlopt_get_numevals(opt), f);
    std::printf("result: f = %.17g, x[0] = %.9f\n", f, x[0]);
    nlopt_destroy(opt);
    // Positive codes include stopping at the evaluation cap, so that also exits 0.
    return result > 0 ? 0 : 1;
}
