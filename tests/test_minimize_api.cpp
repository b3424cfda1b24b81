// quasidir::minimize as a C++ caller meets it: a callable in place of an
// Objective, a run that has no point of its own, the reports, runs on
// several threads at once, and the progress line.
#include <gtest/gtest.h>
#include <quasidir/minimize.h>
#include <quasidir/progress.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#if !defined(__GLIBCXX__) || defined(_GLIBCXX_HAS_GTHREADS)
#include <thread>
// The __GLIBCXX__ test needs a standard header included before it, since libstdc++'s own headers
// define that macro. With libstdc++ built without thread support the threaded test is left out;
// with another standard library it is compiled.
#define QUASIDIR_TEST_THREADS 1
#endif

#include "option_names.h"
#include "test_functions.h"
#include "test_support.h"

namespace {

using quasidir::MinimizeOptions;
using quasidir::MinimizeSummary;
using quasidir::Progress;
using quasidir::RunState;
using quasidir::Termination;
using quasidir::support::bitsOf;

// Rosenbrock's function in blocks of two, with products only: the test
// library's.
void rosenbrock(int n, const double* x, double& f, double* g)
{
    quasidir::support::rosenbrock(n).fun(x, f, g);
}

// The reference objective in class form. It reports success at every call, so a run over it ends
// by the options or by the solver's own tests.
class Rosenbrock : public quasidir::Objective {
public:
    explicit Rosenbrock(int n) : n_(n) {}
    bool evaluate(const double* x, double& f, double* g) override
    {
        rosenbrock(n_, x, f, g);
        return true;
    }

private:
    int n_;
};

// n must be even: each pass writes x[i] and x[i + 1]. For n = 4 the result is {-1.2, 1, -1.2, 1}.
std::vector<double> start(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i += 2) {
        x[i] = -1.2;
        x[i + 1] = 1;
    }
    return x;
}

// x and g serve as input and output: x holds the start before the run and the final point after
// it, and both must have n elements because minimize gets bare pointers to them.
struct Outcome {
    std::vector<double> x, g;
    MinimizeSummary summary;
};

// A run through the Objective class, the reference for the bits.
Outcome classRun(int n, const MinimizeOptions& o)
{
    Outcome r;
    r.x = start(n);
    r.g.assign(r.x.size(), 0);
    Rosenbrock f(n);
    quasidir::minimize(f, n, r.x.data(), r.g.data(), o, r.summary);
    return r;
}

// Comparing bits rather than values makes the check exact to the last digit. The message text is
// not compared here; the threaded test does that itself.
void expectSameRun(const Outcome& a, const Outcome& b, const std::string& what)
{
    EXPECT_EQ(bitsOf(a.x), bitsOf(b.x)) << what;
    EXPECT_EQ(bitsOf(a.g), bitsOf(b.g)) << what;
    EXPECT_EQ(bitsOf(a.summary.f), bitsOf(b.summary.f)) << what;
    EXPECT_EQ(a.summary.funcCount, b.summary.funcCount) << what;
    EXPECT_EQ(a.summary.termination, b.summary.termination) << what;
}

TEST(MinimizeApi, TakesAnyCallableAsTheObjectiveClassGivesIt)
{
    const int n = 4;
    MinimizeOptions o;
    o.memory = 5;
    const Outcome want = classRun(n, o);
    // Flag 3 is the function tolerance. Without this check a reference run that stopped early for
    // another reason could still match the other forms and prove little.
    ASSERT_EQ(want.summary.exitFlag, 3);

    // n is a const int with a constant initializer, so the lambdas can pass its value without
    // capturing it. That keeps the lambda assigned to the function pointer below free of captures,
    // as the conversion requires.
    auto voidLambda = [](const double* x, double& f, double* g) { rosenbrock(n, x, f, g); };
    int calls = 0;
    auto boolLambda = [&calls](const double* x, double& f, double* g) {
        ++calls;
        rosenbrock(n, x, f, g);
        return true;
    };
    std::function<void(const double*, double&, double*)> function = voidLambda;
    // The call operator is not const and changes a member, so this form also checks that minimize
    // accepts a callable it has to call as non-const.
    struct Functor {
        int calls = 0;
        void operator()(const double* x, double& f, double* g)
        {
            ++calls;
            rosenbrock(n, x, f, g);
        }
    } functor;
    void (*pointer)(const double*, double&, double*) = [](const double* x, double& f, double* g) {
        rosenbrock(n, x, f, g);
    };

    // Each form sits in a std::function taking an Outcome, so one loop can run callables of
    // unrelated types. The wrappers capture by reference and must be run while the locals above
    // still exist.
    const std::vector<std::pair<const char*, std::function<void(Outcome&)>>> forms = {
        {"a lambda returning void",
         [&](Outcome& r) {
             quasidir::minimize(voidLambda, n, r.x.data(), r.g.data(), o, r.summary);
         }},
        {"a lambda returning bool",
         [&](Outcome& r) {
             quasidir::minimize(boolLambda, n, r.x.data(), r.g.data(), o, r.summary);
         }},
        {"a temporary lambda",
         [&](Outcome& r) {
             quasidir::minimize(
                 [](const double* x, double& f, double* g) { rosenbrock(n, x, f, g); }, n,
                 r.x.data(), r.g.data(), o, r.summary);
         }},
        {"a std::function",
         [&](Outcome& r) {
             quasidir::minimize(function, n, r.x.data(), r.g.data(), o, r.summary);
         }},
        {"a functor with state",
         [&](Outcome& r) { quasidir::minimize(functor, n, r.x.data(), r.g.data(), o, r.summary); }},
        {"a function pointer",
         [&](Outcome& r) { quasidir::minimize(pointer, n, r.x.data(), r.g.data(), o, r.summary); }},
    };
    for (const auto& form : forms) {
        // A new Outcome for each form: x is overwritten by a run, so reusing it would start the
        // next form at the previous solution.
        Outcome r;
        r.x = start(n);
        r.g.assign(r.x.size(), 0);
        form.second(r);
        expectSameRun(r, want, form.first);
    }
    EXPECT_EQ(calls, want.summary.funcCount) << "the lambda itself was called, not a copy";
    // The count is a member of the functor, so calls made on a copy would leave it at 0 here.
    EXPECT_EQ(functor.calls, want.summary.funcCount) << "the functor itself was called";
}

TEST(MinimizeApi, ACallableThatReturnsFalseEndsTheRun)
{
    int calls = 0;
    auto fun = [&calls](const double* x, double& f, double* g) {
        rosenbrock(2, x, f, g);
        // Calls 1 to 4 return true and the fifth returns false, after f and g have been filled
        // with good values. The failed call still counts, hence the funcCount of 5 below.
        return ++calls < 5;
    };
    std::vector<double> x = start(2), g(2);
    MinimizeSummary s;
    quasidir::minimize(fun, 2, x.data(), g.data(), MinimizeOptions(), s);
    EXPECT_EQ(s.termination, Termination::kObjectiveFailed);
    EXPECT_EQ(s.funcCount, 5);
    EXPECT_TRUE(s.usable) << "x0 was evaluated: the last accepted point is kept";
}

// An objective that scribbles on f and g, then fails at its first call.
enum class Failure { kNaNf, kInfG, kReturnsFalse, kThrows };

TEST(MinimizeApi, ARunWithNoPointOfItsOwnSaysSoAndGivesNothingItDidNotCompute)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> x0 = {-1.2, 1};
    struct Case {
        const char* name;
        Failure failure;
        Termination termination;
    };
    // The four failures fall into two groups. A NaN or infinite value comes from a call that
    // finished, so its results are handed back; a false or a throw means the call gave no result,
    // so NaN is handed back.
    const Case cases[] = {
        {"NaN f at x0", Failure::kNaNf, Termination::kNotFiniteAtX0},
        {"an infinite g at x0", Failure::kInfG, Termination::kNotFiniteAtX0},
        {"false at x0", Failure::kReturnsFalse, Termination::kObjectiveFailed},
        {"a throw at x0", Failure::kThrows, Termination::kInterrupted},
    };
    for (const Case& c : cases) {
        std::vector<double> x = x0;
        std::vector<double> g = {-7, -7};  // what the caller had there
        // Records the address the objective was given. It is compared with x.data() after the run
        // but not read through, since the buffer behind it may be gone by then.
        const double* seen = nullptr;
        auto fun = [&](const double* at, double& f, double* gv) {
            seen = at;
            // Finite, recognizable values are written before the failure is chosen. If those of a
            // refused call leaked into the summary or into g, they would show up as 1e300, 2e300
            // or 3e300.
            f = 1e300;
            gv[0] = 2e300;
            gv[1] = 3e300;
            switch (c.failure) {
                case Failure::kNaNf:
                    f = nan;
                    return true;
                case Failure::kInfG:
                    f = 1;
                    // One infinite component is enough to refuse x0. gv[0] stays at 2e300, which
                    // the check of g[0] below relies on.
                    gv[1] = HUGE_VAL;
                    return true;
                case Failure::kReturnsFalse:
                    return false;
                case Failure::kThrows:
                    throw std::runtime_error("at x0");
            }
            // Not reached for the four enumerators, since each case returns or throws.
            return true;
        };
        MinimizeSummary s;
        s.f = 5;  // stale values of an earlier run must not survive
        s.firstOrderOptimality = 5;
        bool threw = false;
        // One case of four throws, so the exception is noted in a flag and compared with the case,
        // and the summary checks below then serve all four.
        try {
            quasidir::minimize(fun, 2, x.data(), g.data(), MinimizeOptions(), s);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.failure == Failure::kThrows) << c.name;
        EXPECT_EQ(s.termination, c.termination) << c.name;
        EXPECT_EQ(s.exitFlag, -4) << c.name << ": not 0, the flag of a spent budget";
        EXPECT_EQ(quasidir::exitFlag(c.termination), -4) << c.name;
        EXPECT_FALSE(s.usable) << c.name;
        EXPECT_EQ(s.funcCount, 1) << c.name;
        EXPECT_EQ(s.iterations, 0) << c.name;
        EXPECT_EQ(bitsOf(x), bitsOf(x0)) << c.name << ": x stays x0";
        EXPECT_NE(seen, x.data()) << c.name << ": the objective gets the run's copy of x0";
        if (c.termination == Termination::kNotFiniteAtX0) {
            // f and g are what the objective computed at x0.
            EXPECT_EQ(bitsOf(g[0]), bitsOf(2e300)) << c.name;
            // In the NaN case f is the NaN written last; in the infinite g case it is 1, which
            // replaced the 1e300.
            EXPECT_EQ(bitsOf(s.f), bitsOf(c.failure == Failure::kNaNf ? nan : 1.0)) << c.name;
        } else {
            // Nothing of the failed call: f, g and the optimality are NaN.
            EXPECT_EQ(bitsOf(g), bitsOf(std::vector<double>{nan, nan})) << c.name;
            // NaN compares unequal to itself, so the check has to go through the bits.
            EXPECT_EQ(bitsOf(s.f), bitsOf(nan)) << c.name;
            EXPECT_EQ(bitsOf(s.firstOrderOptimality), bitsOf(nan)) << c.name;
            EXPECT_NE(s.message.find("before"), std::string::npos) << c.name << ": " << s.message;
        }
    }
    // Against a spent budget: one call, x0 kept, flag 0, a usable point.
    std::vector<double> x = x0, g(2);
    MinimizeOptions once;
    // The single call is spent on x0 itself. The values there are finite, so the run has a point
    // to return and gets flag 0 instead of -4.
    once.maxFunctionEvaluations = 1;
    MinimizeSummary s;
    Rosenbrock f(2);
    quasidir::minimize(f, 2, x.data(), g.data(), once, s);
    EXPECT_EQ(s.termination, Termination::kMaxFunctionEvaluations);
    EXPECT_EQ(s.exitFlag, 0);
    EXPECT_TRUE(s.usable);
    EXPECT_EQ(s.funcCount, 1);
}

TEST(MinimizeApi, AnExceptionLaterKeepsTheLastPointWithFlagMinusFour)
{
    int calls = 0;
    auto fun = [&calls](const double* x, double& f, double* g) {
        // The throw comes before rosenbrock is called, so the sixth call writes nothing to f or g.
        // The five calls before it succeed.
        if (++calls == 6) {
            throw std::runtime_error("later");
        }
        rosenbrock(2, x, f, g);
    };
    std::vector<double> x = start(2), g(2);
    MinimizeSummary s;
    EXPECT_THROW(quasidir::minimize(fun, 2, x.data(), g.data(), MinimizeOptions(), s),
                 std::runtime_error);
    EXPECT_EQ(s.termination, Termination::kInterrupted);
    EXPECT_EQ(s.exitFlag, -4);
    EXPECT_TRUE(s.usable);
    double f = 0;
    std::vector<double> gx(2);
    // Evaluating again at the returned x shows that x, f and g belong to one point. Bits of f or g
    // kept from another trial point would differ.
    rosenbrock(2, x.data(), f, gx.data());
    EXPECT_EQ(bitsOf(s.f), bitsOf(f)) << "f and g are those of x";
    EXPECT_EQ(bitsOf(g), bitsOf(gx));
}

TEST(MinimizeApi, MessagesNameTheCppOptionsAndMapToMatlabsNames)
{
    // A run for each termination whose message names an option.
    struct Case {
        Termination termination;
        std::function<void(MinimizeOptions&)> set;
        const char* cxx;
        const char* matlab;
    };
    // The first case runs on the defaults. A tolerance of 1e300 is met by the ordinary gradient at
    // the start, and an objective limit of 1 is passed on the way down, as f starts at 100 *
    // 0.44^2 + 2.2^2 = 24.2 and heads for 0.
    const Case cases[] = {
        {Termination::kFunctionTolerance, [](MinimizeOptions&) {},
         "MinimizeOptions::functionTolerance = 1e-12", "FunctionTolerance (TolFun) = 1e-12"},
        {Termination::kMaxIterations, [](MinimizeOptions& o) { o.maxIterations = 3; },
         "MinimizeOptions::maxIterations = 3", "MaxIterations (MaxIter) = 3"},
        {Termination::kMaxFunctionEvaluations,
         [](MinimizeOptions& o) { o.maxFunctionEvaluations = 1; },
         "MinimizeOptions::maxFunctionEvaluations = 1", "MaxFunctionEvaluations (MaxFunEvals) = 1"},
        {Termination::kOptimality, [](MinimizeOptions& o) { o.optimalityTolerance = 1e300; },
         "MinimizeOptions::optimalityTolerance = 1e+300", "OptimalityTolerance (TolFun) = 1e+300"},
        {Termination::kObjectiveLimit, [](MinimizeOptions& o) { o.objectiveLimit = 1; },
         "MinimizeOptions::objectiveLimit = 1", "ObjectiveLimit = 1"},
    };
    for (const Case& c : cases) {
        MinimizeOptions o;
        c.set(o);
        const Outcome r = classRun(2, o);
        // A wrong termination would carry another option's message, so the test stops here instead
        // of searching it.
        ASSERT_EQ(r.summary.termination, c.termination) << r.summary.message;
        EXPECT_NE(r.summary.message.find(c.cxx), std::string::npos) << r.summary.message;
        const std::string matlab = quasidir::names::inMatlabNames(r.summary.message);
        EXPECT_NE(matlab.find(c.matlab), std::string::npos) << matlab;
        // The translation must leave no C++ option name behind, beyond adding the MATLAB one.
        EXPECT_EQ(matlab.find("MinimizeOptions"), std::string::npos) << matlab;
    }
}

TEST(MinimizeApi, TheReportsGiveEveryCountAndTolerance)
{
    MinimizeOptions o;
    o.memory = 5;
    o.stepTolerance = 3e-13;
    const Outcome r = classRun(2, o);
    const MinimizeSummary& s = r.summary;
    ASSERT_EQ(s.exitFlag, 3);
    char head[128];
    // The counts are doubles, so they are printed with %.0f, which gives them without a decimal
    // point.
    std::snprintf(head, sizeof head, "flag 3 (function tolerance), %.0f iterations, %.0f calls, ",
                  s.iterations, s.funcCount);
    const std::string brief = s.briefReport();
    // rfind with position 0 can match at the very start alone, so this tests that the report
    // begins with head.
    EXPECT_EQ(brief.rfind(head, 0), 0U) << brief;
    EXPECT_EQ(brief.substr(brief.size() - s.message.size()), s.message);
    EXPECT_EQ(brief.find('\n'), std::string::npos);

    const std::string full = s.fullReport();
    char f17[64];
    // 17 significant digits identify a double exactly. The newline in the pattern makes sure that
    // no further text follows the number.
    std::snprintf(f17, sizeof f17, "%.17g\n", s.f);
    char counts[2][96];
    std::snprintf(counts[0], sizeof counts[0], "%.0f of maxIterations 10000", s.iterations);
    std::snprintf(counts[1], sizeof counts[1], "%.0f of maxFunctionEvaluations 200", s.funcCount);
    // Patterns ending in a newline pin the whole value: "2\n" for the variables would not match
    // 20.
    for (const std::string& part :
         {std::string(f17), std::string(counts[0]), std::string(counts[1]), s.message,
          std::string("exit flag 3"), std::string("variables               2\n"),
          std::string("at most 5 (memory 5)"), std::string("optimalityTolerance     1e-12\n"),
          std::string("functionTolerance       1e-12\n"),
          std::string("stepTolerance           3e-13\n"),
          std::string("objectiveLimit          -1e+20\n"),
          std::string("usable                  yes")}) {
        EXPECT_NE(full.find(part), std::string::npos) << "missing \"" << part << "\" in\n" << full;
    }
    EXPECT_EQ(full.back(), '\n');

    // f's noise as measured, or that it was not.
    MinimizeSummary measured = s;
    measured.noise = 1.25e-9;
    EXPECT_NE(measured.fullReport().find("noise of f              1.25e-09, as the line searches"),
              std::string::npos)
        << measured.fullReport();
    MinimizeSummary unmeasured = s;
    unmeasured.noise = 0;
    EXPECT_NE(unmeasured.fullReport().find("noise of f              not measured\n"),
              std::string::npos)
        << unmeasured.fullReport();
}

#if defined(QUASIDIR_TEST_THREADS)
TEST(MinimizeApi, EightRunsOnEightThreadsGiveTheBitsOfEachAlone)
{
    // Different problems on each thread, half of them in another rounding
    // mode, which the objective's own arithmetic follows: each must give
    // the bits of the same run alone, in the same mode, and leave its
    // thread's mode as it found it.
    const int modes[2] = {FE_TONEAREST, FE_UPWARD};
    // Even k runs in round-to-nearest and odd k upward. n goes from 20000 to 48000 and memory from
    // 3 to 10, so no two runs share a problem size.
    auto job = [&modes](int k, Outcome& r, int& modeAfter) {
        std::fesetround(modes[k % 2]);
        const int n = 20000 + 4000 * k;
        MinimizeOptions o;
        o.memory = 3 + k;
        r = classRun(n, o);
        // The mode is read before it is put back, or the check would see the reset below instead
        // of what minimize left.
        modeAfter = std::fegetround();
        // The runs made alone share the test's own thread, so an upward mode left set would carry
        // over into later code and tests.
        std::fesetround(FE_TONEAREST);
    };
    constexpr int kRuns = 8;
    // Sized in advance, so the references given to the threads stay valid and each thread writes
    // to its own elements without a lock.
    std::vector<Outcome> alone(kRuns), together(kRuns);
    std::vector<int> modeAlone(kRuns), modeTogether(kRuns);
    for (int k = 0; k < kRuns; ++k) {
        job(k, alone[k], modeAlone[k]);
    }
    std::vector<std::thread> threads;
    for (int k = 0; k < kRuns; ++k) {
        // std::thread copies its arguments, so std::ref is needed for the results to arrive in
        // these vectors. The copied job still refers to modes, which outlives the threads because
        // they are joined below.
        threads.emplace_back(job, k, std::ref(together[k]), std::ref(modeTogether[k]));
    }
    for (std::thread& t : threads) {
        // Results may be read after the join and not before it; destroying a thread that is still
        // joinable would end the program.
        t.join();
    }
    for (int k = 0; k < kRuns; ++k) {
        const std::string what = "run " + std::to_string(k);
        expectSameRun(together[k], alone[k], what);
        EXPECT_EQ(together[k].summary.message, alone[k].summary.message) << what;
        EXPECT_EQ(modeTogether[k], modes[k % 2]) << what;
        EXPECT_GT(alone[k].summary.iterations, 10) << what << ": a run long enough to overlap";
    }
    // The upward mode changes the bits, so each thread kept its own mode.
    MinimizeOptions o;
    o.memory = 4;
    // alone[1] had n = 20000 + 4000 = 24000 and memory 3 + 1 = 4, rounding upward. The same
    // problem is solved here in round-to-nearest, the mode job restored.
    EXPECT_NE(bitsOf(alone[1].x), bitsOf(classRun(24000, o).x));
}
#endif

// A clock that the test sets.
struct FakeClock {
    double now = 0;
    // The returned function reads now through this, so the FakeClock must outlive each observer
    // using it and stay at its address.
    quasidir::ProgressObserver::Clock clock()
    {
        return [this] { return now; };
    }
};

TEST(MinimizeApi, TheProgressLineIsRewrittenAtMostOncePerInterval)
{
    FakeClock time;
    std::ostringstream out;
    quasidir::ProgressObserver progress(out, 0.25, time.clock());
    Progress p;
    auto at = [&](double t, RunState state, double iteration, double calls, double f, double opt) {
        time.now = t;
        p.iteration = iteration;
        p.funcCount = calls;
        p.f = f;
        p.firstOrderOptimality = opt;
        // The return value is false for every call, whether or not a line was written.
        EXPECT_FALSE(progress.observe(state, p));
    };
    at(100.0, RunState::kInit, 0, 1, 24.2, 215.6);
    at(100.1, RunState::kIter, 1, 3, 4.7, 12.5);  // too soon: not shown
    at(100.3, RunState::kIter, 2, 4, 4.1, 9.25);
    at(100.4, RunState::kIter, 3, 5, 3.5, 8.0);  // too soon
    at(102.0, RunState::kIter, 12345, 123456, -1.5e-300, 1e-13);
    // The last state is written although only 0.1 s have passed since the line at 102.0: the
    // interval does not hold back the final line.
    at(102.1, RunState::kDone, 12, 13, 0.5, 0.125);
    // Times count from the kInit call at 100.0. The third line is one character longer, as
    // -1.5000000000e-300 takes 18 places in a field of 17, so the final line ends with one space
    // to cover the leftover character.
    const std::string want =
        "\riteration      0  calls      1  f  2.4200000000e+01  optimality 2.16e+02  0.0 s"
        "\riteration      2  calls      4  f  4.1000000000e+00  optimality 9.25e+00  0.3 s"
        "\riteration  12345  calls 123456  f -1.5000000000e-300  optimality 1.00e-13  2.0 s"
        "\riteration     12  calls     13  f  5.0000000000e-01  optimality 1.25e-01  2.1 s \n";
    EXPECT_EQ(out.str(), want);

    // A second run has its own clock; the line goes to a FILE* as well.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    quasidir::ProgressObserver toFile(file, 1.0, time.clock());
    time.now = 7;
    toFile.observe(RunState::kInit, p);
    // 0.5 s after the first line with an interval of 1 s, so nothing is written. The file should
    // hold the lines for 7 and 9, at 0.0 s and 2.0 s.
    time.now = 7.5;
    toFile.observe(RunState::kIter, p);
    time.now = 9;
    toFile.observe(RunState::kDone, p);
    // A stream open for update has to be repositioned between writing and reading; this also goes
    // back to the first byte.
    std::rewind(file);
    char text[512] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const std::string line =
        "iteration     12  calls     13  f  5.0000000000e-01  optimality 1.25e-01";
    // Both lines have the same length, so no space comes before the newline here. Using got as the
    // length compares everything that was read.
    EXPECT_EQ(std::string(text, got), "\r" + line + "  0.0 s\r" + line + "  2.0 s\n");
}

TEST(MinimizeApi, TheProgressObserverFollowsARun)
{
    FakeClock time;
    std::ostringstream out;
    quasidir::ProgressObserver progress(out, 0.0, time.clock());
    std::vector<double> x = start(2), g(2);
    MinimizeSummary s;
    Rosenbrock f(2);
    quasidir::minimize(f, 2, x.data(), g.data(), MinimizeOptions(), s, &progress);
    const std::string text = out.str();
    // Interval 0: a line at x0, one per iteration and the final one.
    std::size_t lines = 0;
    // Each line starts with a carriage return, so counting those counts the lines.
    for (char c : text) {
        lines += c == '\r';
    }
    // The 2 are the lines for x0 and for the end; a run of 3 iterations would give 5.
    EXPECT_EQ(lines, static_cast<std::size_t>(s.iterations) + 2);
    char last[160];
    std::snprintf(last, sizeof last, "\riteration %6.0f  calls %6.0f  f %17.10e  optimality %8.2e",
                  s.iterations, s.funcCount, s.f, s.firstOrderOptimality);
    const std::size_t at = text.rfind('\r');
    // Compares just the length of last, from the final carriage return on, which leaves the
    // elapsed time after it out of the check.
    EXPECT_EQ(text.compare(at, std::string(last).size(), last), 0) << text.substr(at);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
