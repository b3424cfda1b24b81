// Fits y = a exp(-k t) + c to made-up data by least squares, with NLopt's
// LD_LBFGS; the data reach the objective through its data pointer.
#include <nlopt.h>

#include <cmath>
#include <cstdio>
#include <vector>

struct Data {
    std::vector<double> t, y;
};

static double sumOfSquares(unsigned, const double* p, double* g, void* data)
{
    const Data& d = *static_cast<const Data*>(data);
    double f = 0;
    double g0 = 0, g1 = 0, g2 = 0;
    for (std::size_t i = 0; i < d.t.size(); ++i) {
        const double e = std::exp(-p[1] * d.t[i]);
        const double r = p[0] * e + p[2] - d.y[i];
        f += r * r;
        g0 += 2 * r * e;
        g1 -= 2 * r * p[0] * d.t[i] * e;
        g2 += 2 * r;
    }
    if (g) {  // null when the algorithm asks for f alone
        g[0] = g0;
        g[1] = g1;
        g[2] = g2;
    }
    return f;
}

int main()
{
    // 40 points of a = 5, k = 0.7, c = 1, with a small wobble for noise.
    Data data;
    for (int i = 0; i < 40; ++i) {
        data.t.push_back(0.25 * i);
        data.y.push_back(5 * std::exp(-0.7 * data.t[i]) + 1 + 0.01 * std::sin(3.0 * i));
    }
    nlopt_opt opt = nlopt_create(NLOPT_LD_LBFGS, 3);
    nlopt_set_min_objective(opt, sumOfSquares, &data);
    nlopt_set_vector_storage(opt, 10);
    nlopt_set_ftol_rel(opt, 1e-12);
    nlopt_set_xtol_rel(opt, 1e-12);
    nlopt_set_maxeval(opt, 300);
    double p[3] = {1, 1, 0};
    double f = 0;
    const nlopt_result result = nlopt_optimize(opt, p, &f);
    std::printf("nlopt_optimize returned %d (%s), %d calls, f = %.3g\n", result,
                nlopt_result_to_string(result), nlopt_get_numevals(opt), f);
    std::printf("result: f = %.17g, a = %.9f, k = %.9f, c = %.9f\n", f, p[0], p[1], p[2]);
    nlopt_destroy(opt);
    return result > 0 ? 0 : 1;
}
