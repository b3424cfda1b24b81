// Fits y = a exp(-k t) + c to made-up data by least squares, with Ceres
// Solver's GradientProblemSolver; the objective is a class that holds the
// data.
#include <ceres/ceres.h>

#include <cmath>
#include <cstdio>
#include <vector>

class SumOfSquares : public ceres::FirstOrderFunction {
public:
    SumOfSquares(const std::vector<double>& t, const std::vector<double>& y) : t_(t), y_(y) {}
    bool Evaluate(const double* p, double* cost, double* g) const override
    {
        double f = 0;
        double g0 = 0, g1 = 0, g2 = 0;
        for (std::size_t i = 0; i < t_.size(); ++i) {
            const double e = std::exp(-p[1] * t_[i]);
            const double r = p[0] * e + p[2] - y_[i];
            f += r * r;
            g0 += 2 * r * e;
            g1 -= 2 * r * p[0] * t_[i] * e;
            g2 += 2 * r;
        }
        cost[0] = f;
        if (g) {  // null when the solver asks for the cost alone
            g[0] = g0;
            g[1] = g1;
            g[2] = g2;
        }
        return true;
    }
    int NumParameters() const override { return 3; }

private:
    const std::vector<double>& t_;
    const std::vector<double>& y_;
};

int main()
{
    // 40 points of a = 5, k = 0.7, c = 1, with a small wobble for noise.
    std::vector<double> t, y;
    for (int i = 0; i < 40; ++i) {
        t.push_back(0.25 * i);
        y.push_back(5 * std::exp(-0.7 * t[i]) + 1 + 0.01 * std::sin(3.0 * i));
    }
    ceres::GradientProblem problem(new SumOfSquares(t, y));  // the problem owns it
    ceres::GradientProblemSolver::Options options;
    options.max_lbfgs_rank = 10;
    options.max_num_iterations = 10000;
    options.function_tolerance = 1e-12;
    options.gradient_tolerance = 1e-12;
    options.parameter_tolerance = 1e-12;
    ceres::GradientProblemSolver::Summary summary;
    double p[3] = {1, 1, 0};
    ceres::Solve(options, problem, p, &summary);
    std::printf("%s\n%s, %d cost and %d gradient evaluations\n", summary.BriefReport().c_str(),
                summary.message.c_str(), summary.num_cost_evaluations,
                summary.num_gradient_evaluations);
    std::printf("result: f = %.17g, a = %.9f, k = %.9f, c = %.9f\n", summary.final_cost, p[0], p[1],
                p[2]);
    return summary.IsSolutionUsable() ? 0 : 1;
}
