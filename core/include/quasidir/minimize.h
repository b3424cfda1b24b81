// quasidir core: an L-BFGS minimiser around the two-loop product, whose
// iterates are reproducible bit for bit: every inner product in row order
// (fixedDot), no FMA, the caller's floating-point mode saved and restored.
#ifndef QUASIDIR_MINIMIZE_H
#define QUASIDIR_MINIMIZE_H

#include <string>
#include <type_traits>

namespace quasidir {

// Why a run ended, and exitFlag()'s flag for it. lbfgs_minimize reports
// the same flags, except that it raises errors for the three of -4.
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
    kNotFiniteAtX0,           // -4: f or g is not finite at x0; nothing was done
    kObjectiveFailed,         // -4: the objective returned false
    kInterrupted,             // -4: an exception left the run (summary only)
};

// The exit flag of a termination: > 0 a stopping test held, 0 a limit
// (iterations or calls) was spent, -1 to -3 as above, -4 the run failed:
// the objective returned false or gave a non-finite f or g at x0, or an
// exception left. 0 thus always means a spent budget. Whether x, f and g
// are a point the run evaluated is MinimizeSummary::usable, not the flag.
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
    // How g is made: 0, by the objective; 1, by the run, from forward
    // differences of f (n calls of the objective for f alone after f at
    // x); 2, from central ones (2n calls). With differences the objective
    // is called with g null and gives f alone, every call counts in
    // funcCount and the budget, and g is judged against its own error: a
    // g within it everywhere ends the run with flag 1. The step for x(j)
    // is r(j) max(|x(j)|, typicalX(j)) with x(j)'s sign (+ at 0), rounded
    // so that x(j) + h is a double, and at least the spacing of the
    // doubles at x(j). r(j) is differenceSteps[j], or differenceStep where
    // that is null or 0, or where both are 0 the run's own: fminunc's
    // (sqrt(eps) forward, eps^(1/3) central) until a pair gives f's
    // curvature L, then the step that makes the error least, 2 sqrt(delta
    // / L) forward and (3 delta s / L)^(1/3) central, s = max(|x(j)|,
    // typicalX(j)) (Nocedal and Wright, section 8.1; Moré and Wild), for
    // delta f's noise as the line searches measured it, or else f's
    // rounding, eps max(1, |f|), when it is never above fminunc's.
    int gradientDifferences = 0;
    double differenceStep = 0;
    // Null, or n elements each, read while the run lasts: |typicalX[j]|
    // (null: 1) and relative steps >= 0 (0: differenceStep's).
    const double* typicalX = nullptr;
    const double* differenceSteps = nullptr;
};

// The function to minimise. minimize also takes any callable in its
// place, as CallableObjective wraps it.
class Objective {
public:
    virtual ~Objective() = default;
    // Fills f and g[0..n-1] at x[0..n-1] (x is only read, and is not the
    // caller's x array); f alone where g is null, as it is in every call
    // of a run whose g comes from differences. Returns false to end the run at once
    // (Termination::kObjectiveFailed), keeping the last accepted point. May
    // throw: the exception leaves minimize, which first puts the last
    // accepted point into x, g and the summary and gives its memory back.
    virtual bool evaluate(const double* x, double& f, double* g) = 0;
};

// An Objective around a callable fun(x, f, g), such as
// [&](const double* x, double& f, double* g) { ... }: fun returns void (the
// run goes on) or something that converts to bool, as evaluate's result.
// It holds a reference to fun, which must outlive the run.
template <class F>
class CallableObjective : public Objective {
public:
    explicit CallableObjective(F& fun) : fun_(fun) {}
    bool evaluate(const double* x, double& f, double* g) override
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, const double*, double&, double*>>) {
            fun_(x, f, g);
            return true;
        } else {
            return static_cast<bool>(fun_(x, f, g));
        }
    }

private:
    F& fun_;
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
    int exitFlag = -4;
    std::string message;  // why, in a sentence; options by MinimizeOptions' names
    // Whether x, f and g are a point the run evaluated, f and g finite:
    // true for every run that got past x0, whatever ended it. False when
    // f or g is not finite at x0 (x is x0, f and g are what the objective
    // gave there), and when the objective returned false or an exception
    // left before x0's f and g existed: then x is x0, f, g and
    // firstOrderOptimality are NaN (g is filled with NaN, never left with
    // what the objective half wrote), and nothing else is kept.
    bool usable = false;
    double f = 0;  // f at x
    double iterations = 0;
    double funcCount = 0;             // calls of the objective, never above the budget
    double firstOrderOptimality = 0;  // max |g| * max(1, max |x|) at x, as the tests
    double stepSize = 0;              // sqrt(s' s) of the last step
    double stepLength = 0;            // its t
    int memory = 0;                   // pairs the run could keep
    int n = 0;                        // variables
    MinimizeOptions options;          // the run's, maxFunctionEvaluations as spent (0: 100 * n)

    // "flag 1 (optimality), 41 iterations, 50 calls, f = 1.23e-20: " and
    // the message, on one line.
    std::string briefReport() const;
    // Every count, measure and tolerance of the run, a line each, with
    // f to 17 digits; ends with a newline.
    std::string fullReport() const;
    // f's noise, the deviation of its error, as the run's own line searches
    // last measured it from f along a line (Moré and Wild's differences);
    // 0 where no search showed it.
    double noise = 0;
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
//   g         (output) double array, size n. The gradient at x; NaN when
//             the run has no point of its own (summary.usable says). While
//             the run lasts it is one of the run's gradient buffers, so
//             that the run need not take and touch fresh pages for it.
//   options   (input) the options; invalid ones throw std::invalid_argument
//             before the objective is called.
//   summary   (output) the account; current whenever an exception leaves
//             (termination kInterrupted, exit flag -4, unless the run had
//             already ended and the exception came from the observer's
//             kDone call); summary.usable says whether x, f and g are a
//             point of the run.
//   observer  (input) called as Observer says; may be null.
//
// Memory: a run takes (2k + 5)n doubles beside x and g, where k is the
// room for pairs: min(16, m) at the start, where m = min(memory, max(1,
// min(maxIterations, maxFunctionEvaluations))), doubled (at most to m)
// when a pair arrives to find the room full. So k is at most m and at most twice the pairs stored,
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
//
// Threads: minimize keeps no state outside its run (no statics, no global
// mode), so separate runs, each with its own objective, observer, x, g
// and summary, may run on separate threads at once and give the bits
// they give alone. The floating-point mode is per thread: each run saves
// and restores its own thread's. One run is not thread-safe: its
// objective and observer are called on the caller's thread, one call at a
// time, and must not write x, g or summary while the run lasts (x is the
// run's current point throughout, g holds one of its gradients, and
// summary is written at its end).
// Messages are formatted with the C library's snprintf, under the
// process's LC_NUMERIC.
void minimize(Objective& objective, int n, double* x, double* g, const MinimizeOptions& options,
              MinimizeSummary& summary, Observer* observer = nullptr);

// minimize with a callable fun(x, f, g) in place of an Objective, wrapped
// in a CallableObjective; everything else as above.
template <class F, class = std::enable_if_t<!std::is_base_of_v<Objective, std::decay_t<F>> &&
                                            std::is_invocable_v<std::remove_reference_t<F>&,
                                                                const double*, double&, double*>>>
void minimize(F&& fun, int n, double* x, double* g, const MinimizeOptions& options,
              MinimizeSummary& summary, Observer* observer = nullptr)
{
    CallableObjective<std::remove_reference_t<F>> objective(fun);
    minimize(static_cast<Objective&>(objective), n, x, g, options, summary, observer);
}

}  // namespace quasidir

#endif
