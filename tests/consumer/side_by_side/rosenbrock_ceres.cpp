// Minimises the extended Rosenbrock function, n variables (default 10^6)
// from (-1.2, 1, -1.2, 1, ...), with Ceres Solver's GradientProblemSolver.
// Usage: rosenbrock_ceres [n]
#include <ceres/ceres.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Wraps the function and its gradient as a Ceres first-order problem and solves it with
// limited-memory BFGS from the command line's n. The sum runs over separate pairs (x[i], x[i +
// 1]), so n must be even. The solver learns the dimension from NumParameters(), which must match
// the length of the vector that main() passes to Solve; both come from the same n. That vector
// holds the start on entry and the solution afterwards.
class Rosenbrock : public ceres::FirstOrderFunction {
public:
    explicit Rosenbrock(int n) : n_(n) {}
    bool Evaluate(const double* x, double* cost, double* g) const override
    {
        double f = 0;
        for (int i = 0; i < n_; i += 2) {
            const double t = x[i + 1] - x[i] * x[i];
            const double u = 1 - x[i];
            // At the start each pair has t = 1 - 1.44 = -0.44 and u = 2.2, so it adds 19.36 + 4.84
            // = 24.2; a million variables begin at f = 1.21e7.
            f += 100 * (t * t) + u * u;
            if (g) {  // null when the solver asks for the cost alone
                g[i] = -400 * t * x[i] - 2 * u;
                g[i + 1] = 200 * t;
            }
        }
        cost[0] = f;
        return true;
    }
    int NumParameters() const override { return n_; }

private:
    int n_;
};

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::vector<double> x(n);
    for (int i = 0; i < n; i += 2) {
        x[i] = -1.2;
        x[i + 1] = 1;
    }
    ceres::GradientProblem problem(new Rosenbrock(n));  // the problem owns it
    ceres::GradientProblemSolver::Options options;
    options.max_lbfgs_rank = 10;
    options.max_num_iterations = 10000;
    options.function_tolerance = 1e-12;
    options.gradient_tolerance = 1e-12;
    options.parameter_tolerance = 1e-12;
    ceres::GradientProblemSolver::Summary summary;
    ceres::Solve(options, problem, x.data(), &summary);
    std::printf("%s\n%s, %d cost and %d gradient evaluations\n", summary.BriefReport().c_str(),
                summary.message.c_str(), summary.num_cost_evaluations,
                summary.num_gradient_evaluations);
    std::printf("result: f = %.17g, x[0] = %.9f\n", summary.final_cost, x[0]);
    // Also true when the iteration limit ends the run without convergence, so exit status 0 does
    // not prove that a tolerance was met.
    return summary.IsSolutionUsable() ? 0 : 1;
}
