// quasidir::minimize: the runs that lbfgs_minimize's m-code driver made,
// bit for bit (tests/vectors/minimizer_runs.txt); each way a run ends; the
// budget; callbacks that stop, fail or throw; memory; the caller's
// floating-point mode.
#include <gtest/gtest.h>
#include <quasidir/minimize.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "option_names.h"
#include "test_functions.h"
#include "test_support.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define QUASIDIR_TEST_MXCSR 1
#endif

namespace {

using quasidir::MinimizeOptions;
using quasidir::MinimizeSummary;
using quasidir::Progress;
using quasidir::RunState;
using quasidir::Termination;
using quasidir::support::bitsOf;

using Fun = std::function<void(const std::vector<double>& x, double& f, std::vector<double>& g)>;

// An objective from a function of vectors, counting its calls.
class Counted : public quasidir::Objective {
public:
    Counted(int n, Fun fun) : n_(n), fun_(std::move(fun)), x_(n), g_(n) {}
    bool evaluate(const double* x, double& f, double* g) override
    {
        ++calls;
        x_.assign(x, x + n_);
        fun_(x_, f, g_);
        std::copy(g_.begin(), g_.end(), g);
        return true;
    }
    int calls = 0;

private:
    int n_;
    Fun fun_;
    std::vector<double> x_, g_;
};

// Octave's v^2 and v.^2, which call pow: not always the rounded v*v (on
// this glibc, pow(-0x1.06a31db5dce84p-1, 2) is one unit below it). The
// exponent is opaque, so that the compiler cannot make pow(v, 2) a product.
double sq(double v)
{
    static volatile double two = 2;
    return std::pow(v, two);
}

// The test problems, with the arithmetic of tests/support/mgh_problems.m
// and minimizer_runs.m in the same order, so that f and g have the bits of
// the m-code's.
void rosenbrock(const std::vector<double>& x, double& f, std::vector<double>& g)
{
    f = 0;
    for (std::size_t i = 0; i + 1 < x.size(); i += 2) {
        const double a = sq(x[i]);
        const double t = x[i + 1] - a;
        const double u = 1 - x[i];
        const double v = 100 * sq(t);
        const double w = sq(u);
        f += v + w;
        const double p = -400 * t;
        const double q = p * x[i];
        const double r = 2 * u;
        g[i] = q - r;
        g[i + 1] = 200 * t;
    }
}

void wood(const std::vector<double>& x, double& f, std::vector<double>& g)
{
    const double a = x[1] - sq(x[0]);
    const double b = x[3] - sq(x[2]);
    const double c = x[1] + x[3] - 2;
    const double e = x[1] - x[3];
    const double t1 = 100 * sq(a);
    const double t2 = sq(1 - x[0]);
    const double t3 = 90 * sq(b);
    const double t4 = sq(1 - x[2]);
    const double t5 = 10 * sq(c);
    const double t6 = 0.1 * sq(e);
    f = t1 + t2 + t3 + t4 + t5 + t6;
    const double g0a = -400 * x[0];
    const double g0b = g0a * a;
    g[0] = g0b - 2 * (1 - x[0]);
    const double g1a = 200 * a;
    const double g1b = 20 * c;
    g[1] = g1a + g1b + 0.2 * e;
    const double g2a = -360 * x[2];
    const double g2b = g2a * b;
    g[2] = g2b - 2 * (1 - x[2]);
    const double g3a = 180 * b;
    g[3] = g3a + g1b - 0.2 * e;
}

void helical(const std::vector<double>& x, double& f, std::vector<double>& g)
{
    const double pi = 3.141592653589793;
    const double twopi = 2 * pi;
    const double theta = std::atan2(x[1], x[0]) / twopi;
    const double r2 = sq(x[0]) + sq(x[1]);
    const double r = std::sqrt(r2);
    const double f1 = 10 * (x[2] - 10 * theta);
    const double f2 = 10 * (r - 1);
    f = sq(f1) + sq(f2) + sq(x[2]);
    const double den = twopi * sq(r);
    const double dt0 = -x[1] / den;
    const double dt1 = x[0] / den;
    const double a0 = 2 * f1;
    const double b0 = -100 * dt0;
    const double c0 = 2 * f2;
    const double e0 = c0 * 10;
    const double h0 = e0 * x[0];
    g[0] = a0 * b0 + h0 / r;
    const double b1 = -100 * dt1;
    const double h1 = e0 * x[1];
    g[1] = a0 * b1 + h1 / r;
    const double f20 = 20 * f1;
    g[2] = f20 + 2 * x[2];
}

void brown(const std::vector<double>& x, double& f, std::vector<double>& g)
{
    const double r0 = x[0] - 1e6;
    const double r1 = x[1] - 2e-6;
    const double p = x[0] * x[1];
    const double r2 = p - 2;
    f = 0;
    f += sq(r0);
    f += sq(r1);
    f += sq(r2);
    const double q0 = r2 * x[1];
    const double q1 = r2 * x[0];
    g[0] = 2 * (r0 + q0);
    g[1] = 2 * (r1 + q1);
}

void logcosh(const std::vector<double>& x, double& f, std::vector<double>& g)
{
    const double n = static_cast<double>(x.size());
    f = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = x[i] - static_cast<double>(i + 1) / n;
        const double a = std::fabs(r);
        const double e = std::exp(-2 * a);
        const double l = std::log1p(e);
        const double t = a + l;
        f += t - std::log(2.0);
        g[i] = std::tanh(r);
    }
}

void wrongSign(const std::vector<double>& x, double& f, std::vector<double>& g)
{
    f = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        f += sq(x[i]);
        g[i] = -2 * x[i];
    }
}

void stepped(const std::vector<double>& x, double& f, std::vector<double>& g)
{
    const double scale = 1048576;  // 2^20
    const double q = sq(x[0]) + 10 * sq(x[1]);
    f = std::round(q * scale) / scale;
    g[0] = 2 * x[0];
    g[1] = 20 * x[1];
}

void walled(const std::vector<double>& x, double& f, std::vector<double>& g)
{
    const double a = sq(x[0] - 1.4) + sq(x[1] - 1.4);
    const double b = 4 * x[0];
    const double c = 4 * x[1];
    f = a - b - c;
    g[0] = 2 * (x[0] - 1.4) - 4;
    g[1] = 2 * (x[1] - 1.4) - 4;
    if (x[0] > 1.5 || x[1] > 1.5) {
        f = HUGE_VAL;
        g[0] = g[1] = std::numeric_limits<double>::quiet_NaN();
    }
}

// sum of sqrt(1 + r^2), r = x - (1, -2, 0.5), times scale, plus offset.
Fun softAbs(double offset, double scale)
{
    return [offset, scale](const std::vector<double>& x, double& f, std::vector<double>& g) {
        const double centre[3] = {1, -2, 0.5};
        double q[3];
        for (int i = 0; i < 3; ++i) {
            const double r = x[i] - centre[i];
            q[i] = std::sqrt(1 + sq(r));
            const double ratio = r / q[i];
            g[i] = scale * ratio;
        }
        const double sum = q[0] + q[1] + q[2];
        f = offset + scale * sum;
    };
}

std::vector<double> repeated(std::vector<double> block, int times)
{
    std::vector<double> x;
    for (int k = 0; k < times; ++k) {
        x.insert(x.end(), block.begin(), block.end());
    }
    return x;
}

// One run of the record: its name and label there, the problem and its
// options.
struct Recorded {
    const char* name;
    const char* label;
    Fun fun;
    std::vector<double> x0;
    MinimizeOptions options;
};

MinimizeOptions with(std::function<void(MinimizeOptions&)> set)
{
    MinimizeOptions o;
    set(o);
    return o;
}

const MinimizeOptions kDefaults;
const MinimizeOptions kZero = with(
    [](MinimizeOptions& o) { o.optimalityTolerance = o.functionTolerance = o.stepTolerance = 0; });

// Names built at run time, kept for the runs' pointers to them.
std::deque<std::string> names_, labels_;

std::vector<Recorded> recordedRuns()
{
    const std::vector<double> rosen2 = {-1.2, 1};
    const std::vector<double> rosen1000 = repeated({-1.2, 1}, 500);
    std::vector<Recorded> runs = {
        {"Rosenbrock, n = 2", "defaults", rosenbrock, rosen2, kDefaults},
        {"Rosenbrock, n = 2", "TolFun 0, TolX 0", rosenbrock, rosen2, kZero},
        {"Rosenbrock, n = 1000", "defaults", rosenbrock, rosen1000, kDefaults},
        {"Rosenbrock, n = 1000", "TolFun 0, TolX 0", rosenbrock, rosen1000, kZero},
        {"Wood", "defaults", wood, {-3, -1, -3, -1}, kDefaults},
        {"Wood", "TolFun 0, TolX 0", wood, {-3, -1, -3, -1}, kZero},
        {"Helical valley", "defaults", helical, {-1, 0, 0}, kDefaults},
        {"Helical valley", "TolFun 0, TolX 0", helical, {-1, 0, 0}, kZero},
        {"Brown badly scaled", "defaults", brown, {1, 1}, kDefaults},
        {"Brown badly scaled", "TolFun 0, TolX 0", brown, {1, 1}, kZero},
        {"Rosenbrock, n = 10000", "defaults", rosenbrock, repeated({-1.2, 1}, 5000), kDefaults},
        {"Rosenbrock from (-1200, 1000)", "defaults", rosenbrock, {-1200, 1000}, kDefaults},
        {"Rosenbrock from (-1200, 1000)", "TolFun 0, TolX 0", rosenbrock, {-1200, 1000}, kZero},
        {"Rosenbrock, n = 100, far start", "defaults", rosenbrock, repeated({-1200, 1000}, 50),
         kDefaults},
        {"Rosenbrock, n = 100, far start", "TolFun 0, TolX 0", rosenbrock,
         repeated({-1200, 1000}, 50), kZero},
        {"Wood, far start", "defaults", wood, {-30, -10, -30, -10}, kDefaults},
        {"Wood, far start", "TolFun 0, TolX 0", wood, {-30, -10, -30, -10}, kZero},
        {"Log-cosh, n = 1000, from 1000", "defaults", logcosh, std::vector<double>(1000, 1000),
         kDefaults},
        {"Log-cosh, n = 1000, from 1000", "TolFun 0, TolX 0", logcosh,
         std::vector<double>(1000, 1000), kZero},
        {"Helical valley, far start", "defaults", helical, {-10, 10, 10}, kDefaults},
        {"Helical valley, far start", "TolFun 0, TolX 0", helical, {-10, 10, 10}, kZero},
        {"Wrong-sign gradient", "defaults", wrongSign, {1, -2, 3}, kDefaults},
        {"Stepped quadratic", "defaults", stepped, {3, -1}, kDefaults},
        {"Walled quadratic", "defaults", walled, {1, 1}, kDefaults},
    };
    // The options that change a run.
    struct Variant {
        const char* label;
        MinimizeOptions options;
    };
    const Variant variants[] = {
        {"Memory 1", with([](MinimizeOptions& o) { o.memory = 1; })},
        {"Memory 3", with([](MinimizeOptions& o) { o.memory = 3; })},
        {"MaxIter 7", with([](MinimizeOptions& o) { o.maxIterations = 7; })},
        {"MaxFunEvals 13", with([](MinimizeOptions& o) { o.maxFunctionEvaluations = 13; })},
        {"TolFun 1e-6, TolX 1e-6", with([](MinimizeOptions& o) {
             o.optimalityTolerance = o.functionTolerance = o.stepTolerance = 1e-6;
         })},
        {"ObjectiveLimit 1e-3", with([](MinimizeOptions& o) { o.objectiveLimit = 1e-3; })},
    };
    for (double offset : {0.0, 1e8}) {
        for (double scale : {1.0, 1e6}) {
            for (double start : {0.1, 1e4}) {
                char name[96];
                std::snprintf(name, sizeof name, "Soft abs, offset %g, scale %g, from %g", offset,
                              scale, start);
                for (int m : {3, 10}) {
                    for (double tol : {0.0, 1e-6, 1e-12}) {
                        char label[64];
                        std::snprintf(label, sizeof label, "Memory %d, TolFun %g, TolX %g", m, tol,
                                      tol);
                        MinimizeOptions o;
                        o.memory = m;
                        o.optimalityTolerance = o.functionTolerance = o.stepTolerance = tol;
                        names_.emplace_back(name);
                        labels_.emplace_back(label);
                        runs.push_back({names_.back().c_str(),
                                        labels_.back().c_str(),
                                        softAbs(offset, scale),
                                        {start, -start, 0.3 * start},
                                        o});
                    }
                }
            }
        }
    }
    for (const Variant& v : variants) {
        runs.push_back({"Rosenbrock, n = 2", v.label, rosenbrock, rosen2, v.options});
        runs.push_back({"Rosenbrock, n = 1000", v.label, rosenbrock, rosen1000, v.options});
        runs.push_back({"Wood", v.label, wood, {-3, -1, -3, -1}, v.options});
        runs.push_back({"Helical valley", v.label, helical, {-1, 0, 0}, v.options});
    }
    return runs;
}

// A run of the record: its line without the digests, "flag F, I iterations,
// C calls | message | f <hex> | x <hex>..." (x only where n <= 10), and
// the bits of f at each iteration, where the record keeps them.
struct RecordedRun {
    std::string line;
    double iterations = 0;
    double calls = 0;
    bool kept = false;
    std::vector<std::string> each;
};

std::map<std::string, RecordedRun> readRecord()
{
    std::ifstream in(QUASIDIR_MINIMIZER_RUNS);
    std::map<std::string, RecordedRun> runs;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t bar; (bar = line.find(" | ", start)) != std::string::npos;
             start = bar + 3) {
            fields.push_back(line.substr(start, bar - start));
        }
        fields.push_back(line.substr(start));
        if (fields.size() != 8) {
            continue;
        }
        RecordedRun r;
        const std::string x = fields[5].rfind("x md5", 0) == 0 ? "" : " | " + fields[5];
        r.line = fields[2] + " | " + fields[3] + " | " + fields[4] + x;
        int flag = 0, iterations = 0, calls = 0;
        std::sscanf(fields[2].c_str(), "flag %d, %d iterations, %d calls", &flag, &iterations,
                    &calls);
        r.iterations = iterations;
        r.calls = calls;
        const std::string each = fields[7].substr(fields[7].find(": ") + 2);
        r.kept = each != "not kept";
        std::istringstream words(each == "none" ? "" : each);
        for (std::string w; words >> w;) {
            r.each.push_back(w);
        }
        runs[fields[0] + " | " + fields[1]] = r;
    }
    return runs;
}

std::string hex(double v)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bitsOf(v)));
    return text;
}

std::string describe(const MinimizeSummary& s, const std::vector<double>& x)
{
    std::ostringstream out;
    // The record is lbfgs_minimize's: its messages name MATLAB's options.
    out << "flag " << s.exitFlag << ", " << s.iterations << " iterations, " << s.funcCount
        << " calls | " << quasidir::names::inMatlabNames(s.message) << " | f " << hex(s.f);
    if (x.size() <= 10) {
        out << " | x";
        for (double v : x) {
            out << ' ' << hex(v);
        }
    }
    return out.str();
}

struct Outcome {
    std::vector<double> x, g;
    MinimizeSummary summary;
    int calls = 0;
};

Outcome runOf(const Fun& fun, std::vector<double> x0, const MinimizeOptions& options,
              quasidir::Observer* observer = nullptr)
{
    Outcome r;
    const int n = static_cast<int>(x0.size());
    Counted objective(n, fun);
    r.x = std::move(x0);
    r.g.assign(r.x.size(), 0);
    quasidir::minimize(objective, n, r.x.data(), r.g.data(), options, r.summary, observer);
    r.calls = objective.calls;
    return r;
}

// Where this machine's maths library gives other bits than the one that
// the record pins (tests/vectors/libm_pinned.txt), the first such call;
// empty where it gives the same.
std::string libmDiffers()
{
    std::ifstream in(QUASIDIR_LIBM_PINNED);
    std::string line;
    int read = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        char name[16];
        unsigned long long arg = 0, want = 0;
        if (std::sscanf(line.c_str(), "%15s %llx %llx", name, &arg, &want) != 3) {
            continue;
        }
        double x;
        std::memcpy(&x, &arg, sizeof x);
        const std::string f = name;
        const double y = f == "sin"     ? std::sin(x)
                         : f == "cos"   ? std::cos(x)
                         : f == "exp"   ? std::exp(x)
                         : f == "log"   ? std::log(x)
                         : f == "log1p" ? std::log1p(x)
                         : f == "tanh"  ? std::tanh(x)
                         : f == "pow"   ? sq(x)
                                        : std::nan("");
        ++read;
        if (bitsOf(y) != want) {
            double pinned;
            std::memcpy(&pinned, &want, sizeof pinned);
            return f + "(" + hex(x) + ") is " + hex(y) + ", not " + hex(pinned);
        }
    }
    return read > 0 ? "" : std::string("nothing read from ") + QUASIDIR_LIBM_PINNED;
}

TEST(Minimize, GivesTheRecordedRunsOrEndsSoonerOnTheirIterates)
{
#if !(defined(__x86_64__) && defined(__GLIBC__))
    // The record's f and g call the C library's pow, exp and log1p, whose
    // bits are glibc's on x86-64.
    GTEST_SKIP() << "the record holds the bits of glibc's libm on x86-64";
#endif
    const auto record = readRecord();
    ASSERT_FALSE(record.empty()) << "no runs in " << QUASIDIR_MINIMIZER_RUNS;
    // On another variant of the library a run that meets one of its other
    // bits goes elsewhere: such runs are not held, and the test skips.
    const std::string libm = libmDiffers();
    std::vector<std::string> unmatched;
    for (const Recorded& run : recordedRuns()) {
        const std::string key = std::string(run.name) + " | " + run.label;
        const auto found = record.find(key);
        ASSERT_NE(found, record.end()) << key << " is not in the record";
        class Each : public quasidir::Observer {
        public:
            bool observe(RunState state, const Progress& p) override
            {
                if (state == RunState::kIter) {
                    f.push_back(hex(p.f));
                }
                return false;
            }
            std::vector<std::string> f;
        } each;
        const Outcome r = runOf(run.fun, run.x0, run.options, &each);
        EXPECT_EQ(r.calls, r.summary.funcCount) << key;
        const RecordedRun& want = found->second;
        if (describe(r.summary, r.x) == want.line) {
            continue;
        }
        const bool sooner = want.kept && r.summary.iterations <= want.iterations &&
                            r.summary.funcCount <= want.calls &&
                            each.f.size() <= want.each.size() &&
                            std::equal(each.f.begin(), each.f.end(), want.each.begin());
        if (!sooner && !libm.empty()) {
            unmatched.push_back(key);
            continue;
        }
        // Or the run ends sooner, on the record's iterates.
        ASSERT_TRUE(want.kept) << key << ": " << describe(r.summary, r.x)
                               << "\n  the record: " << want.line;
        EXPECT_LE(r.summary.iterations, want.iterations) << key;
        EXPECT_LE(r.summary.funcCount, want.calls) << key;
        ASSERT_LE(each.f.size(), want.each.size()) << key;
        EXPECT_TRUE(std::equal(each.f.begin(), each.f.end(), want.each.begin()))
            << key << ": the iterates before the end differ";
    }
    if (!unmatched.empty()) {
        std::string runs;
        for (const std::string& key : unmatched) {
            runs += "\n  " + key;
        }
        GTEST_SKIP() << "the record pins glibc's x86-64 FMA variants of the maths functions "
                     << "(tests/vectors/libm_pinned.txt), and here " << libm << "; "
                     << unmatched.size() << " runs differ from the record:" << runs;
    }
}

// The lines that docs/guarantee.md shows for docs/examples/minimize_rosenbrock.cpp.
std::vector<std::string> exampleLines()
{
    std::ifstream in(QUASIDIR_GUARANTEE_DOC);
    std::vector<std::string> lines;
    std::string line;
    bool marked = false;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "<!-- the C++ example prints this -->") {
            marked = true;
        } else if (marked && !inside && line == "```text") {
            inside = true;
        } else if (inside && line == "```") {
            break;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(Minimize, TheExampleRunOnEveryBuild)
{
    // The docs' example, whose f uses products only: the same bits on
    // every machine and build, as in Octave (octave_cxx_example).
    const Fun rosen = [](const std::vector<double>& x, double& f, std::vector<double>& g) {
        const double t = x[1] - x[0] * x[0];
        const double u = 1 - x[0];
        f = 100 * (t * t) + u * u;
        g[0] = -400 * t * x[0] - 2 * u;
        g[1] = 200 * t;
    };
    MinimizeOptions o;
    o.memory = 5;
    const Outcome r = runOf(rosen, {-1.2, 1}, o);
    char text[3][512];
    std::snprintf(text[0], sizeof text[0], "exit flag %d, %.0f iterations, %.0f calls",
                  r.summary.exitFlag, r.summary.iterations, r.summary.funcCount);
    std::snprintf(text[1], sizeof text[1], "f = %.17g", r.summary.f);
    std::snprintf(text[2], sizeof text[2], "x = %.17g %.17g", r.x[0], r.x[1]);
    const std::vector<std::string> lines = exampleLines();
    ASSERT_EQ(lines.size(), 3U) << "no example output in " << QUASIDIR_GUARANTEE_DOC;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(text[k], lines[k]);
    }
}

// Records what the observer sees, and stops where asked.
class Recorder : public quasidir::Observer {
public:
    bool observe(RunState state, const Progress& p) override
    {
        states.push_back(state);
        f.push_back(p.f);
        x.emplace_back(p.x, p.x + n);
        calls.push_back(p.funcCount);
        directions.push_back(p.direction != nullptr);
        steps.push_back(p.stepLength);
        return stopAt >= 0 && static_cast<int>(states.size()) - 1 == stopAt;
    }
    int n = 0;
    int stopAt = -1;  // the call (0 is kInit) that returns true
    std::vector<RunState> states;
    std::vector<double> f, calls, steps;
    std::vector<std::vector<double>> x;
    std::vector<bool> directions;
};

TEST(Minimize, ObserverSeesInitEachIterationAndDone)
{
    Recorder seen;
    seen.n = 2;
    const Outcome r = runOf(rosenbrock, {-1.2, 1}, kDefaults, &seen);
    ASSERT_EQ(seen.states.size(), static_cast<std::size_t>(r.summary.iterations) + 2);
    EXPECT_EQ(seen.states.front(), RunState::kInit);
    EXPECT_EQ(seen.states.back(), RunState::kDone);
    EXPECT_FALSE(seen.directions.front());
    EXPECT_FALSE(seen.directions.back());
    for (std::size_t k = 1; k + 1 < seen.states.size(); ++k) {
        EXPECT_EQ(seen.states[k], RunState::kIter);
        EXPECT_TRUE(seen.directions[k]);
        EXPECT_GT(seen.steps[k], 0);
        EXPECT_LT(seen.f[k], seen.f[k - 1]) << "iteration " << k;
    }
    EXPECT_EQ(seen.calls.back(), r.summary.funcCount);
    EXPECT_EQ(bitsOf(seen.f.back()), bitsOf(r.summary.f));
}

TEST(Minimize, ObserverStopsTheRunAtInitAndAtAnIteration)
{
    for (int stopAt : {0, 1, 5}) {
        Recorder seen;
        seen.n = 2;
        seen.stopAt = stopAt;
        const Outcome r = runOf(rosenbrock, {-1.2, 1}, kDefaults, &seen);
        EXPECT_EQ(r.summary.termination, Termination::kStopped) << stopAt;
        EXPECT_EQ(r.summary.exitFlag, -1);
        EXPECT_EQ(r.summary.iterations, stopAt);
        EXPECT_EQ(r.summary.message, "The observer stopped the run.");
        // The point is the one the observer was shown when it stopped.
        EXPECT_EQ(bitsOf(r.x[0]), bitsOf(seen.x[stopAt][0]));
    }
}

TEST(Minimize, ObjectiveLimitStopsAtAnFEqualToIt)
{
    // The limit set to an f that the run reaches exactly: f <= limit holds
    // there, f < limit would not.
    Recorder seen;
    seen.n = 2;
    runOf(rosenbrock, {-1.2, 1}, kDefaults, &seen);
    const double limit = seen.f[10];
    MinimizeOptions o;
    o.objectiveLimit = limit;
    const Outcome r = runOf(rosenbrock, {-1.2, 1}, o);
    EXPECT_EQ(r.summary.exitFlag, -3);
    EXPECT_EQ(r.summary.iterations, 10);
    EXPECT_EQ(bitsOf(r.summary.f), bitsOf(limit));
}

TEST(Minimize, TheBudgetIsAHardLimit)
{
    // Runs that end in a line search, at its start, on a wall and after
    // failed searches: none makes more calls than the budget allows.
    const std::vector<std::pair<Fun, std::vector<double>>> problems = {
        {rosenbrock, {-1.2, 1}}, {wrongSign, {1, -2, 3}}, {walled, {1, 1}}, {stepped, {3, -1}}};
    for (double most = 1; most <= 70; ++most) {
        MinimizeOptions o;
        o.maxFunctionEvaluations = most;
        for (const auto& [fun, x0] : problems) {
            const Outcome r = runOf(fun, x0, o);
            EXPECT_LE(r.calls, most);
            EXPECT_EQ(r.calls, r.summary.funcCount);
            if (r.summary.exitFlag == 0) {
                EXPECT_EQ(r.calls, most) << "a run that ends on the budget spends it";
            }
        }
    }
}

TEST(Minimize, DefaultBudgetIsOneHundredCallsPerVariable)
{
    // A slow run, from far with one pair, spends the whole default budget.
    MinimizeOptions o;
    o.memory = 1;
    o = with([](MinimizeOptions& v) {
        v.memory = 1;
        v.optimalityTolerance = v.functionTolerance = v.stepTolerance = 0;
    });
    for (int n : {2, 4}) {
        const Outcome r = runOf(rosenbrock, repeated({-1200, 1000}, n / 2), o);
        EXPECT_EQ(r.summary.exitFlag, 0);
        EXPECT_EQ(r.summary.funcCount, 100 * n);
    }
}

// An objective that throws, or returns false, at its call k.
class Failing : public quasidir::Objective {
public:
    Failing(int k, bool throws) : k_(k), throws_(throws) {}
    bool evaluate(const double* x, double& f, double* g) override
    {
        if (++calls == k_) {
            if (throws_) {
                throw std::runtime_error("call " + std::to_string(k_));
            }
            return false;
        }
        const std::vector<double> v(x, x + 2);
        std::vector<double> gv(2);
        rosenbrock(v, f, gv);
        g[0] = gv[0];
        g[1] = gv[1];
        return true;
    }
    int calls = 0;

private:
    int k_;
    bool throws_;
};

TEST(Minimize, AnObjectiveThatFailsKeepsTheLastAcceptedPoint)
{
    // Where each iteration ended, from a run that does not fail.
    Recorder seen;
    seen.n = 2;
    runOf(rosenbrock, {-1.2, 1}, kDefaults, &seen);
    for (bool throws : {true, false}) {
        for (int k : {1, 2, 6, 20}) {
            Failing objective(k, throws);
            std::vector<double> x = {-1.2, 1}, g(2, -7);
            MinimizeSummary s;
            bool threw = false;
            try {
                quasidir::minimize(objective, 2, x.data(), g.data(), kDefaults, s);
            } catch (const std::runtime_error&) {
                threw = true;
            }
            EXPECT_EQ(threw, throws);
            EXPECT_EQ(s.funcCount, k) << "every call is counted, the failed one too";
            EXPECT_EQ(s.termination,
                      throws ? Termination::kInterrupted : Termination::kObjectiveFailed);
            if (k == 1) {
                continue;  // nothing was evaluated
            }
            // The last iterate that the good run reached within k - 1 calls.
            std::size_t last = 0;
            for (std::size_t j = 0; j + 1 < seen.calls.size(); ++j) {
                if (seen.calls[j] <= k - 1) {
                    last = j;
                }
            }
            EXPECT_EQ(s.iterations, static_cast<double>(last)) << k;
            EXPECT_EQ(bitsOf(x[0]), bitsOf(seen.x[last][0])) << k;
            EXPECT_EQ(bitsOf(s.f), bitsOf(seen.f[last])) << k;
            std::vector<double> gx(2);
            double fx = 0;
            rosenbrock(x, fx, gx);
            EXPECT_EQ(bitsOf(g[0]), bitsOf(gx[0])) << "g is the gradient at x";
        }
    }
}

TEST(Minimize, NotFiniteAtX0EndsAtOnce)
{
    for (double bad : {HUGE_VAL, std::numeric_limits<double>::quiet_NaN()}) {
        const Outcome r = runOf(
            [bad](const std::vector<double>& x, double& f, std::vector<double>& g) {
                f = x[0];
                g[0] = bad;
            },
            {1}, kDefaults);
        EXPECT_EQ(r.summary.termination, Termination::kNotFiniteAtX0);
        EXPECT_EQ(r.summary.funcCount, 1);
    }
}

TEST(Minimize, MemoryBeyondTheRunIsNotTaken)
{
    // The pairs kept are at most the iterations: memory 2^30 with a few
    // iterations takes no more than they need, and gives memory 5's bits.
    MinimizeOptions big;
    big.memory = 1 << 30;
    big.maxIterations = 5;
    MinimizeOptions five;
    five.memory = 5;
    five.maxIterations = 5;
    const Outcome a = runOf(rosenbrock, repeated({-1.2, 1}, 50), big);
    const Outcome b = runOf(rosenbrock, repeated({-1.2, 1}, 50), five);
    EXPECT_EQ(a.summary.memory, 5);
    EXPECT_EQ(bitsOf(a.x), bitsOf(b.x));
    EXPECT_EQ(a.summary.iterations, 5);
}

TEST(Minimize, ARingThatGrowsAndWrapsKeepsTheRunsBits)
{
    // Memory 40 from room for 16: the ring grows twice (to 32, then 40),
    // then wraps, on a quadratic of condition 4e4 that takes more than 100
    // iterations. Pinned from the run made with all 40 pairs' room taken
    // at the start: a pair lost or misplaced as the ring grows changes them.
    const Fun quadratic = [](const std::vector<double>& x, double& f, std::vector<double>& g) {
        f = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double c = 1.0 + static_cast<double>(i * i);
            g[i] = c * x[i];
            const double h = g[i] * x[i];
            f += h;
        }
        f = f / 2;
    };
    MinimizeOptions o;
    o.memory = 40;
    o.maxIterations = 150;
    const Outcome r = runOf(quadratic, std::vector<double>(200, 1.0), o);
    std::uint64_t hash = 1469598103934665603ULL;
    for (double v : r.x) {
        hash = (hash ^ bitsOf(v)) * 1099511628211ULL;
    }
    EXPECT_EQ(r.summary.memory, 40);
    EXPECT_EQ(r.summary.iterations, 150);
    EXPECT_EQ(r.summary.funcCount, 155);
    EXPECT_EQ(hex(r.summary.f), "3ff355e2340e1e77");
    EXPECT_EQ(hash, 61085178015047133ULL);
}

TEST(Minimize, RefusesBadOptionsBeforeCallingTheObjective)
{
    const auto set = [](std::function<void(MinimizeOptions&)> f) { return with(std::move(f)); };
    const MinimizeOptions bad[] = {
        set([](MinimizeOptions& o) { o.memory = 0; }),
        set([](MinimizeOptions& o) { o.maxIterations = -1; }),
        set([](MinimizeOptions& o) { o.maxIterations = 2.5; }),
        set([](MinimizeOptions& o) { o.maxFunctionEvaluations = 0.5; }),
        set([](MinimizeOptions& o) { o.optimalityTolerance = -1; }),
        set([](MinimizeOptions& o) { o.stepTolerance = std::nan(""); }),
        set([](MinimizeOptions& o) { o.objectiveLimit = std::nan(""); }),
        set([](MinimizeOptions& o) { o.gradientDifferences = 3; }),
        set([](MinimizeOptions& o) {
            static const double typical[] = {1, HUGE_VAL};
            o.gradientDifferences = 1;
            o.typicalX = typical;
        }),
        set([](MinimizeOptions& o) {
            static const double steps[] = {-1e-6, 0};
            o.gradientDifferences = 2;
            o.differenceSteps = steps;
        }),
    };
    for (const MinimizeOptions& o : bad) {
        Counted objective(2, rosenbrock);
        std::vector<double> x = {-1.2, 1}, g(2);
        MinimizeSummary s;
        EXPECT_THROW(quasidir::minimize(objective, 2, x.data(), g.data(), o, s),
                     std::invalid_argument);
        EXPECT_EQ(objective.calls, 0);
    }
    MinimizeOptions inf;
    inf.maxIterations = inf.maxFunctionEvaluations = HUGE_VAL;
    inf.maxIterations = 3;
    EXPECT_EQ(runOf(rosenbrock, {-1.2, 1}, inf).summary.iterations, 3);
}

#if defined(QUASIDIR_TEST_MXCSR)
TEST(Minimize, SameBitsWhateverTheCallersMode)
{
    // The caller flushes to zero and rounds upwards; the objective works in
    // round to nearest (it sets it itself), and sees the caller's mode.
    const unsigned caller = 0x1F80u | 0x8040u | 0x4000u;
    unsigned seenByObjective = 0;
    const Fun fun = [&seenByObjective](const std::vector<double>& x, double& f,
                                       std::vector<double>& g) {
        seenByObjective = _mm_getcsr() & ~0x3Fu;
        const unsigned mode = _mm_getcsr();
        _mm_setcsr(0x1F80u);
        rosenbrock(x, f, g);
        _mm_setcsr(mode);
    };
    const Outcome plain = runOf(rosenbrock, {-1.2, 1}, kDefaults);
    const unsigned before = _mm_getcsr();
    _mm_setcsr(caller);
    const Outcome r = runOf(fun, {-1.2, 1}, kDefaults);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(before);
    EXPECT_EQ(seenByObjective, caller);
    EXPECT_EQ(after & ~0x3Fu, caller) << "the caller's mode comes back";
    EXPECT_EQ(bitsOf(r.x), bitsOf(plain.x));
    EXPECT_EQ(bitsOf(r.summary.f), bitsOf(plain.summary.f));
    EXPECT_EQ(r.summary.funcCount, plain.summary.funcCount);
}
#endif

TEST(Minimize, TheRetryAlongMinusGUsesItsOwnSlope)
{
    // A scripted run from (0, 0). Iteration 1 keeps the pair s = (-1, 0),
    // y = (-0.75, 0.5), so at x1 = (-1, 0), g1 = (0.25, 0.5) the
    // quasi-Newton direction predicts a decrease of 0.494. Along it f rises
    // by 1 wherever it is tried: the search fails, measurably, and the run
    // tries -g1/max|g1| = (-0.5, -1), whose slope is -0.625. At t = 1 the
    // slope is -0.5: within 0.9 of the direction's own slope, not of the
    // failed direction's, so the run takes x2 = (-1.5, -1), not a point
    // further along.
    int calls = 0;
    const Fun scripted = [&calls](const std::vector<double>& x, double& f, std::vector<double>& g) {
        ++calls;
        if (calls == 1) {
            f = 0;
            g = {1, 0};
        } else if (calls == 2) {
            f = -0.5;
            g = {0.25, 0.5};
        } else if (x[0] == -1.5 && x[1] == -1) {
            f = -0.8;
            g = {0, 0.5};
        } else if (x[1] == 2 * x[0] + 2) {
            // Further along -g1: lower still, and flatter.
            f = -0.9;
            g = {0, 0.1};
        } else {
            f = 0.5;
            g = {0.25, 0.5};
        }
    };
    MinimizeOptions two;
    two.maxIterations = 2;
    Recorder seen;
    seen.n = 2;
    runOf(scripted, {0, 0}, two, &seen);
    ASSERT_GE(seen.x.size(), 3U);
    EXPECT_EQ(seen.x[1], (std::vector<double>{-1, 0}));
    EXPECT_EQ(seen.x[2], (std::vector<double>{-1.5, -1}));
    EXPECT_EQ(seen.steps[2], 1);
}

TEST(Minimize, APairWithNoCurvatureIsNotKept)
{
    // A scripted run from (0, 0). Iteration 1 keeps the pair s = (-1, 0),
    // y = (-0.5, 0). Along iteration 2's direction (-1, 0) f falls
    // linearly with an unchanging slope, so the search takes its lowest
    // point, where y = (0, 0.7) and s'y = 0. That pair must not be kept:
    // iteration 3's direction is then -H g from the first pair, (-1, -1.4).
    int calls = 0;
    const Fun scripted = [&calls](const std::vector<double>& x, double& f, std::vector<double>& g) {
        ++calls;
        if (calls == 1) {
            f = 10;
            g = {1, 0};
        } else if (calls == 2) {
            f = 9;
            g = {0.5, 0};
        } else if (calls <= 32) {
            f = 9 - 0.5 * (-1 - x[0]);
            g = {0.5, 0.7};
        } else {
            f = -1e12;
            g = {0, 0};
        }
    };
    MinimizeOptions three;
    three.maxIterations = 3;
    class Directions : public quasidir::Observer {
    public:
        bool observe(RunState state, const Progress& p) override
        {
            if (state == RunState::kIter) {
                d.emplace_back(p.direction, p.direction + 2);
            }
            return false;
        }
        std::vector<std::vector<double>> d;
    } seen;
    runOf(scripted, {0, 0}, three, &seen);
    ASSERT_EQ(seen.d.size(), 3U);
    EXPECT_EQ(seen.d[1], (std::vector<double>{-1, 0}));
    EXPECT_EQ(seen.d[2], (std::vector<double>{-1, -1.4}));
}

// A problem of the test library, run from x* + scale (x0 - x*), with the
// calls after the best f counted.
struct Ending {
    MinimizeSummary summary;
    int afterBest = 0;
};

Ending endingOf(const quasidir::support::Problem& p, double scale, const MinimizeOptions& o)
{
    class Objective : public quasidir::Objective {
    public:
        explicit Objective(const quasidir::support::Fun& fun) : fun_(fun) {}
        bool evaluate(const double* x, double& f, double* g) override
        {
            fun_(x, f, g);
            ++calls;
            if (f < best) {
                best = f;
                bestCall = calls;
            }
            return true;
        }
        int calls = 0, bestCall = 0;
        double best = HUGE_VAL;

    private:
        const quasidir::support::Fun& fun_;
    } objective(p.fun);
    std::vector<double> x(p.n), g(p.n);
    for (int k = 0; k < p.n; ++k) {
        x[k] = p.xstar.empty() ? p.x0[k] : p.xstar[k] + scale * (p.x0[k] - p.xstar[k]);
    }
    Ending e;
    quasidir::minimize(objective, p.n, x.data(), g.data(), o, e.summary);
    e.afterBest = objective.calls - objective.bestCall;
    return e;
}

TEST(Minimize, EndsAtTheFloorWhereTheTermsOfFCancel)
{
    // f reaches its minimum while its terms stay O(1): the rounding of f is
    // far above eps |f|, and the run ends with flag 4 once f cannot be told
    // apart from its rounding, not with -2 after spending calls there.
    const struct {
        quasidir::support::Problem problem;
        double scale;
    } cases[] = {{quasidir::support::arwhead(100), 1},
                 {quasidir::support::arwhead(100), 10},
                 {quasidir::support::stepped(), 1}};
    for (const auto& c : cases) {
        for (const MinimizeOptions& o : {kDefaults, kZero}) {
            const Ending e = endingOf(c.problem, c.scale, o);
            const double level = std::max(1.0, std::fabs(c.problem.fstar));
            EXPECT_EQ(e.summary.exitFlag, 4) << c.problem.name << " from " << c.scale << "x";
            EXPECT_LE(e.summary.f - c.problem.fstar, 1e-8 * level) << c.problem.name;
            EXPECT_LE(e.afterBest, 40) << c.problem.name;
        }
    }
}

TEST(Minimize, EndsOsborne1AtTheFloorWithoutAnAlarm)
{
    // Osborne 1 reaches f* and no search there finds anything f can
    // measure, but its gradient, steep in the rates inside exp(-320 x),
    // stays above the first-order bound for a curvature of f's own size.
    // The pairs measured the larger curvature, and none of their steps
    // promises more than the rounding of f: flag 4, not -2.
    const quasidir::support::Problem p = quasidir::support::osborne1();
    for (double scale : {1.0, 10.0}) {
        for (const MinimizeOptions& o : {kDefaults, kZero}) {
            const Ending e = endingOf(p, scale, o);
            EXPECT_EQ(e.summary.exitFlag, 4) << "from " << scale << "x";
            EXPECT_LE(e.summary.f - p.fstar, 1e-8);
            EXPECT_LE(e.afterBest, 40);
        }
    }
}

TEST(Minimize, NoFlag4FarFromAMinimumWhateverTheMemory)
{
    // Where the pairs' curvature could loosen flag 4's first-order test:
    // Meyer's fit stalled far from its minimum, and Beale's valley run off
    // to x of about 2e6, each where every search finds nothing f can
    // measure. A pair's step along the valley still promises a gain, and g
    // is far beyond what any curvature credit allows: no claim of a minimum.
    namespace ts = quasidir::support;
    const struct {
        ts::Problem problem;
        double scale;
        int memory;
    } cases[] = {{ts::meyer(), 3, 3},
                 {ts::meyer(), 3, 5},
                 {ts::bealeSum(50, 1), 3, 5},
                 {ts::bealeSum(50, 1), 10, 10}};
    for (const auto& c : cases) {
        MinimizeOptions o = kDefaults;
        o.memory = c.memory;
        const Ending e = endingOf(c.problem, c.scale, o);
        EXPECT_LE(e.summary.exitFlag, 0) << c.problem.name << " from " << c.scale << "x at Memory "
                                         << c.memory << ": " << e.summary.message;
    }
}

TEST(Minimize, EndsAtTheFloorWhereCurvatureHidesTheSlope)
{
    // f = 1e6 x^2 - 1e-7 x from 0: the unit step along -g overshoots by far,
    // and at every step the search can take in its 30 trials f rises with
    // the square of the step. Its minimum, at 5e-14, is below any of them,
    // and what it would give, 2.5e-21, is nothing that f can show: flag 4,
    // not a gradient that does not fit f.
    const Outcome r = runOf(
        [](const std::vector<double>& x, double& f, std::vector<double>& g) {
            f = 1e6 * (x[0] * x[0]) - 1e-7 * x[0];
            g[0] = 2e6 * x[0] - 1e-7;
        },
        {0}, kDefaults);
    EXPECT_EQ(r.summary.exitFlag, 4);
    EXPECT_EQ(r.summary.iterations, 0);
}

TEST(Minimize, AGradientThatDoesNotFitFStillEndsInFailure)
{
    // f rises where the gradient says it falls, in proportion to the step,
    // at any scale of the gradient: -2, never a claim of a minimum.
    for (const auto& p : {quasidir::support::wrongSign(), quasidir::support::tinyWrongSign()}) {
        for (const MinimizeOptions& o : {kDefaults, kZero}) {
            EXPECT_EQ(endingOf(p, 1, o).summary.exitFlag, -2) << p.name;
        }
    }
}

TEST(Minimize, ALooseToleranceEndsTheRunSooner)
{
    // FunctionTolerance = StepTolerance = OptimalityTolerance = 1e-6: the
    // guard before flags 2, 3 and 5 follows it, so the run stops as soon as
    // the tolerance is met, with f still within it of the minimum.
    const quasidir::support::Problem p = quasidir::support::logistic(1000, 20);
    MinimizeOptions loose;
    loose.optimalityTolerance = loose.functionTolerance = loose.stepTolerance = 1e-6;
    const Ending tight = endingOf(p, 1, kZero);
    const Ending e = endingOf(p, 1, loose);
    EXPECT_GT(e.summary.exitFlag, 0);
    EXPECT_LT(e.summary.funcCount, endingOf(p, 1, kDefaults).summary.funcCount);
    EXPECT_LE(e.summary.f - tight.summary.f, 1e-6 * std::fabs(tight.summary.f));
}

TEST(Minimize, StepsThatNoLongerMoveXAreNoEvidenceOfAMinimum)
{
    // At x = 1e20 a unit step along -g leaves x where it is, but f falls
    // without end: the steepest descent step scaled by |x| finds that, and
    // the run goes on to ObjectiveLimit instead of claiming a minimum.
    const Outcome r = runOf(
        [](const std::vector<double>& x, double& f, std::vector<double>& g) {
            f = 1 + 1e-10 * (x[0] - 1e20);
            g[0] = 1e-10;
        },
        {1e20}, kDefaults);
    EXPECT_EQ(r.summary.termination, Termination::kObjectiveLimit);
    EXPECT_LE(r.summary.f, kDefaults.objectiveLimit);
}

// An objective that gives f alone, as the run asks where it makes g by
// differences, counting its calls; g being asked for is a fault.
class ValueOnly : public quasidir::Objective {
public:
    explicit ValueOnly(const quasidir::support::Problem& p) : p_(p), g_(p.n) {}
    bool evaluate(const double* x, double& f, double* g) override
    {
        if (g != nullptr) {
            ADD_FAILURE() << "a run with differences asked the objective for g";
        }
        p_.fun(x, f, g_.data());
        ++evaluations;
        if (f < best) {
            best = f;
            bestEvaluation = evaluations;
        }
        return true;
    }
    int evaluations = 0, bestEvaluation = 0;
    double best = HUGE_VAL;

private:
    const quasidir::support::Problem& p_;
    std::vector<double> g_;
};

TEST(Minimize, HowRunsEnd)
{
    // One row per way a run ends where f stops measuring progress: the
    // flag, the calls spent after the best f, and f's noise as the run
    // measured it, within a factor 3 of the truth where that is known. The
    // functions use products, sums and plainExp only: the same bits with
    // and without FMA in the C library.
    namespace ts = quasidir::support;
    // Rosenbrock without a gradient: forward differences at the default
    // budget (200 calls of f); central ones cost 5 calls a gradient, and the
    // run with the exact gradient takes 40 of them besides its 8 rejected
    // steps, so 250 calls.
    const MinimizeOptions forward = with([](MinimizeOptions& o) { o.gradientDifferences = 1; });
    const MinimizeOptions central = with([](MinimizeOptions& o) {
        o.gradientDifferences = 2;
        o.maxFunctionEvaluations = 250;
    });
    const MinimizeOptions memory3 = with([](MinimizeOptions& o) { o.memory = 3; });
    const MinimizeOptions memory5 = with([](MinimizeOptions& o) { o.memory = 5; });
    const MinimizeOptions memory10 = with([](MinimizeOptions& o) { o.memory = 10; });
    const struct {
        const char* what;
        ts::Problem problem;
        double scale;
        int differences;  // 0: g from the problem; 1, 2: forward, central
        MinimizeOptions options;
        int flag;
        int mostAfterBest;
        double noise;   // the truth, or 0 where it is not known
        double xError;  // most max |x - x*| at the end; 0: not asked
        double fGap;    // most f - f* of a positive flag, relative; 0: 1e-8
    } rows[] = {
        {"a sum whose terms cancel at its minimum", ts::arwhead(100), 1, 0, kDefaults, 4, 10, 0, 0,
         0},
        {"the same at TolFun = TolX = 0", ts::arwhead(100), 10, 0, kZero, 4, 10, 0, 0, 0},
        {"badly scaled, where -g cannot progress", ts::meyer(), 10, 0, kDefaults, 0, 0, 0, 0, 0},
        {"iterates that run off along a valley", ts::bealeSum(50, 10), 1, 0, kDefaults, -2, 10, 0,
         0, 0},
        {"forward differences", ts::rosenbrock(2), 1, 1, forward, 1, 10, 0, 1e-6, 0},
        {"central differences", ts::rosenbrock(2), 1, 2, central, 1, 10, 0, 1e-8, 0},
        // The last step's f falls by about f itself, which a forward
        // difference's slope, near its error, does not explain: f alone must
        // not be judged against it.
        {"forward differences at a g near its error", ts::beale(), 1, 1, forward, 1, 10, 0, 1e-6,
         0},
        // g within the error that f's noise (known, 1e-5) leaves differences:
        // about 2 sqrt(1e-5 L), L ~ 1000 Rosenbrock's curvature, so f - f* of
        // a few 1e-2 at most.
        {"forward differences of an f with noise 1e-5", ts::noisyRosenbrock(2, 1e-5), 1, 1, forward,
         1, 10, 1e-5, 1, 0.05},
        {"an f with noise 1e-5", ts::noisyRosenbrock(2, 1e-5), 1, 0, kDefaults, 4, 10, 1e-5, 0, 0},
        // f that stays exactly where it was at two steps past the turn of
        // the slope: f's rounding is at least the change the slopes predict.
        {"the sum, its last line's f flat past the turn", ts::arwhead(1000), 3, 0, memory10, 4, 40,
         0, 0, 0},
        {"the same, one flat trial past the turn and three before it", ts::arwhead(1000), 3, 0,
         memory5, 4, 40, 0, 0, 0},
        {"an f flat at its lowest step", ts::stepped(), 1, 0, memory3, 4, 40, 0, 0, 0},
        // Its last search's shortest turned trial misses the quadratic through
        // the slopes by 1.6 times the noise, as a difference of two noisy f may.
        {"an f with noise 1e-5, its last fit within the noise", ts::noisyRosenbrock(2, 1e-5), 3, 0,
         memory10, 4, 40, 1e-5, 0, 0},
    };
    for (const auto& row : rows) {
        const ts::Problem& p = row.problem;
        MinimizeSummary s;
        int afterBest = 0;
        if (row.differences == 0) {
            const Ending e = endingOf(p, row.scale, row.options);
            s = e.summary;
            afterBest = e.afterBest;
        } else {
            std::vector<double> x = p.x0, g(p.n);
            ValueOnly objective(p);
            quasidir::minimize(objective, p.n, x.data(), g.data(), row.options, s);
            afterBest = objective.evaluations - objective.bestEvaluation;
            EXPECT_EQ(s.funcCount, objective.evaluations) << row.what;
            const double budget = row.options.maxFunctionEvaluations == 0
                                      ? 100.0 * p.n
                                      : row.options.maxFunctionEvaluations;
            EXPECT_LE(s.funcCount, budget) << row.what;
            double off = 0;
            for (int j = 0; j < p.n; ++j) {
                off = std::max(off, std::fabs(x[j] - p.xstar[j]));
            }
            EXPECT_LE(off, row.xError) << row.what;
        }
        EXPECT_EQ(s.exitFlag, row.flag) << row.what << ": " << s.message;
        EXPECT_LE(afterBest, row.mostAfterBest) << row.what;
        if (row.noise > 0) {
            EXPECT_LE(s.noise, 3 * row.noise) << row.what;
            EXPECT_GE(s.noise, row.noise / 3) << row.what;
        }
        if (row.flag > 0) {
            const double gap = row.fGap > 0 ? row.fGap : 1e-8;
            EXPECT_LE(s.f - p.fstar, gap * std::max(1.0, std::fabs(p.fstar))) << row.what;
        }
    }
}

// f and g by call: call k (1 is x0) gives turns[k - 1] at whatever x the
// run asks for; n = 1, so g is the slope along d = -1 with its sign
// changed. Calls beyond the list give (1, 0).
Fun inTurn(std::vector<std::array<double, 2>> turns)
{
    auto next = std::make_shared<std::size_t>(0);
    return [turns, next](const std::vector<double>&, double& f, std::vector<double>& g) {
        const std::size_t k = (*next)++;
        f = k < turns.size() ? turns[k][0] : 1;
        g[0] = k < turns.size() ? turns[k][1] : 0;
    };
}

TEST(Minimize, AZoomWithFourLivePointsApartHasAGradientBufferForItsTrial)
{
    // From x0 = 0 with g = 1, so d = -1 and x = -t: t = 1 decreases f
    // enough; t = 2 is lower still but not enough, so [1, 2] is the
    // bracket and t = 2 the lowest point; inside it, along f = -1e-4 t -
    // 1e-8, a steep trial moves lo up and a rising one moves hi to the old
    // lo. The doubling's last point, the lowest, lo and hi then hold four
    // gradients, and x0 a fifth: the fifth trial needs a sixth buffer. It
    // is a Wolfe point with g = 0, so the run ends there with flag 1.
    const auto below = [](double t) { return -1e-4 * t - 1e-8; };
    std::vector<double> t;
    const Fun fun = [&t, below](const std::vector<double>& x, double& f, std::vector<double>& g) {
        const double step = -x[0];
        const int k = static_cast<int>(t.size());
        t.push_back(step);
        const double script[6][2] = {{0, 1},           {-1.0001e-4, 1},   {-1.9999e-4, 1},
                                     {below(step), 1}, {below(step), -1}, {-1.995e-4, 0}};
        f = k < 6 ? script[k][0] : 1;
        g[0] = k < 6 ? script[k][1] : 0;
    };
    const Outcome r = runOf(fun, {0}, kDefaults);
    ASSERT_EQ(t.size(), 6U);
    EXPECT_EQ(t[1], 1);
    EXPECT_EQ(t[2], 2);
    EXPECT_GT(t[4], t[3]) << "lo moved up";
    EXPECT_LT(t[5], t[4]);
    EXPECT_GT(t[5], t[3]) << "the bracket [" << t[3] << ", " << t[4] << "]";
    EXPECT_EQ(r.summary.termination, Termination::kOptimality);
    EXPECT_EQ(r.summary.iterations, 1);
    EXPECT_EQ(r.x[0], -t[5]);
    EXPECT_EQ(r.summary.f, -1.995e-4);
}

TEST(Minimize, ANaNInTheGradientIsNeverOptimal)
{
    // f = x'x, finite everywhere, with g NaN in one element or in all: at
    // x0 the run ends there; away from x0 no trial is finite, so the search
    // fails and the run ends with -2 at x0, never with flag 1 at a point
    // whose g is NaN (where max |g| would be 0 if a NaN were passed over).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> x0;
        bool atX0;
        bool every;  // every element NaN, or only the second
        Termination termination;
    } cases[] = {
        {"one element at x0", {1e-6, -2e-6, 3e-6}, true, false, Termination::kNotFiniteAtX0},
        {"one element away from x0", {1e-6, -2e-6, 3e-6}, false, false, Termination::kNotFinite},
        {"every element away from x0", {1e-6}, false, true, Termination::kNotFinite}};
    for (const auto& c : cases) {
        const Fun fun = [&c, nan](const std::vector<double>& x, double& f, std::vector<double>& g) {
            f = 0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                f += x[i] * x[i];
                g[i] = 2 * x[i];
            }
            if (c.atX0 || x != c.x0) {
                for (std::size_t i = c.every ? 0 : 1; i < (c.every ? x.size() : 2); ++i) {
                    g[i] = nan;
                }
            }
        };
        const Outcome r = runOf(fun, c.x0, kDefaults);
        EXPECT_EQ(r.summary.termination, c.termination) << c.name;
        EXPECT_NE(r.summary.exitFlag, 1) << c.name;
        EXPECT_EQ(r.summary.iterations, 0) << c.name;
        EXPECT_EQ(bitsOf(r.x), bitsOf(c.x0)) << c.name;
        if (!c.atX0) {
            EXPECT_EQ(r.summary.exitFlag, -2) << c.name;
            EXPECT_EQ(r.summary.funcCount, 61)
                << c.name << ": x0, 30 trials along d and 30 along -g scaled by max(1, |x|)";
            std::vector<double> g0(c.x0.size());
            for (std::size_t i = 0; i < g0.size(); ++i) {
                g0[i] = 2 * c.x0[i];
            }
            EXPECT_EQ(bitsOf(r.g), bitsOf(g0)) << c.name << ": the gradient at x0";
            EXPECT_EQ(r.summary.firstOrderOptimality, 2 * std::fabs(c.x0.back())) << c.name;
        }
    }
}

// Rosenbrock with products only (the same bits on every machine and
// build); from trapAt on, f is raised by 1 off the line x_trapAt - t g, so
// that iteration's search along the quasi-Newton direction fails, and the
// run starts again from -g with no pairs.
struct Trapped : quasidir::Objective, quasidir::Observer {
    int trapAt = 0;
    bool armed = false;
    std::vector<double> xt, gt;  // x and g where the trap was set
    bool evaluate(const double* x, double& f, double* g) override
    {
        const double t = x[1] - x[0] * x[0];
        const double u = 1 - x[0];
        f = 100 * (t * t) + u * u;
        g[0] = -400 * t * x[0] - 2 * u;
        g[1] = 200 * t;
        if (armed) {
            const double cross = (x[0] - xt[0]) * gt[1] - (x[1] - xt[1]) * gt[0];
            const double size = std::fabs(x[0] - xt[0]) + std::fabs(x[1] - xt[1]);
            const double gsize = std::fabs(gt[0]) + std::fabs(gt[1]);
            if (std::fabs(cross) > 1e-6 * size * gsize) {
                f += 1;
            }
        }
        return true;
    }
    bool observe(RunState state, const Progress& p) override
    {
        if (state == RunState::kIter) {
            if (armed) {
                // The step after the trap: from -g, with no pairs.
                const double big = std::max(std::fabs(gt[0]), std::fabs(gt[1]));
                const double gamma = 1 / big;
                restartedAlongMinusG =
                    p.direction[0] == -gamma * gt[0] && p.direction[1] == -gamma * gt[1];
                armed = false;
            }
            if (p.iteration == trapAt) {
                armed = true;
                xt.assign(p.x, p.x + 2);
                gt.assign(p.g, p.g + 2);
            }
        }
        return false;
    }
    bool restartedAlongMinusG = false;
};

TEST(Minimize, PinnedRunsWhoseRingWrapsAndThatRestartAndGoOn)
{
    // Three pairs: the ring wraps after iteration 3. With the trap at
    // iteration 5 the run starts again from -g with the ring's oldest
    // slot at 2, refills it and wraps again before MaxIterations ends it.
    const struct {
        int trapAt;
        double maxIterations;
        const char* pinned;
    } cases[] = {
        {0, 12,
         "flag 0, 12 iterations, 16 calls | f 40002981789b81cd | x bfd6d8e00e398678 "
         "3fb5cc4edf9cdfc0"},
        {5, 16,
         "flag 0, 16 iterations, 38 calls | f 3fef90ef0d2d9c81 | x 3f848a5f478a68a0 "
         "bf802dc49a59bc68"},
    };
    for (const auto& c : cases) {
        Trapped fun;
        fun.trapAt = c.trapAt;
        MinimizeOptions o;
        o.memory = 3;
        o.maxIterations = c.maxIterations;
        std::vector<double> x = {-1.2, 1}, g(2);
        MinimizeSummary s;
        quasidir::minimize(fun, 2, x.data(), g.data(), o, s, &fun);
        std::ostringstream got;
        got << "flag " << s.exitFlag << ", " << s.iterations << " iterations, " << s.funcCount
            << " calls | f " << hex(s.f) << " | x " << hex(x[0]) << ' ' << hex(x[1]);
        EXPECT_EQ(got.str(), c.pinned) << "trap at " << c.trapAt;
        EXPECT_EQ(s.termination, Termination::kMaxIterations);
        EXPECT_EQ(fun.restartedAlongMinusG, c.trapAt > 0) << "trap at " << c.trapAt;
    }
}

// Stops at the iteration given.
class StopAt : public quasidir::Observer {
public:
    explicit StopAt(double k) : k_(k) {}
    bool observe(RunState state, const Progress& p) override
    {
        return state == RunState::kIter && p.iteration == k_;
    }

private:
    double k_;
};

TEST(Minimize, EachEndHasItsFlagAndItsMessage)
{
    // Rosenbrock's f at iteration 10, to set ObjectiveLimit to.
    Recorder seen;
    seen.n = 2;
    runOf(rosenbrock, {-1.2, 1}, kDefaults, &seen);
    const double f10 = seen.f[10];
    StopAt stop10(10);
    // f rises wherever the search tries: the budget runs out inside it.
    const auto rising = [] { return inTurn({{0, 1}}); };
    const struct {
        const char* name;
        Fun fun;
        std::vector<double> x0;
        MinimizeOptions options;
        quasidir::Observer* observer;
        Termination termination;
        int exitFlag;
        std::string message;
    } cases[] = {
        {"the budget in the line search",
         rising(),
         {0},
         with([](MinimizeOptions& o) { o.maxFunctionEvaluations = 3; }),
         nullptr,
         Termination::kBudgetInLineSearch,
         0,
         "The evaluation limit, MinimizeOptions::maxFunctionEvaluations = 3, was reached in the "
         "line search."},
        {"the budget before a line search",
         rising(),
         {0},
         with([](MinimizeOptions& o) { o.maxFunctionEvaluations = 1; }),
         nullptr,
         Termination::kMaxFunctionEvaluations,
         0,
         "The evaluation limit, MinimizeOptions::maxFunctionEvaluations = 1, was reached."},
        // Both end the run at iteration 10: the limit's flag, not the stop's.
        {"ObjectiveLimit and a stop together",
         rosenbrock,
         {-1.2, 1},
         with([f10](MinimizeOptions& o) { o.objectiveLimit = f10; }),
         &stop10,
         Termination::kObjectiveLimit,
         -3,
         ""},
        {"a stop alone",
         rosenbrock,
         {-1.2, 1},
         kDefaults,
         &stop10,
         Termination::kStopped,
         -1,
         "The observer stopped the run."},
        // From x0 = 0, f = 100, g = 1: t = 1 to x1 = -1 (f 99, g 0.5), the
        // pair s = -1, y = -0.5; the quasi-Newton step t = 1 to x2 = -2 (f
        // 98.5, g 5e-7). There the predicted decrease is g^2 / 0.4999995,
        // half of it 2.5e-13, which is 2.54e-15 of f: flag 5.
        {"the predicted decrease",
         inTurn({{100, 1}, {99, 0.5}, {98.5, 5e-7}}),
         {0},
         kDefaults,
         nullptr,
         Termination::kPredictedDecrease,
         5,
         "The predicted decrease, 2.54e-15, is at most MinimizeOptions::functionTolerance = 1e-12 "
         "relative to f."},
    };
    for (const auto& c : cases) {
        const Outcome r = runOf(c.fun, c.x0, c.options, c.observer);
        EXPECT_EQ(r.summary.termination, c.termination) << c.name;
        EXPECT_EQ(r.summary.exitFlag, c.exitFlag) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(r.summary.message, c.message) << c.name;
        }
    }
    const Outcome both =
        runOf(rosenbrock, {-1.2, 1}, with([f10](MinimizeOptions& o) { o.objectiveLimit = f10; }),
              &stop10);
    EXPECT_EQ(both.summary.iterations, 10);
}

// Throws from the objective at call k, or from the observer in a state.
class ThrowsAt : public quasidir::Objective, public quasidir::Observer {
public:
    int call = 0;         // 0: never
    int iteration = -1;   // the observer throws at kIter of this iteration
    bool atDone = false;  // the observer throws at kDone
    bool evaluate(const double* x, double& f, double* g) override
    {
        if (++calls_ == call) {
            throw std::runtime_error("objective");
        }
        std::vector<double> v(x, x + 2), gv(2);
        rosenbrock(v, f, gv);
        g[0] = gv[0];
        g[1] = gv[1];
        return true;
    }
    bool observe(RunState state, const Progress& p) override
    {
        if ((state == RunState::kIter && p.iteration == iteration) ||
            (state == RunState::kDone && atDone)) {
            throw std::runtime_error("observer");
        }
        return false;
    }

private:
    int calls_ = 0;
};

TEST(Minimize, AnExceptionLeavesTheSummaryOfTheRunNotOfTheLastOne)
{
    // The summary given in holds a finished run's flag and message. An
    // exception inside the run leaves kInterrupted and flag 0; one from the
    // observer's kDone call, after the run has ended, leaves its own end.
    MinimizeSummary finished;
    std::vector<double> x = {-1.2, 1}, g(2);
    Counted plain(2, rosenbrock);
    quasidir::minimize(plain, 2, x.data(), g.data(), kDefaults, finished);
    ASSERT_GT(finished.exitFlag, 0);
    const struct {
        const char* name;
        int call;
        int iteration;
        bool atDone;
        bool ended;
    } cases[] = {{"the objective at call 4", 4, -1, false, false},
                 {"the observer at iteration 2", 0, 2, false, false},
                 {"the observer at kDone", 0, -1, true, true}};
    for (const auto& c : cases) {
        ThrowsAt fun;
        fun.call = c.call;
        fun.iteration = c.iteration;
        fun.atDone = c.atDone;
        MinimizeSummary s;
        s.exitFlag = 5;
        s.termination = Termination::kPredictedDecrease;
        s.message = "a stale message";
        x = {-1.2, 1};
        EXPECT_THROW(quasidir::minimize(fun, 2, x.data(), g.data(), kDefaults, s, &fun),
                     std::runtime_error)
            << c.name;
        if (c.ended) {
            EXPECT_EQ(s.termination, finished.termination) << c.name;
            EXPECT_EQ(s.exitFlag, finished.exitFlag) << c.name;
            EXPECT_EQ(s.message, finished.message) << c.name;
            EXPECT_EQ(s.funcCount, finished.funcCount) << c.name;
        } else {
            EXPECT_EQ(s.termination, Termination::kInterrupted) << c.name;
            EXPECT_EQ(s.exitFlag, -4) << c.name;
            EXPECT_EQ(s.message, "The run was interrupted.") << c.name;
        }
    }
}

}  // namespace
