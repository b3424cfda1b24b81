// The names that minimize's messages give the options, for each host: the
// C++ side names MinimizeOptions' members, lbfgs_minimize MATLAB's options
// (with their old names in parentheses). minimize writes its messages with
// the C++ names; lbfgs_driver turns them into MATLAB's with inMatlabNames.
#ifndef QUASIDIR_OPTION_NAMES_H
#define QUASIDIR_OPTION_NAMES_H

#include <cstddef>
#include <string>

namespace quasidir::names {

struct Name {
    const char* cxx;
    const char* matlab;
};

constexpr Name kMaxIterations = {"MinimizeOptions::maxIterations", "MaxIterations (MaxIter)"};
constexpr Name kMaxFunctionEvaluations = {"MinimizeOptions::maxFunctionEvaluations",
                                          "MaxFunctionEvaluations (MaxFunEvals)"};
constexpr Name kOptimalityTolerance = {"MinimizeOptions::optimalityTolerance",
                                       "OptimalityTolerance (TolFun)"};
constexpr Name kFunctionTolerance = {"MinimizeOptions::functionTolerance",
                                     "FunctionTolerance (TolFun)"};
constexpr Name kStepTolerance = {"MinimizeOptions::stepTolerance", "StepTolerance (TolX)"};
constexpr Name kObjectiveLimit = {"MinimizeOptions::objectiveLimit", "ObjectiveLimit"};
// What stops a run from outside: an Observer in C++, an output function in MATLAB.
constexpr Name kObserver = {"The observer", "The output function"};

constexpr Name kAll[] = {kMaxIterations,     kMaxFunctionEvaluations, kOptimalityTolerance,
                         kFunctionTolerance, kStepTolerance,          kObjectiveLimit,
                         kObserver};

// A message of minimize's with MATLAB's names in place of the C++ ones.
inline std::string inMatlabNames(std::string message)
{
    for (const Name& name : kAll) {
        const std::string from = name.cxx;
        const std::string to = name.matlab;
        for (std::size_t at = message.find(from); at != std::string::npos;
             at = message.find(from, at + to.size())) {
            message.replace(at, from.size(), to);
        }
    }
    return message;
}

}  // namespace quasidir::names

#endif
