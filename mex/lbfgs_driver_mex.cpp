// lbfgs_minimize's loop: quasidir::minimize on MATLAB arrays, calling the
// user's fun back through the host. It ships in the toolbox's private
// folder; lbfgs_minimize.m is its one caller and checks the options.
//
//   [x, f, g, info, message, err] = lbfgs_driver(fun, x0, options, checker, observer)
//     fun      function handle, [f, g] = fun(x), called with x in x0's shape
//     x0       real, full double array, at least 1 element
//     options  real double row of 7: MaxIterations, MaxFunctionEvaluations
//              (0: 100*n), OptimalityTolerance, FunctionTolerance,
//              StepTolerance, ObjectiveLimit, Memory; or of 9 + 2n, with
//              then GradientDifferences (0 exact, 1 forward, 2 central),
//              DifferenceStep (0: the run's own), TypicalX (n) and the
//              relative steps (n, 0: DifferenceStep's): the run makes g by
//              differences, calling f = fun(x) for f alone, each call
//              counted in funcCount
//     checker  function handle, [f, g] = checker(f, g): called only when
//              fun's f is not a real full double scalar or its g not a real
//              full double with numel(x0) elements; it converts them or
//              raises lbfgs_minimize:badFunction
//     observer function handle or [], stop = observer(x, g, d, values, state):
//              values = [iteration funcCount f firstorderopt stepsize
//              lssteplength], state 0 (init), 1 (iter), 2 (done); d is
//              empty at 0 and 2; a nonzero double stop ends the run
//   x, g     in x0's shape: the last accepted point and its gradient
//   info     [exitflag iterations funcCount firstorderopt stepsize
//             lssteplength memory termination source state noise]: termination
//             is the index of quasidir::Termination; source says which
//             callback raised err (0 none, 1 fun, 2 checker, 3 observer),
//             state the observer's state then (-1 otherwise), noise f's
//             noise as the run measured it (0: not measured)
//   err      [] or the error that a callback raised; the run ended there
//
//   defaults = lbfgs_driver(0): MinimizeOptions' defaults, as options.
//   lbfgs_driver(1): the run that an exception (Ctrl-C) left last, with
//   the outputs of a run; x is empty when there is none, as when the
//   exception came before f and g at x0 existed. Its funcCount counts the
//   calls of fun that returned; source is 1 when the exception left one
//   more, inside fun. Every run forgets it at its start, and so does
//   lbfgs_driver(2).
//   lbfgs_driver(): nothing (gives the Octave module's pool back).
#include <quasidir/minimize.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "mex_host.h"
#include "option_names.h"

namespace {

// The options row that lbfgs_minimize hands over, in this order: the
// doubles of MinimizeOptions, then Memory.
constexpr double quasidir::MinimizeOptions::*kDoubleOptions[] = {
    &quasidir::MinimizeOptions::maxIterations,
    &quasidir::MinimizeOptions::maxFunctionEvaluations,
    &quasidir::MinimizeOptions::optimalityTolerance,
    &quasidir::MinimizeOptions::functionTolerance,
    &quasidir::MinimizeOptions::stepTolerance,
    &quasidir::MinimizeOptions::objectiveLimit};
constexpr int kDoubleOptionCount = sizeof kDoubleOptions / sizeof kDoubleOptions[0];
constexpr int kOptionCount = kDoubleOptionCount + 1;
// With those that say how g is made: GradientDifferences, DifferenceStep,
// then TypicalX and the relative steps, n each.
constexpr int kOptionCountWithDifferences = kOptionCount + 2;
constexpr int kInfoCount = 11;

enum Source { kNone = 0, kFun = 1, kChecker = 2, kObserver = 3 };

// Thrown by a callback whose function raised an error in the host: the
// error is in Driver::error.
struct CallbackFailed {};

// The run that an exception (Ctrl-C) left last, for lbfgs_driver(1).
struct KeptRun {
    bool valid = false;
    bool inFun = false;  // the interrupt came inside a call of fun, not counted in funcCount
    std::vector<int> dims;
    std::vector<double> x;
    std::vector<double> g;
    quasidir::MinimizeSummary summary;
};
KeptRun kept;

void forget()
{
    kept.valid = false;
    std::vector<int>().swap(kept.dims);
    std::vector<double>().swap(kept.x);
    std::vector<double>().swap(kept.g);
}

mxArray* doubleArray(int rows, int cols)
{
    const int dims[2] = {rows, cols};
    return mxCreateNumericArray_700(2, dims, mxDOUBLE_CLASS, mxREAL);
}

mxArray* shaped(const std::vector<int>& dims, const double* values, std::size_t n)
{
    mxArray* a = mxCreateNumericArray_700(static_cast<int>(dims.size()), dims.data(),
                                          mxDOUBLE_CLASS, mxREAL);
    if (n > 0) {
        std::memcpy(mxGetPr(a), values, n * sizeof(double));
    }
    return a;
}

bool realFullDouble(const mxArray* a)
{
    return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

// What fun gave, as minimize wants it: directly when it is a real full
// double of the right size, else through the checker.
bool fits(const mxArray* a, std::size_t count)
{
    return a != nullptr && realFullDouble(a) && mxGetNumberOfElements(a) == count;
}

class Driver : public quasidir::Objective, public quasidir::Observer {
public:
    Driver(mxArray* fun, mxArray* checker, mxArray* observer, const std::vector<int>& dims,
           std::size_t n)
        : fun_(fun),
          checker_(checker),
          observer_(observer),
          dims_(dims),
          column_{static_cast<int>(n), 1},
          n_(n)
    {
    }

    ~Driver() override { release(previous_); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    mxArray* error = nullptr;
    Source source = kNone;
    int state = -1;
    double calls = 0;    // calls of fun that returned an f and g
    bool inFun = false;  // inside a call of fun, which an interrupt may leave

    bool evaluate(const double* x, double& f, double* g) override
    {
        if (g == nullptr) {
            return value(x, f);
        }
        mxArray* in[2] = {fun_, argument(dims_, x)};
        mxArray* out[2] = {nullptr, nullptr};
        inFun = true;
        mxArray* err = mexCallMATLABWithTrap(2, out, 2, in, "feval");
        inFun = false;
        mxDestroyArray(in[1]);
        if (err != nullptr) {
            release(out);
            fail(err, kFun);
        }
        if (!fits(out[0], 1) || !fits(out[1], n_)) {
            // A class, shape or sparsity that the checker converts or refuses.
            mxArray* given[3] = {checker_, out[0], out[1]};
            mxArray* converted[2] = {nullptr, nullptr};
            err = mexCallMATLABWithTrap(2, converted, 3, given, "feval");
            release(out);
            if (err != nullptr || !fits(converted[0], 1) || !fits(converted[1], n_)) {
                release(converted);
                fail(err, kChecker);
            }
            out[0] = converted[0];
            out[1] = converted[1];
        }
        f = *mxGetPr(out[0]);
        std::memcpy(g, mxGetPr(out[1]), n_ * sizeof(double));
        // f and g are let go of after the next call, not now: freed before
        // it, fun's g and temporaries leave free memory at the top of the
        // heap, which the C library gives back to the kernel, and the next
        // call faults them afresh (some 4 pages per 8n bytes a call at
        // n = 10^6). Held one call longer, as a loop of [f, g] = fun(x)
        // holds them, their memory is what the call after next reuses.
        release(previous_);
        previous_[0] = out[0];
        previous_[1] = out[1];
        calls += 1;
        return true;
    }

    // f alone, f = fun(x), for a run whose g comes from differences.
    bool value(const double* x, double& f)
    {
        mxArray* in[2] = {fun_, argument(dims_, x)};
        mxArray* out[2] = {nullptr, nullptr};
        inFun = true;
        mxArray* err = mexCallMATLABWithTrap(1, out, 2, in, "feval");
        inFun = false;
        mxDestroyArray(in[1]);
        if (err != nullptr) {
            release(out);
            fail(err, kFun);
        }
        if (!fits(out[0], 1)) {
            // The checker converts f or refuses it, with a g that fits.
            mxArray* given[3] = {checker_, out[0], doubleArray(static_cast<int>(n_), 1)};
            mxArray* converted[2] = {nullptr, nullptr};
            err = mexCallMATLABWithTrap(2, converted, 3, given, "feval");
            mxDestroyArray(given[2]);
            release(out);
            if (err != nullptr || !fits(converted[0], 1)) {
                release(converted);
                fail(err, kChecker);
            }
            out[0] = converted[0];
            mxDestroyArray(converted[1]);
        }
        f = *mxGetPr(out[0]);
        // Held one call longer, as evaluate says why.
        release(previous_);
        previous_[0] = out[0];
        calls += 1;
        return true;
    }

    bool observe(quasidir::RunState runState, const quasidir::Progress& p) override
    {
        if (observer_ == nullptr) {
            return false;
        }
        const int code = static_cast<int>(runState);
        const bool iter = runState == quasidir::RunState::kIter && p.direction != nullptr;
        mxArray* in[6] = {observer_,
                          argument(dims_, p.x),
                          argument(column_, p.g),
                          iter ? argument(column_, p.direction) : doubleArray(0, 0),
                          doubleArray(1, 6),
                          doubleArray(1, 1)};
        double* values = mxGetPr(in[4]);
        values[0] = p.iteration;
        values[1] = p.funcCount;
        values[2] = p.f;
        values[3] = p.firstOrderOptimality;
        values[4] = p.stepSize;
        values[5] = p.stepLength;
        *mxGetPr(in[5]) = code;
        mxArray* out[1] = {nullptr};
        mxArray* err = mexCallMATLABWithTrap(1, out, 6, in, "feval");
        for (int k = 1; k < 6; ++k) {
            mxDestroyArray(in[k]);
        }
        bool stop = false;
        if (err == nullptr && fits(out[0], 1)) {
            stop = *mxGetPr(out[0]) != 0;
        }
        release(out, 1);
        if (err != nullptr) {
            state = code;
            fail(err, kObserver);
        }
        return stop;
    }

private:
    // x, g or d for a callback: the entry's reused array where the host
    // has one, else a new one.
    mxArray* argument(const std::vector<int>& dims, const double* values) const
    {
        mxArray* a = moduleArgument(static_cast<int>(dims.size()), dims.data(), values, n_);
        return a != nullptr ? a : shaped(dims, values, n_);
    }

    static void release(mxArray** out, int count = 2)
    {
        for (int k = 0; k < count; ++k) {
            if (out[k] != nullptr) {
                mxDestroyArray(out[k]);
                out[k] = nullptr;
            }
        }
    }

    [[noreturn]] void fail(mxArray* err, Source from)
    {
        error = err;
        source = from;
        throw CallbackFailed{};
    }

    mxArray* previous_[2] = {nullptr, nullptr};  // the last call's f and g
    mxArray* fun_;
    mxArray* checker_;
    mxArray* observer_;
    const std::vector<int>& dims_;
    const std::vector<int> column_;  // g and d, n by 1
    std::size_t n_;
};

// A wrong call must end in an error, never in a read past an input, so
// every argument is checked before a data pointer is taken. Gives n.
std::size_t checkRunInputs(int nlhs, int nrhs, const mxArray* prhs[])
{
    if (nrhs < 4 || nrhs > 5) {
        mexErrMsgIdAndTxt("lbfgs_driver:inputCount",
                          "4 or 5 inputs are required (fun, x0, options, checker, observer); "
                          "the call has %d.",
                          nrhs);
    }
    if (nlhs > 6) {
        mexErrMsgIdAndTxt("lbfgs_driver:outputCount", "At most 6 outputs; the call asks for %d.",
                          nlhs);
    }
    if (!mxIsClass(prhs[0], "function_handle")) {
        mexErrMsgIdAndTxt("lbfgs_driver:notFunction", "Input 1 (fun) must be a function handle.");
    }
    if (!mxIsClass(prhs[3], "function_handle")) {
        mexErrMsgIdAndTxt("lbfgs_driver:notFunction",
                          "Input 4 (checker) must be a function handle.");
    }
    if (nrhs == 5 && !mxIsClass(prhs[4], "function_handle") &&
        !(realFullDouble(prhs[4]) && mxGetNumberOfElements(prhs[4]) == 0)) {
        mexErrMsgIdAndTxt("lbfgs_driver:notFunction",
                          "Input 5 (observer) must be a function handle or [].");
    }
    for (int k = 1; k < 3; ++k) {
        if (!realFullDouble(prhs[k])) {
            mexErrMsgIdAndTxt("lbfgs_driver:notRealDouble",
                              "Input %d (%s) must be a real, full double array.", k + 1,
                              k == 1 ? "x0" : "options");
        }
    }
    const std::size_t n = mxGetNumberOfElements(prhs[1]);
    if (n == 0 || n > static_cast<std::size_t>(INT_MAX)) {
        mexErrMsgIdAndTxt("lbfgs_driver:badSize",
                          "Input 2 (x0) must have 1 to 2147483647 elements; it has %lld.",
                          static_cast<long long>(n));
    }
    const std::size_t count = mxGetNumberOfElements(prhs[2]);
    if (count != kOptionCount && count != kOptionCountWithDifferences + 2 * n) {
        mexErrMsgIdAndTxt("lbfgs_driver:badSize",
                          "Input 3 (options) must have %d elements, or %lld with differences.",
                          kOptionCount,
                          static_cast<long long>(kOptionCountWithDifferences + 2 * n));
    }
    return n;
}

quasidir::MinimizeOptions optionsOf(const double* v, std::size_t count, std::size_t n)
{
    quasidir::MinimizeOptions o;
    for (int k = 0; k < kDoubleOptionCount; ++k) {
        o.*kDoubleOptions[k] = v[k];
    }
    // Memory is an integer >= 1 (lbfgs_minimize checks); more pairs than
    // an int holds cannot be kept anyway. Below 1, or NaN, it becomes 0,
    // which minimize refuses (a NaN cast to int would be undefined).
    const double memory = v[kDoubleOptionCount];
    o.memory = memory >= INT_MAX ? INT_MAX : memory >= 1 ? static_cast<int>(memory) : 0;
    if (count > kOptionCount) {
        // 0 none, 1 forward, 2 central; anything else (NaN too) -1, which
        // minimize refuses, as it does a bad step.
        const double kind = v[kOptionCount];
        o.gradientDifferences = kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 2 : -1;
        o.differenceStep = v[kOptionCount + 1];
        o.typicalX = v + kOptionCountWithDifferences;
        o.differenceSteps = o.typicalX + n;
    }
    return o;
}

// lbfgs_minimize's exit flag: the core's, but 0 for the failures (-4 in
// C++), which lbfgs_minimize raises as errors; its users see no new flag.
double matlabFlag(const quasidir::MinimizeSummary& s)
{
    return s.exitFlag == -4 ? 0 : s.exitFlag;
}

// The outputs of a run, or of the kept one.
void putOutputs(int nlhs, mxArray* plhs[], const std::vector<int>& dims, const double* x,
                const double* g, std::size_t n, const quasidir::MinimizeSummary& s, double calls,
                Source source, int state, mxArray* err)
{
    mxArray* out[6];
    out[0] = shaped(dims, x, n);
    out[1] = doubleArray(1, 1);
    *mxGetPr(out[1]) = s.f;
    out[2] = shaped(dims, g, n);
    out[3] = doubleArray(1, kInfoCount);
    double* info = mxGetPr(out[3]);
    info[0] = matlabFlag(s);
    info[1] = s.iterations;
    info[2] = calls;
    info[3] = s.firstOrderOptimality;
    info[4] = s.stepSize;
    info[5] = s.stepLength;
    info[6] = s.memory;
    info[7] = static_cast<double>(s.termination);
    info[8] = source;
    info[9] = state;
    info[10] = s.noise;
    char message[1024];
    quasidir::names::toMatlabNames(s.message.c_str(), message, sizeof message);
    out[4] = mxCreateString(message);
    out[5] = err != nullptr ? err : doubleArray(0, 0);
    const int given = nlhs < 1 ? 1 : nlhs;
    for (int k = 0; k < 6; ++k) {
        if (k < given) {
            plhs[k] = out[k];
        } else {
            mxDestroyArray(out[k]);
        }
    }
}

void putDefaults(mxArray* plhs[])
{
    const quasidir::MinimizeOptions d;
    plhs[0] = doubleArray(1, kOptionCount);
    double* v = mxGetPr(plhs[0]);
    for (int k = 0; k < kDoubleOptionCount; ++k) {
        v[k] = d.*kDoubleOptions[k];
    }
    v[kDoubleOptionCount] = d.memory;
}

void putKept(int nlhs, mxArray* plhs[])
{
    if (!kept.valid) {
        const std::vector<int> none = {0, 0};
        putOutputs(nlhs, plhs, none, nullptr, nullptr, 0, quasidir::MinimizeSummary{}, 0, kNone, -1,
                   nullptr);
        return;
    }
    putOutputs(nlhs, plhs, kept.dims, kept.x.data(), kept.g.data(), kept.x.size(), kept.summary,
               kept.summary.funcCount, kept.inFun ? kFun : kNone, -1, nullptr);
}

}  // namespace

void moduleGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs == 0 && nlhs == 0) {
        return;
    }
    if (nrhs == 1) {
        const mxArray* a = prhs[0];
        const bool code = realFullDouble(a) && mxGetNumberOfElements(a) == 1;
        const double which = code ? *mxGetPr(a) : -1;
        if (which == 0) {
            putDefaults(plhs);
            return;
        }
        if (which == 1) {
            putKept(nlhs, plhs);
            return;
        }
        if (which == 2) {
            forget();
            return;
        }
        mexErrMsgIdAndTxt("lbfgs_driver:badCall",
                          "lbfgs_driver(0) gives the defaults, lbfgs_driver(1) the kept run, "
                          "lbfgs_driver(2) forgets it.");
    }
    const std::size_t n = checkRunInputs(nlhs, nrhs, prhs);
    const int* d = mxGetDimensions_700(prhs[1]);
    // x0's dimension count is not in the host list; the product of the
    // dimensions read so far reaches numel exactly when all are read.
    std::vector<int> dims;
    std::size_t product = 1;
    while (dims.size() < 2 || product != n) {
        dims.push_back(d[dims.size()]);
        product *= static_cast<std::size_t>(dims.back());
    }
    const quasidir::MinimizeOptions options =
        optionsOf(mxGetPr(prhs[2]), mxGetNumberOfElements(prhs[2]), n);
    mxArray* observer = nrhs == 5 && mxIsClass(prhs[4], "function_handle")
                            ? const_cast<mxArray*>(prhs[4])
                            : nullptr;
    Driver driver(const_cast<mxArray*>(prhs[0]), const_cast<mxArray*>(prhs[3]), observer, dims, n);

    // The run's own x and g: a run inside another's fun has its own.
    forget();
    std::vector<double> x(mxGetPr(prhs[1]), mxGetPr(prhs[1]) + n);
    std::vector<double> g(n, 0.0);
    quasidir::MinimizeSummary summary;
    try {
        quasidir::minimize(driver, static_cast<int>(n), x.data(), g.data(), options, summary,
                           &driver);
    } catch (const CallbackFailed&) {
        // The error goes back to lbfgs_minimize, which keeps the run.
    } catch (const std::invalid_argument& e) {
        // Options that minimize refuses, before fun is called.
        mexErrMsgIdAndTxt("lbfgs_driver:refused", "The run cannot start: %s", e.what());
    } catch (const std::bad_alloc&) {
        mexErrMsgIdAndTxt("lbfgs_driver:outOfMemory",
                          "The run's memory for %lld variables cannot be allocated.",
                          static_cast<long long>(n));
    } catch (...) {
        // An interrupt (Ctrl-C; Octave's is a std::exception too) or another
        // exception of the host's: the run is kept here for lbfgs_driver(1),
        // and the exception goes on.
        if (summary.usable) {
            try {
                kept.inFun = driver.inFun;
                kept.dims = dims;
                kept.x = x;
                kept.g = g;
                kept.summary = summary;
                kept.summary.funcCount = driver.calls;
                // The options row is the caller's, gone after this call.
                kept.summary.options.typicalX = nullptr;
                kept.summary.options.differenceSteps = nullptr;
                kept.valid = true;
            } catch (...) {
                forget();
            }
        } else {
            forget();  // before f and g at x0 existed there is no point to keep
        }
        throw;
    }
    forget();
    const double calls = driver.source == kNone ? summary.funcCount : driver.calls;
    putOutputs(nlhs, plhs, dims, x.data(), g.data(), n, summary, calls, driver.source, driver.state,
               driver.error);
}
