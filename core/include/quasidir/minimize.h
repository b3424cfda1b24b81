// quasidir core: an L-BFGS minimiser around the two-loop product, whose
// iterates are reproducible bit for bit: every inner product in row order
// (fixedDot), no FMA, the caller's floating-point mode saved and restored.
#ifndef QUASIDIR_MINIMIZE_H
#define QUASIDIR_MINIMIZE_H

#include <string>

namespace quasidir {

// Why a run ended. exitFlag() gives the flag that lbfgs_minimize reports.
enum class Termination {
    kOptimality,              //  1: first-order optimality <= optimalityTolerance
    kStepTolerance,           //  2: step <= stepTolerance * xx, near a minimum
    kFunctionTolerance,       //  3: change in f <= functionTolerance * fx, near a minimum
    kRoundingFloor,           //  4: nothing measurable is left to gain
    kPredictedDecrease,       //  5: predicted decrease <= functionTolerance * fx, near
    kMaxIterations,           //  0
    kMaxFunctionEvaluations,  //  0: the budget was spent before a line search
    kBudgetInLineSearch,      //  0: the budget ran out inside a line search
    kStopped,                 // -1: the observer asked to stop
    kLineSearchFailed,        // -2: no step decreases f enough, even along -g
    kNotFinite,               // -2: the line search met only non-finite points
    kObjectiveLimit,          // -3: f <= objectiveLimit
    kNotFiniteAtX0,           // no flag: f or g is not finite at x0; nothing was done
    kObjectiveFailed,         // no flag: the objective returned false
    kInterrupted,             // no flag: an exception left the run (summary only)
};

// The exit flag of a termination; kNotFiniteAtX0, kObjectiveFailed and
// kInterrupted, which lbfgs_minimize reports as errors, give 0.
int exitFlag(Termination termination);

// Every option of a run, with its default. lbfgs_minimize's option table
// (toolbox/private/option_table.m) holds the same defaults; a test holds
// the two together.
struct MinimizeOptions {
    double maxIterations = 10000;       // an integer >= 0, or +Inf
    double maxFunctionEvaluations = 0;  // an integer >= 1, or +Inf; 0: 100 * n
    double optimalityTolerance = 1e-12;
    double functionTolerance = 1e-12;
    double stepTolerance = 1e-12;
    double objectiveLimit = -1e20;
    int memory = 10;  // pairs kept, >= 1
};

// The function to minimise.
class Objective {
public:
    virtual ~Objective() = default;
    // Fills f and g[0..n-1] at x[0..n-1] (x is only read, and is not the
    // caller's x array). Returns false to end the run at once
    // (Termination::kObjectiveFailed), keeping the last accepted point. May
    // throw: the exception leaves minimize, which first puts the last
    // accepted point into x, g and the summary and gives its memory back.
    virtual bool evaluate(const double* x, double& f, double* g) = 0;
};

// What an observer sees: the fields of fminunc's optimValues.
enum class RunState { kInit, kIter, kDone };
struct Progress {
    double iteration = 0;
    double funcCount = 0;
    double f = 0;
    const double* x = nullptr;          // n elements
    const double* g = nullptr;          // n elements
    double firstOrderOptimality = 0;    // max |g| * max(1, max |x|), as the stopping tests
    double stepSize = 0;                // sqrt(s' s) of the last step; 0 before any
    const double* direction = nullptr;  // the last search direction; null at kInit and kDone
    double stepLength = 0;              // t of the last step; 0 at kInit and kDone
};

// Called after x0 is evaluated (kInit), after each iteration (kIter) and
// once when the run has ended (kDone). Returns true to stop the run
// (Termination::kStopped; at kDone it changes nothing). May throw, as
// Objective::evaluate.
class Observer {
public:
    virtual ~Observer() = default;
    virtual bool observe(RunState state, const Progress& progress) = 0;
};

// The run's account, as lbfgs_minimize's output struct.
struct MinimizeSummary {
    Termination termination = Termination::kObjectiveFailed;
    int exitFlag = 0;
    std::string message;  // why, in a sentence
    double f = 0;         // f at x
    double iterations = 0;
    double funcCount = 0;             // calls of the objective, never above the budget
    double firstOrderOptimality = 0;  // max |g| * max(1, max |x|) at x, as the tests
    double stepSize = 0;              // sqrt(s' s) of the last step
    double stepLength = 0;            // its t
    int memory = 0;                   // pairs the run could keep
};

// minimize looks for a local minimum of objective from x by L-BFGS: the
// direction -H g from twoLoopProduct over the last m pairs, a strong Wolfe
// line search (c1 = 1e-4, c2 = 0.9) by bracketing and safeguarded cubic
// interpolation, the stopping tests and exit flags of lbfgs_minimize's help.
// (Nocedal and Wright, Numerical Optimization, 2nd ed., algorithms 7.4,
// 3.5 and 3.6.)
//
// Arguments
//   objective (input) f and g at a point.
//   n         (input) int, n >= 1. Number of variables.
//   x         (input/output) double array, size n. x0 on entry; the last
//             accepted point on return, or when an exception leaves.
//   g         (output) double array, size n. The gradient at x.
//   options   (input) the options; invalid ones throw std::invalid_argument
//             before the objective is called.
//   summary   (output) the account; current whenever an exception leaves
//             (termination kInterrupted, unless the run had already ended
//             and the exception came from the observer's kDone call).
//   observer  (input) called as Observer says; may be null.
//
// Memory: a run takes (2k + 5)n doubles, where k is the room for pairs:
// min(16, m) at the start, where m = min(memory, max(1, min(maxIterations,
// maxFunctionEvaluations))), doubled (at most to m) when a pair arrives to
// find the room full. So k is at most m and at most twice the pairs stored,
// and the room grows (allocates) inside the loop at most log2(m / 16) + 1
// times, never once it is m. Everything is given back when minimize
// returns or an exception leaves. std::bad_alloc at the start leaves
// before the objective is called; in the loop it leaves as any exception
// does, with the last accepted point in x, g and the summary.
//
// Floating-point mode: the run's arithmetic is done in the core's own
// mode (round to nearest, no flush-to-zero, every exception masked), and
// the caller's mode is put back whenever the objective or the observer is
// called and when minimize returns.
void minimize(Objective& objective, int n, double* x, double* g, const MinimizeOptions& options,
              MinimizeSummary& summary, Observer* observer = nullptr);

}  // namespace quasidir

#endif
