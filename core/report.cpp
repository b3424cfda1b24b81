// MinimizeSummary's reports: the account of a run as text.
#include <quasidir/minimize.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace quasidir {
namespace {

// The termination's name, as the enum has it without its k.
const char* nameOf(Termination termination)
{
    // There is no default case, so a compiler that checks switches over enums can warn when a new
    // Termination has no name here.
    switch (termination) {
        case Termination::kOptimality:
            return "optimality";
        case Termination::kStepTolerance:
            return "step tolerance";
        case Termination::kFunctionTolerance:
            return "function tolerance";
        case Termination::kRoundingFloor:
            return "rounding floor";
        case Termination::kPredictedDecrease:
            return "predicted decrease";
        case Termination::kMaxIterations:
            return "iteration limit";
        case Termination::kMaxFunctionEvaluations:
            return "evaluation limit";
        case Termination::kBudgetInLineSearch:
            return "evaluation limit in the line search";
        case Termination::kStopped:
            return "stopped";
        case Termination::kLineSearchFailed:
            return "line search failed";
        case Termination::kNotFinite:
            return "not finite";
        case Termination::kObjectiveLimit:
            return "objective limit";
        case Termination::kNotFiniteAtX0:
            return "not finite at x0";
        case Termination::kObjectiveFailed:
            return "objective failed";
        case Termination::kInterrupted:
            return "interrupted";
    }
    // Reached only by a value that matches none of the cases above.
    return "unknown";
}

// printf into a string; every line here is short.
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    // snprintf cuts the text at 255 characters plus the terminator. The arguments pass through C
    // varargs, so strings must come as const char*, and each type must match its conversion.
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace

std::string MinimizeSummary::briefReport() const
{
    // The counts are printed with %.0f because they are floating-point values. With exitFlag 1,
    // kOptimality, 12 iterations, 15 calls and f = 0.5 the line starts "flag 1 (optimality), 12
    // iterations, 15 calls, f = 0.5: ". The message is appended outside format, so the buffer does
    // not limit its length and a percent sign in it stays plain text.
    return format("flag %d (%s), %.0f iterations, %.0f calls, f = %.6g: ", exitFlag,
                  nameOf(termination), iterations, funcCount, f) +
           message;
}

std::string MinimizeSummary::fullReport() const
{
    // The limits and tolerances come from the options held in this summary, so the report needs
    // nothing but the object itself.
    const MinimizeOptions& o = options;
    std::string r;
    // Labels are padded to 24 columns so that the values line up; a new line should keep that
    // width.
    r += format("termination             %s (exit flag %d)\n", nameOf(termination), exitFlag);
    r += "message                 " + message + "\n";
    r += format("usable                  %s\n", usable ? "yes: x, f and g are a point of the run"
                                                       : "no: the run has no point of its own");
    // 17 significant digits identify a double exactly, so f can be read back without loss; 0.1
    // prints as 0.10000000000000001.
    r += format("f                       %.17g\n", f);
    r += format("first-order optimality  %.6g\n", firstOrderOptimality);
    // Zero, a negative value and NaN all fail this test and are reported as not measured.
    r += noise > 0
             ? format("noise of f              %.3g, as the line searches measured it\n", noise)
             : std::string("noise of f              not measured\n");
    r += format("variables               %d\n", n);
    r +=
        format("iterations              %.0f of maxIterations %.0f\n", iterations, o.maxIterations);
    r += format("calls of the objective  %.0f of maxFunctionEvaluations %.0f\n", funcCount,
                o.maxFunctionEvaluations);
    r += format("last step               %.6g (line search t = %.6g)\n", stepSize, stepLength);
    // The first number is the summary's own memory, the second the one in the options; they are
    // separate fields and may differ.
    r += format("pairs kept              at most %d (memory %d)\n", memory, o.memory);
    r += format("optimalityTolerance     %g\n", o.optimalityTolerance);
    r += format("functionTolerance       %g\n", o.functionTolerance);
    r += format("stepTolerance           %g\n", o.stepTolerance);
    r += format("objectiveLimit          %g\n", o.objectiveLimit);
    return r;
}

}  // namespace quasidir
