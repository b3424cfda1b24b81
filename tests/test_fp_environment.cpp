// The product gives the same bits whatever floating-point mode the calling
// thread is in, never traps, and hands the caller's mode back unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "golden_vectors.h"
#include "problems.h"
#include "test_support.h"
#include "two_loop.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>

namespace {

using testing_support::Problem;
using testing_support::Scratch;

// MXCSR bits: flags 0-5, DAZ 6, masks 7-12 (invalid 7, divide-by-zero 9),
// rounding 13-14, FTZ 15.
constexpr unsigned kDefault = 0x1F80;

struct Mode {
    const char* name;
    unsigned csr;
};

void PrintTo(const Mode& mode, std::ostream* os)
{
    *os << mode.name;
}

const Mode kModes[] = {
    {"FlushToZeroAndDenormalsAreZero", kDefault | 0x8040},
    {"RoundUpward", kDefault | 0x4000},
    {"RoundDownward", kDefault | 0x2000},
    {"RoundTowardZero", kDefault | 0x6000},
    {"DivideByZeroAndInvalidUnmasked", kDefault & ~0x0280U},
    {"EveryExceptionUnmasked", 0x0000},
    {"AllAtOnce", 0x8040 | 0x6000},
};

// Every array of a call, as bits; NaN payloads count.
std::vector<std::uint64_t> bitsOfAll(const Scratch& s)
{
    std::vector<std::uint64_t> all;
    for (const std::vector<double>* part : {&s.rho, &s.alpha, &s.beta, &s.Q, &s.R, &s.out}) {
        const std::vector<std::uint64_t> b = bitsOf(*part);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

class CallerMode : public ::testing::TestWithParam<Mode> {};

// Every golden case, in the caller's mode: the pinned result, every scratch
// array as in the default mode, and the caller's MXCSR bit for bit.
TEST_P(CallerMode, GivesThePinnedBitsNeverTrapsAndRestoresTheMode)
{
    ASSERT_FALSE(golden::builtInCases().empty());
    for (const golden::Case& c : golden::builtInCases()) {
        SCOPED_TRACE(c.name);
        Problem p;
        p.n = c.n();
        p.m = c.m();
        p.v = c.v.values;
        p.S = c.S.values;
        p.Y = c.Y.values;
        p.gamma = c.gammaValue();
        const Scratch want = testing_support::run(twoLoopProduct, p);  // in the default mode

        Scratch got(p.n, p.m);
        const unsigned saved = _mm_getcsr();
        _mm_setcsr(GetParam().csr);
        testing_support::runInto(twoLoopProduct, p, got);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(saved);

        EXPECT_EQ(bitsOf(got.out), c.out);
        EXPECT_EQ(bitsOfAll(got), bitsOfAll(want));
        EXPECT_EQ(after, GetParam().csr) << std::hex << after;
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
    for (const unsigned mode : {kDefault, kDefault | 0x21U, 0x8040U | 0x3FU}) {
        Scratch got(1, 1);
        const unsigned saved = _mm_getcsr();
        _mm_setcsr(mode);
        testing_support::runInto(twoLoopProduct, zeroCurvature, got);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(after, mode) << std::hex << after;
        EXPECT_EQ(bitsOf(got.rho[0]), 0x7FF0000000000000U);
    }
}

}  // namespace

#endif
