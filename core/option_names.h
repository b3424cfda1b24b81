// The names that minimize's messages give the options, for each host: the
// C++ side names MinimizeOptions' members, lbfgs_minimize MATLAB's options
// (with their old names in parentheses). minimize writes its messages with
// the C++ names; lbfgs_driver turns them into MATLAB's with inMatlabNames.
#ifndef QUASIDIR_OPTION_NAMES_H
#define QUASIDIR_OPTION_NAMES_H

#include <cstddef>
#include <cstring>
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

// A message of minimize's with MATLAB's names in place of the C++ ones,
// into out (size >= 1 bytes, cut short to fit, ended by '\0'). It takes
// no memory: a module that carries its own C++ runtime must not build
// strings from templates that its host may also hold.
inline void toMatlabNames(const char* message, char* out, std::size_t size)
{
    std::size_t k = 0;
    while (*message != '\0' && k + 1 < size) {
        const Name* hit = nullptr;
        for (const Name& name : kAll) {
            if (std::strncmp(message, name.cxx, std::strlen(name.cxx)) == 0) {
                hit = &name;
                break;
            }
        }
        if (hit == nullptr) {
            out[k++] = *message++;
            continue;
        }
        for (const char* c = hit->matlab; *c != '\0' && k + 1 < size; ++c) {
            out[k++] = *c;
        }
        message += std::strlen(hit->cxx);
    }
    out[k] = '\0';
}

// The same as a string. A MATLAB name is at most 19/12 of its C++ one,
// so twice the message's length is room enough.
inline std::string inMatlabNames(const std::string& message)
{
    std::string out(2 * message.size() + 1, '\0');
    toMatlabNames(message.c_str(), &out[0], out.size());
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace quasidir::names

#endif
