// Tests of lbfgs_driver's gateway through the stand-in host, whose
// mexCallMATLABWithTrap calls a C++ fun: the checks that refuse a bad call
// before anything is read or called, a run that gives the bits of the
// core's minimize called directly, each callback's error ending the run
// with its point kept, an exception (Ctrl-C) keeping the run for
// lbfgs_driver(1), and every array handed to a callback destroyed.
#include <gtest/gtest.h>
#include <quasidir/minimize.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "option_names.h"
#include "standin_host.h"

namespace {

using quasidir::standin::Host;
using quasidir::standin::Outcome;

// Extended Rosenbrock in n variables, written once for both callers.
void rosenbrock(const double* x, std::size_t n, double& f, double* g)
{
    // n must be even. With an odd n the loop stops one short and leaves the last element of g
    // unwritten.
    f = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        // With f = 100t² + u² and t depending on x[i] through -x[i]², the chain rule gives g[i] =
        // 200t·(-2x[i]) - 2u and g[i+1] = 200t. At the start pair (-1.2, 1), t = 1 - 1.44 = -0.44
        // and u = 2.2, so f = 19.36 + 4.84 = 24.2, g[i] = -211.2 - 4.4 = -215.6 and g[i+1] = -88.
        const double t = x[i + 1] - x[i] * x[i];
        const double u = 1 - x[i];
        f += 100 * t * t + u * u;
        g[i] = -400 * x[i] * t - 2 * u;
        g[i + 1] = 200 * t;
    }
}

std::vector<double> start(std::size_t n)
{
    // Repeats the pair (-1.2, 1), so 4 variables start at -1.2, 1, -1.2, 1. Both the gateway runs
    // and the direct runs begin here, without which their bits could not be compared.
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = i % 2 == 0 ? -1.2 : 1.0;
    }
    return x;
}

std::uint64_t bits(double v)
{
    // Comparing the representation is stricter than ==: 0 and -0 differ, and a NaN equals a NaN
    // with the same bits. memcpy is the defined way to read a double's bytes as an integer.
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The same run by the core alone; failAt > 0 makes call failAt throw.
struct Direct : quasidir::Objective {
    std::size_t n;
    int failAt = 0;
    int calls = 0;
    explicit Direct(std::size_t size) : n(size) {}
    bool evaluate(const double* x, double& f, double* g) override
    {
        // calls is raised before the test, so calls count from 1 and the default failAt of 0 never
        // matches. The throw comes before rosenbrock runs, so the failing call writes neither f
        // nor g.
        if (++calls == failAt) {
            throw 1;
        }
        rosenbrock(x, n, f, g);
        return true;
    }
};

// A type of its own, so that EXPECT_THROW accepts this exception and no other.
struct Interrupt {};

// The options row of o, in lbfgs_driver's order.
std::vector<double> row(const quasidir::MinimizeOptions& o)
{
    // Tests index into this row: 0 and 1 are the two count limits, 2 to 4 the tolerances, 5 the
    // objective limit and 6 the memory. A change of order here must be followed in them.
    return {o.maxIterations,
            o.maxFunctionEvaluations,
            o.optimalityTolerance,
            o.functionTolerance,
            o.stepTolerance,
            o.objectiveLimit,
            static_cast<double>(o.memory)};
}

// A host whose fun is Rosenbrock: inputs of a run, the handles it calls
// and what it saw.
struct Fixture {
    Host host;
    std::size_t n;
    // The shape of x0. Each x given to fun must have it too, not just the same number of elements.
    std::vector<int> dims;
    mxArray* fun;
    mxArray* checker;
    // Counts calls as they begin, so one that raises an error or throws is included.
    int calls = 0;
    int checks = 0;
    int observed = 0;
    int failAt = 0;                   // fun raises an error at this call
    int interruptAt = 0;              // fun throws Interrupt at this call
    int stopAt = -1;                  // the observer stops at this iteration
    bool wrongSize = false;           // fun's g has one element too many
    std::vector<std::size_t> handed;  // every array given to a callback, by serial

    Fixture(std::size_t size, std::vector<int> shape) : n(size), dims(std::move(shape))
    {
        fun = host.object("fun", "function_handle");
        checker = host.object("checker", "function_handle");
        // The lambda holds this, so a Fixture must stay where it was built: a copy or a moved one
        // would still call back into the first object.
        host.callback = [this](int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                               const std::string& name) {
            return call(nlhs, plhs, nrhs, prhs, name);
        };
    }

    // Stands in for MATLAB's feval. The handle in prhs[0] chooses the role, outputs go into plhs,
    // and the return value follows mexCallMATLABWithTrap: null for success, an error array for a
    // trapped error.
    mxArray* call(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const std::string& name)
    {
        EXPECT_EQ(name, "feval");
        // Starts at 1 because prhs[0] is the handle, which the test made and the gateway uses
        // again. Serials are noted rather than pointers, so the later check need not look into an
        // array that is gone.
        for (int k = 1; k < nrhs; ++k) {
            handed.push_back(prhs[k]->serial);
        }
        // Handles are told apart by pointer, so the gateway has to pass on the very arrays it was
        // given. A handle that is neither fun nor checker is taken for the observer.
        if (prhs[0] == fun) {
            EXPECT_EQ(nlhs, 2);
            EXPECT_EQ(nrhs, 2);
            EXPECT_EQ(prhs[1]->dims, dims);
            ++calls;
            if (calls == failAt) {
                return host.error("my:failure");
            }
            if (calls == interruptAt) {
                // Thrown, not returned: it unwinds through the gateway as an interrupt would,
                // where the error above comes back as an ordinary return value.
                throw Interrupt{};
            }
            plhs[0] = host.zeros("f", {1, 1}, 1);
            // wrongSize adds as 0 or 1: with n = 4, g is 4-by-1 or 5-by-1. It is a column whatever
            // the shape of x0. rosenbrock fills the first n elements, so an extra one stays zero.
            plhs[1] = host.zeros("g", {static_cast<int>(n) + wrongSize, 1}, n + wrongSize);
            rosenbrock(prhs[1]->data, n, plhs[0]->data[0], plhs[1]->data);
            return nullptr;
        }
        if (prhs[0] == checker) {
            ++checks;
            // Refuses an array whose element count is not n: with wrongSize and n = 4 it sees 5
            // and returns the error. A fitting one is accepted by returning null.
            if (prhs[2]->numel != n) {
                return host.error("lbfgs_minimize:badFunction");
            }
            return nullptr;
        }
        // The observer: x, g, d, values, state.
        EXPECT_EQ(nrhs, 6);
        ++observed;
        // The first of the values is the iteration number. State 1 marks an iteration, and only
        // then does the direction d hold n elements; in the other states it must be empty.
        const double iteration = prhs[4]->data[0];
        const double state = prhs[5]->data[0];
        EXPECT_EQ(prhs[3]->numel, state == 1 ? n : 0);
        plhs[0] = host.zeros("stop", {1, 1}, 1);
        // The comparison is stored as 1 or 0, and 1 asks for a stop. The default stopAt of -1
        // matches no iteration.
        plhs[0]->data[0] = state == 1 && iteration == stopAt;
        return nullptr;
    }

    Outcome run(const quasidir::MinimizeOptions& o, bool observe = false)
    {
        return run(row(o), observe);
    }

    // Takes the seven values as they are, so a test can spoil a single one, for example with a
    // NaN. settings must have exactly seven elements to agree with the 1-by-7 shape.
    Outcome run(const std::vector<double>& settings, bool observe = false)
    {
        std::vector<mxArray*> in = {fun, host.array("x0", dims, start(n)),
                                    host.array("options", {1, 7}, settings), checker};
        if (observe) {
            in.push_back(host.object("observer", "function_handle"));
        }
        // The six outputs are, in order, x, f, g, info, the message and the identifier of a
        // callback's error. The tests read them as results[0] to results[5].
        return host.call(6, in);
    }

    // Every array the gateway handed to a callback is gone.
    void expectHandedDestroyed()
    {
        // Without this check the loop would pass for a run that handed nothing over.
        EXPECT_FALSE(handed.empty());
        for (std::size_t serial : handed) {
            EXPECT_FALSE(host.live(serial)) << "array " << serial;
        }
    }
};

std::vector<double> dataOf(const mxArray* a)
{
    return std::vector<double>(a->data, a->data + a->numel);
}

void expectSameBits(const std::vector<double>& got, const std::vector<double>& want)
{
    // Has to be an ASSERT: after a length mismatch the loop could read past the end of want. It
    // leaves this helper only, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(bits(got[i]), bits(want[i])) << "element " << i;
    }
}

quasidir::MinimizeOptions options()
{
    // The direct runs must use the same options as the gateway runs, since another number of kept
    // pairs can change the bits.
    quasidir::MinimizeOptions o;
    o.memory = 5;
    return o;
}

TEST(Run, GivesTheBitsOfTheCoreAndDestroysWhatItHandsToFun)
{
    // A 2-by-3 start shows that the shape reaches fun and comes back in x, while g is accepted as
    // a 6-by-1 column.
    Fixture fx(6, {2, 3});
    const Outcome out = fx.run(options());
    ASSERT_FALSE(out.failed) << out.error.id << ": " << out.error.message;

    Direct direct(6);
    std::vector<double> x = start(6);
    std::vector<double> g(6);
    quasidir::MinimizeSummary summary;
    quasidir::minimize(direct, 6, x.data(), g.data(), options(), summary);

    EXPECT_EQ(out.results[0]->dims, fx.dims);
    expectSameBits(dataOf(out.results[0]), x);
    expectSameBits(dataOf(out.results[2]), g);
    EXPECT_EQ(bits(out.results[1]->data[0]), bits(summary.f));
    // Places in info that the tests use: 0 exit flag, 1 iterations, 2 function count, 6 memory,
    // and 8 which callback raised an error (0 none, 1 fun, 2 the checker).
    const std::vector<double> info = dataOf(out.results[3]);
    EXPECT_EQ(info[0], summary.exitFlag);
    EXPECT_EQ(info[1], summary.iterations);
    EXPECT_EQ(info[2], summary.funcCount);
    EXPECT_EQ(info[2], fx.calls);
    EXPECT_EQ(info[8], 0) << "no callback failed";
    // The core's message, with MATLAB's option names for lbfgs_minimize.
    EXPECT_EQ(out.results[4]->text, quasidir::names::inMatlabNames(summary.message));
    // Shows that the core's message did contain a name to translate; otherwise the comparison
    // above could pass without any translation.
    EXPECT_NE(summary.message.find("MinimizeOptions::functionTolerance"), std::string::npos);
    EXPECT_NE(out.results[4]->text.find("FunctionTolerance (TolFun) = 1e-12"), std::string::npos);
    EXPECT_EQ(out.results[5]->numel, 0u) << "no error";
    EXPECT_EQ(fx.checks, 0) << "fun's outputs fit: no checker call";
    EXPECT_EQ(fx.observed, 0) << "no observer given: none called";
    fx.expectHandedDestroyed();
}

TEST(Run, AnErrorInFunEndsTheRunAtTheLastAcceptedPoint)
{
    for (int failAt : {2, 7, 20}) {
        Fixture fx(4, {4, 1});
        fx.failAt = failAt;
        const Outcome out = fx.run(options());
        ASSERT_FALSE(out.failed) << out.error.id;

        Direct direct(4);
        direct.failAt = failAt;
        std::vector<double> x = start(4);
        std::vector<double> g(4);
        quasidir::MinimizeSummary summary;
        // minimize lets the exception through, yet x, g and summary are still read below: they
        // must hold the last accepted point and the exit flag when it leaves.
        EXPECT_ANY_THROW(quasidir::minimize(direct, 4, x.data(), g.data(), options(), summary));

        expectSameBits(dataOf(out.results[0]), x);
        expectSameBits(dataOf(out.results[2]), g);
        const std::vector<double> info = dataOf(out.results[3]);
        EXPECT_EQ(info[2], failAt - 1) << "the calls that returned";
        EXPECT_EQ(info[8], 1) << "fun raised it";
        EXPECT_EQ(summary.exitFlag, -4);
        EXPECT_EQ(info[0], 0) << "lbfgs_minimize's flag stays 0, not the core's -4";
        EXPECT_EQ(out.results[5]->text, "my:failure");
        fx.expectHandedDestroyed();
    }
}

TEST(Run, TheCheckerTakesOutputsThatDoNotFitAndItsErrorEndsTheRun)
{
    Fixture fx(4, {1, 4});
    fx.wrongSize = true;
    const Outcome out = fx.run(options());
    ASSERT_FALSE(out.failed) << out.error.id;
    EXPECT_EQ(fx.checks, 1);
    const std::vector<double> info = dataOf(out.results[3]);
    // fun did return here, but its outputs were refused, so the call does not count.
    EXPECT_EQ(info[2], 0) << "no call gave an f and g";
    EXPECT_EQ(info[8], 2) << "the checker raised it";
    EXPECT_EQ(out.results[5]->text, "lbfgs_minimize:badFunction");
    fx.expectHandedDestroyed();
}

TEST(Run, TheObserverSeesEachStateAndCanStopTheRun)
{
    Fixture fx(2, {2, 1});
    // The stop is asked for in the iteration state, and the observer must still get its final call
    // afterwards. That makes 1 + 3 + 1 = 5 calls.
    fx.stopAt = 3;
    const Outcome out = fx.run(options(), true);
    ASSERT_FALSE(out.failed) << out.error.id;
    const std::vector<double> info = dataOf(out.results[3]);
    EXPECT_EQ(info[0], -1);
    EXPECT_EQ(info[1], 3);
    EXPECT_EQ(out.results[4]->text, "The output function stopped the run.");
    EXPECT_EQ(fx.observed, 5) << "init, 3 iterations, done";
    fx.expectHandedDestroyed();
}

TEST(Interrupt, AnExceptionLeavesWithTheRunKeptUntilTheNextRun)
{
#if defined(QUASIDIR_LOADED_MODULE)
    // A built module carries its own copy of the C++ runtime, so an
    // exception of this program's cannot pass through it; Octave's
    // interrupt, which this models, meets the Octave module, which shares
    // Octave's runtime (tested there).
    GTEST_SKIP() << "the test program's exception cannot cross the module's own C++ runtime";
#endif
    Fixture fx(4, {4, 1});
    fx.interruptAt = 9;
    EXPECT_THROW(fx.run(options()), Interrupt);

    // A direct run failing at the same call supplies the point that the interrupted run should
    // have kept.
    Direct direct(4);
    direct.failAt = 9;
    std::vector<double> x = start(4);
    std::vector<double> g(4);
    quasidir::MinimizeSummary summary;
    EXPECT_ANY_THROW(quasidir::minimize(direct, 4, x.data(), g.data(), options(), summary));

    // A single input is a code, not a run. Code 1 asks for the kept run in the same six outputs,
    // and an empty x means that none is kept.
    mxArray* one = fx.host.array("code", {1, 1}, {1});
    Outcome kept = fx.host.call(6, {one});
    ASSERT_FALSE(kept.failed) << kept.error.id;
    EXPECT_EQ(kept.results[0]->dims, fx.dims);
    expectSameBits(dataOf(kept.results[0]), x);
    expectSameBits(dataOf(kept.results[2]), g);
    EXPECT_EQ(dataOf(kept.results[3])[2], 8) << "the calls that returned";

    // A run that ends well forgets it.
    fx.interruptAt = 0;
    // With calls back at 0, the rerun would throw at its ninth call again if interruptAt had not
    // been cleared as well.
    fx.calls = 0;
    ASSERT_FALSE(fx.run(options()).failed);
    kept = fx.host.call(6, {one});
    EXPECT_EQ(kept.results[0]->numel, 0u);
}

TEST(Interrupt, ARunThatIsRefusedForgetsTheKeptRun)
{
#if defined(QUASIDIR_LOADED_MODULE)
    GTEST_SKIP() << "the test program's exception cannot cross the module's own C++ runtime";
#endif
    Fixture fx(4, {4, 1});
    fx.interruptAt = 9;
    EXPECT_THROW(fx.run(options()), Interrupt);
    mxArray* one = fx.host.array("code", {1, 1}, {1});
    ASSERT_EQ(fx.host.call(6, {one}).results[0]->numel, 4u) << "the run is kept";
    std::vector<double> refused = row(options());
    refused[6] = 0;  // Memory 0: refused before fun is called
    fx.interruptAt = 0;
    // calls stands at 9 after the interrupt. Zeroing it lets the check below count the refused run
    // alone.
    fx.calls = 0;
    const Outcome out = fx.run(refused);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.error.id, "lbfgs_driver:refused");
    EXPECT_EQ(fx.calls, 0);
    EXPECT_EQ(fx.host.call(6, {one}).results[0]->numel, 0u) << "the refused run forgot it";
}

TEST(Options, MemoryBeyondAnIntRunsAsTheMostPairsTheRunCanKeep)
{
    // Five iterations keep five pairs at most, whatever Memory says: the
    // bits of Memory 5, and 5 in info's memory.
    quasidir::MinimizeOptions o = options();
    o.maxIterations = 5;
    Fixture five(4, {4, 1});
    const Outcome want = five.run(o);
    ASSERT_FALSE(want.failed) << want.error.id;
    // The largest 32-bit int, the first value beyond it, two far larger ones and infinity.
    // Converting any but the first straight to int would be undefined.
    for (double memory : {2147483647.0, 2147483648.0, 1e12, 1e300, HUGE_VAL}) {
        std::vector<double> settings = row(o);
        settings[6] = memory;
        Fixture fx(4, {4, 1});
        const Outcome out = fx.run(settings);
        ASSERT_FALSE(out.failed) << memory << ": " << out.error.id;
        expectSameBits(dataOf(out.results[0]), dataOf(want.results[0]));
        EXPECT_EQ(dataOf(out.results[3])[6], 5) << memory;
        EXPECT_EQ(dataOf(out.results[3])[1], 5) << memory;
    }
}

TEST(Options, ANaNOrAValueOutOfRangeIsRefusedBeforeFunIsCalled)
{
    const double nan = std::nan("");
    for (int k = 0; k < 7; ++k) {
        // NaN is refused for all seven options and -1 for all but ObjectiveLimit. 0.5 is refused
        // for options 0, 1 and 6, which are counts. Of the 7 × 3 = 21 combinations, 5 are skipped
        // and 16 run.
        for (double bad : {nan, -1.0, 0.5}) {
            if (bad == 0.5 && (k >= 2 && k <= 5)) {
                continue;  // a tolerance or ObjectiveLimit of 0.5 is fine
            }
            if (bad == -1.0 && k == 5) {
                continue;  // so is an ObjectiveLimit of -1
            }
            std::vector<double> settings = row(options());
            settings[k] = bad;
            Fixture fx(2, {2, 1});
            const Outcome out = fx.run(settings);
            EXPECT_TRUE(out.failed) << "option " << k << " = " << bad;
            EXPECT_EQ(out.error.id, "lbfgs_driver:refused") << "option " << k << " = " << bad;
            EXPECT_EQ(fx.calls, 0) << "option " << k << " = " << bad;
        }
    }
}

TEST(Defaults, AreMinimizeOptionsDefaults)
{
    Host host;
    // Code 0 asks for the defaults in the order of the options row, as a single output.
    const Outcome out = host.call(1, {host.array("code", {1, 1}, {0})});
    ASSERT_FALSE(out.failed) << out.error.id;
    const quasidir::MinimizeOptions d;
    EXPECT_EQ(dataOf(out.result),
              (std::vector<double>{d.maxIterations, d.maxFunctionEvaluations, d.optimalityTolerance,
                                   d.functionTolerance, d.stepTolerance, d.objectiveLimit,
                                   static_cast<double>(d.memory)}));
}

// Each bad call is refused by identifier before any data is read and
// before any callback.
struct BadCall {
    const char* name;
    // A function rather than a ready list, because the arrays must be made by the host of the
    // fixture that the call runs in.
    std::function<std::vector<mxArray*>(Fixture&)> inputs;
    const char* id;
};

// Each entry breaks one rule, so the identifier points to one check. The options are zeros, and a
// Memory of 0 would itself be refused as lbfgs_driver:refused; getting another identifier shows
// that these checks come before the values are looked at.
const BadCall kBadCalls[] = {
    {"three inputs",
     [](Fixture& f) {
         return std::vector<mxArray*>{f.fun, f.host.array("x0", {1, 1}, {1}),
                                      f.host.zeros("o", {1, 7}, 7)};
     },
     "lbfgs_driver:inputCount"},
    {"fun not a handle",
     [](Fixture& f) {
         return std::vector<mxArray*>{f.host.array("fun", {1, 1}, {1}),
                                      f.host.array("x0", {1, 1}, {1}), f.host.zeros("o", {1, 7}, 7),
                                      f.checker};
     },
     "lbfgs_driver:notFunction"},
    {"checker not a handle",
     [](Fixture& f) {
         return std::vector<mxArray*>{f.fun, f.host.array("x0", {1, 1}, {1}),
                                      f.host.zeros("o", {1, 7}, 7),
                                      f.host.array("checker", {1, 1}, {1})};
     },
     "lbfgs_driver:notFunction"},
    {"x0 complex",
     [](Fixture& f) {
         mxArray* x0 = f.host.array("x0", {1, 1}, {1});
         x0->isComplex = true;
         return std::vector<mxArray*>{f.fun, x0, f.host.zeros("o", {1, 7}, 7), f.checker};
     },
     "lbfgs_driver:notRealDouble"},
    {"options sparse",
     [](Fixture& f) {
         mxArray* o = f.host.zeros("o", {1, 7}, 7);
         o->isSparse = true;
         return std::vector<mxArray*>{f.fun, f.host.array("x0", {1, 1}, {1}), o, f.checker};
     },
     "lbfgs_driver:notRealDouble"},
    {"x0 empty",
     [](Fixture& f) {
         return std::vector<mxArray*>{f.fun, f.host.zeros("x0", {0, 1}, 0),
                                      f.host.zeros("o", {1, 7}, 7), f.checker};
     },
     "lbfgs_driver:badSize"},
    {"six options",
     [](Fixture& f) {
         // Six here and eight below enclose the required seven, so neither a shorter nor a longer
         // row passes.
         return std::vector<mxArray*>{f.fun, f.host.array("x0", {1, 1}, {1}),
                                      f.host.zeros("o", {1, 6}, 6), f.checker};
     },
     "lbfgs_driver:badSize"},
    {"eight options",
     [](Fixture& f) {
         return std::vector<mxArray*>{f.fun, f.host.array("x0", {1, 1}, {1}),
                                      f.host.zeros("o", {1, 8}, 8), f.checker};
     },
     "lbfgs_driver:badSize"},
    {"code 3",
     [](Fixture& f) {
         return std::vector<mxArray*>{f.host.array("code", {1, 1}, {3})};
     },
     "lbfgs_driver:badCall"},
};

TEST(BadCalls, AreRefusedByIdentifierBeforeAnythingIsReadOrCalled)
{
    for (const BadCall& c : kBadCalls) {
        // A new fixture for each entry starts the counters at 0 and the log empty, so nothing
        // carries over from the entry before.
        Fixture fx(1, {1, 1});
        const Outcome out = fx.host.call(6, c.inputs(fx));
        EXPECT_TRUE(out.failed) << c.name;
        EXPECT_EQ(out.error.id, c.id) << c.name;
        EXPECT_EQ(fx.calls + fx.checks + fx.observed, 0) << c.name;
        for (const std::string& line : fx.host.log) {
            // rfind with position 0 matches only at the start of the line. Reading a code is the
            // one exception, since its value must be known before 3 can be refused.
            if (line.rfind("mxGetPr", 0) == 0) {
                EXPECT_EQ(line, "mxGetPr code") << c.name << ": only a checked code is read";
            }
        }
    }
}

}  // namespace
