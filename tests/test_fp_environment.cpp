// The product gives the same bits whatever floating-point mode the calling
// thread is in, never traps, and hands the caller's mode back unchanged.
#include <gtest/gtest.h>
#include <quasidir/two_loop.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "golden_vectors.h"
#include "problems.h"
#include "test_support.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define QUASIDIR_TEST_CALLER_MODES 1
#elif defined(__aarch64__)
#define QUASIDIR_TEST_CALLER_MODES 1
#else
// Other targets: the core's portable branch, tested through <cfenv> with
// the modes that it can set.
#include <cfenv>
#if defined(FE_UPWARD) && defined(FE_DOWNWARD) && defined(FE_TOWARDZERO) && \
    defined(FE_DIVBYZERO) && defined(FE_INVALID)
#define QUASIDIR_TEST_CALLER_MODES 1
#endif
#endif

#if defined(QUASIDIR_TEST_CALLER_MODES)

namespace {

using quasidir::twoLoopProduct;
using quasidir::support::bitsOf;
using quasidir::support::fromBits;

using quasidir::support::Problem;
using quasidir::support::Scratch;

// What the caller's thread sees of the floating-point unit: the control
// register and, where they live apart from it, the status flags.
struct State {
    std::uint64_t control;
    std::uint64_t flags;
    bool operator==(const State& other) const
    {
        return control == other.control && flags == other.flags;
    }
};

std::ostream& operator<<(std::ostream& os, const State& s)
{
    return os << std::hex << s.control << '/' << s.flags << std::dec;
}

// A caller's mode, with the name its test goes by.
struct Mode {
    const char* name;
    State state;
};

#if defined(__SSE2__) || defined(_M_X64)

// MXCSR, flags included: flags 0-5, DAZ 6, masks 7-12 (invalid 7,
// divide-by-zero 9), rounding 13-14, FTZ 15.
State readState()
{
    return {_mm_getcsr(), 0};
}

void writeState(State s)
{
    _mm_setcsr(static_cast<unsigned>(s.control));
}

constexpr std::uint64_t kDefault = 0x1F80;
constexpr std::uint64_t kDaz = 0x0040;
constexpr std::uint64_t kFtz = 0x8000;

const Mode kModes[] = {
    {"FlushToZeroAndDenormalsAreZero", {kDefault | kFtz | kDaz, 0}},
    {"DenormalsAreZero", {kDefault | kDaz, 0}},
    {"FlushToZero", {kDefault | kFtz, 0}},
    {"RoundUpward", {kDefault | 0x4000, 0}},
    {"RoundDownward", {kDefault | 0x2000, 0}},
    {"RoundTowardZero", {kDefault | 0x6000, 0}},
    {"DivideByZeroAndInvalidUnmasked", {kDefault & ~0x0280U, 0}},
    {"EveryExceptionUnmasked", {0x0000, 0}},
    {"AllAtOnce", {kFtz | kDaz | 0x6000, 0}},
};

// Default mode with no flag, with divide-by-zero and invalid raised, and
// flushing with every flag raised.
const State kFlagStates[] = {{kDefault, 0}, {kDefault | 0x21U, 0}, {kFtz | kDaz | 0x3FU, 0}};

#elif defined(__aarch64__)

// FPCR: AH (bit 1) and FIZ (0) of FEAT_AFP, the trap enables IOE, DZE,
// OFE, UFE, IXE (8-12) and IDE (15), FZ16 (19), RMode (22-23: 1 upward,
// 2 downward, 3 toward zero), FZ (24), DN (25). FPSR holds the cumulative
// flags: IOC, DZC, OFC, UFC, IXC (0-4) and IDC (7).
std::uint64_t readFpcr()
{
    std::uint64_t value;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return value;
}

std::uint64_t readFpsr()
{
    std::uint64_t value;
    __asm__ __volatile__("mrs %0, fpsr" : "=r"(value));
    return value;
}

State readState()
{
    return {readFpcr(), readFpsr()};
}

void writeState(State s)
{
    __asm__ __volatile__("msr fpcr, %0" : : "r"(s.control) : "memory");
    __asm__ __volatile__("msr fpsr, %0" : : "r"(s.flags) : "memory");
}

constexpr std::uint64_t kFz = 1U << 24;
constexpr std::uint64_t kDn = 1U << 25;
constexpr std::uint64_t kUpward = 1U << 22;
constexpr std::uint64_t kDownward = 2U << 22;
constexpr std::uint64_t kTowardZero = 3U << 22;
constexpr std::uint64_t kTraps = 0x9F00;

const Mode kModes[] = {
    {"FlushToZero", {kFz, 0}},
    {"RoundUpward", {kUpward, 0}},
    {"RoundDownward", {kDownward, 0}},
    {"RoundTowardZero", {kTowardZero, 0}},
    {"FlushToZeroAndRoundUpward", {kFz | kUpward, 0}},
    {"DefaultNaN", {kDn, 0}},
    {"EveryTrapEnabled", {kTraps, 0}},
    {"AlternateHandlingAndInputFlush", {0x3, 0}},
    {"AllAtOnce", {kFz | kDn | kTowardZero | (1U << 19), 0}},
};

const State kFlagStates[] = {{0, 0}, {0, 0x03}, {kFz | kTowardZero, 0x9F}};

#else

// The rounding mode and the raised flags, as <cfenv> sees them.
State readState()
{
    return {static_cast<std::uint64_t>(std::fegetround()),
            static_cast<std::uint64_t>(std::fetestexcept(FE_ALL_EXCEPT))};
}

void writeState(State s)
{
    std::fesetround(static_cast<int>(s.control));
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(static_cast<int>(s.flags));
}

const Mode kModes[] = {
    {"RoundUpward", {FE_UPWARD, 0}},
    {"RoundDownward", {FE_DOWNWARD, 0}},
    {"RoundTowardZero", {FE_TOWARDZERO, 0}},
};

const State kFlagStates[] = {{FE_TONEAREST, 0}, {FE_TONEAREST, FE_DIVBYZERO | FE_INVALID}};

#endif

void PrintTo(const Mode& mode, std::ostream* os)
{
    *os << mode.name;
}

// Every array of a call, as bits; NaN payloads count, since the default
// mode ran on this machine too.
std::vector<std::uint64_t> bitsOfAll(const Scratch& s)
{
    std::vector<std::uint64_t> all;
    for (const std::vector<double>* part : {&s.rho, &s.alpha, &s.beta, &s.Q, &s.R, &s.out}) {
        const std::vector<std::uint64_t> b = bitsOf(*part);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

// A NaN with a payload in v: propagated as it is in our mode, replaced by
// the default NaN where the caller's mode asks for that.
Problem payloadNaN()
{
    Problem p;
    p.n = 2;
    p.m = 1;
    p.v = {fromBits(0x7FF8DEADBEEF0001), 1.0};
    p.S = {1.0, 0.5};
    p.Y = {2.0, 1.0};
    p.gamma = 0.5;
    return p;
}

class CallerMode : public ::testing::TestWithParam<Mode> {};

// Every golden case, in the caller's mode: the pinned result, every scratch
// array as in the default mode, and the caller's state bit for bit.
TEST_P(CallerMode, GivesThePinnedBitsNeverTrapsAndRestoresTheMode)
{
    ASSERT_FALSE(quasidir::golden::builtInCases().empty());
    const State mode = GetParam().state;
    {
        const State saved = readState();
        writeState(mode);
        const State set = readState();
        writeState(saved);
        if (!(set == mode)) {
            GTEST_SKIP() << "this CPU does not keep the mode " << mode << " (it reads back as "
                         << set << "); its controls are optional and ignored here";
        }
    }
    std::vector<Problem> problems;
    for (const quasidir::golden::Case& c : quasidir::golden::builtInCases()) {
        Problem p;
        p.n = c.n();
        p.m = c.m();
        p.v = c.v.values;
        p.S = c.S.values;
        p.Y = c.Y.values;
        p.gamma = c.gammaValue();
        problems.push_back(p);
    }
    problems.push_back(payloadNaN());
    const std::vector<quasidir::golden::Case>& cases = quasidir::golden::builtInCases();
    for (std::size_t k = 0; k < problems.size(); ++k) {
        const Problem& p = problems[k];
        SCOPED_TRACE(k < cases.size() ? cases[k].name : "payload NaN");
        const Scratch want = quasidir::support::run(twoLoopProduct, p);  // in the default mode

        Scratch got(p.n, p.m);
        const State saved = readState();
        writeState(mode);
        quasidir::support::runInto(twoLoopProduct, p, got);
        const State after = readState();
        writeState(saved);

        if (k < cases.size()) {
            EXPECT_EQ(quasidir::golden::mismatch(bitsOf(got.out), cases[k].out), "");
        }
        EXPECT_EQ(bitsOfAll(got), bitsOfAll(want));
        EXPECT_EQ(after, mode);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CallerMode, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                             return std::string(param.param.name);
                         });

// The caller's status flags come back as they were: 1/0 and 0*Inf raise no
// flag that the caller sees, and a flag the caller had is not cleared.
TEST(CallerFlags, AreRestoredExactly)
{
    Problem zeroCurvature;
    zeroCurvature.n = 1;
    zeroCurvature.m = 1;
    zeroCurvature.v = {1.0};
    zeroCurvature.S = {0.0};
    zeroCurvature.Y = {3.0};
    for (const State& mode : kFlagStates) {
        Scratch got(1, 1);
        const State saved = readState();
        writeState(mode);
        quasidir::support::runInto(twoLoopProduct, zeroCurvature, got);
        const State after = readState();
        writeState(saved);
        EXPECT_EQ(after, mode);
        EXPECT_EQ(bitsOf(got.rho[0]), 0x7FF0000000000000U);
    }
}

}  // namespace

#endif
