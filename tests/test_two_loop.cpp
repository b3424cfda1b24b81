// Tests of twoLoopProduct: bit-for-bit agreement with the literal
// recursion, hand-checked bit patterns, and the behaviours users rely on.
#include <gtest/gtest.h>
#include <quasidir/two_loop.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "golden_vectors.h"
#include "literal_two_loop.h"
#include "problems.h"
#include "test_support.h"

namespace {

using quasidir::twoLoopProduct;
using quasidir::support::bitsOf;
using quasidir::support::fnv1a;
using quasidir::support::fromBits;
using quasidir::support::literalTwoLoop;

using quasidir::support::optimiserPairs;
using quasidir::support::Problem;
using quasidir::support::run;
using Result = quasidir::support::Scratch;

void expectSameBits(const Result& got, const Result& want)
{
    EXPECT_EQ(bitsOf(got.rho), bitsOf(want.rho));
    EXPECT_EQ(bitsOf(got.alpha), bitsOf(want.alpha));
    EXPECT_EQ(bitsOf(got.beta), bitsOf(want.beta));
    EXPECT_EQ(bitsOf(got.Q), bitsOf(want.Q));
    EXPECT_EQ(bitsOf(got.R), bitsOf(want.R));
    EXPECT_EQ(bitsOf(got.out), bitsOf(want.out));
}

using quasidir::support::Shape;

class RandomShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(RandomShapes, MatchesTheStepByStepRecursionBitForBit)
{
    const Shape shape = GetParam();
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        const Problem p = optimiserPairs(shape.n, shape.m, seed * 7919 + shape.n * 31 + shape.m);
        expectSameBits(run(twoLoopProduct, p), run(literalTwoLoop, p));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomShapes,
                         ::testing::Values(Shape{1, 1}, Shape{1, 6}, Shape{2, 3}, Shape{3, 1},
                                           Shape{5, 0}, Shape{7, 2}, Shape{13, 5}, Shape{31, 10},
                                           Shape{64, 33}, Shape{100, 10}, Shape{257, 3},
                                           Shape{1001, 7}, Shape{4099, 20}),
                         [](const ::testing::TestParamInfo<Shape>& param) {
                             return quasidir::support::nameOf(param.param);
                         });

// One pair, n = 2: every step is exact, so the one-correction formula can be
// followed by hand. s = (1, 0), y = (2, 1), v = (1, 2), gamma = 1/2:
// rho = 1/2, alpha = 1/2, q = (0, 3/2), r = (0, 3/4), beta = 3/8,
// result = r + (1/8) s = (1/8, 3/4).
TEST(HandChecked, OnePairFollowsTheOneCorrectionFormula)
{
    Problem p;
    p.n = 2;
    p.m = 1;
    p.v = {fromBits(0x3FF0000000000000), fromBits(0x4000000000000000)};
    p.S = {fromBits(0x3FF0000000000000), fromBits(0x0000000000000000)};
    p.Y = {fromBits(0x4000000000000000), fromBits(0x3FF0000000000000)};
    p.gamma = fromBits(0x3FE0000000000000);
    const Result r = run(twoLoopProduct, p);
    EXPECT_EQ(bitsOf(r.rho[0]), 0x3FE0000000000000U);
    EXPECT_EQ(bitsOf(r.alpha[0]), 0x3FE0000000000000U);
    EXPECT_EQ(bitsOf(r.beta[0]), 0x3FD8000000000000U);
    EXPECT_EQ(bitsOf(r.out), (std::vector<std::uint64_t>{0x3FC0000000000000, 0x3FE8000000000000}));
    EXPECT_EQ(bitsOf(r.Q), (std::vector<std::uint64_t>{0x0000000000000000, 0x3FF8000000000000,
                                                       0x3FF0000000000000, 0x4000000000000000}));
}

// y . s summed in row order: (2^53 + 1) rounds back to 2^53, then adding
// 2 - 2^53 gives 2, so rho = 1/2. Summing in any other order gives 3 and 1/3.
TEST(HandChecked, InnerProductIsSummedInRowOrder)
{
    Problem p;
    p.n = 3;
    p.m = 1;
    p.v = {0.0, 0.0, 0.0};
    p.S = {fromBits(0x4340000000000000), fromBits(0x3FF0000000000000),
           fromBits(0xC33FFFFFFFFFFFFE)};  // 2^53, 1, 2 - 2^53
    p.Y = {1.0, 1.0, 1.0};
    const Result r = run(twoLoopProduct, p);
    EXPECT_EQ(bitsOf(r.rho[0]), 0x3FE0000000000000U);
}

// The update q = v - y*alpha with y = alpha = 1 + 2^-30: the rounded product
// is 1 + 2^-29 and cancels v exactly. A fused multiply-add would leave
// -2^-60 in q and change beta and the result.
TEST(HandChecked, ProductsAreRoundedBeforeTheyAreSubtracted)
{
    Problem p;
    p.n = 2;
    p.m = 1;
    p.v = {fromBits(0x3FF0000000400000), fromBits(0x3FF0000000800000)};  // 1+2^-30, 1+2^-29
    p.S = {1.0, 0.0};
    p.Y = {1.0, fromBits(0x3FF0000000400000)};
    p.gamma = 1.0;
    const Result r = run(twoLoopProduct, p);
    EXPECT_EQ(bitsOf(r.Q[0]), 0U);
    EXPECT_EQ(bitsOf(r.Q[1]), 0U);
    EXPECT_EQ(bitsOf(r.beta[0]), 0U);
    EXPECT_EQ(bitsOf(r.out), (std::vector<std::uint64_t>{0x3FF0000000400000, 0}));
}

// v = -0, as for v = -g at a stationary point. Every inner product starts
// from +0.0, so Q_1 . S_0 = +0 + -0 + -0 = +0 and alpha = +0; then
// Q_0 = -0 - (Y * +0) = -0 and R_0 = -0. A sum started from -0.0 would give
// alpha = -0, Q_0 = +0 and R_0 = +0.
TEST(HandChecked, SignedZeroInputKeepsTheSignsOfASumFromPlusZero)
{
    Problem p;
    p.n = 2;
    p.m = 1;
    p.v = {fromBits(0x8000000000000000), fromBits(0x8000000000000000)};
    p.S = {1.0, 0.0};
    p.Y = {2.0, 1.0};
    p.gamma = 0.5;
    const Result r = run(twoLoopProduct, p);
    EXPECT_EQ(bitsOf(r.alpha[0]), 0U);
    EXPECT_EQ(bitsOf(r.beta[0]), 0U);
    EXPECT_EQ(bitsOf(r.Q), (std::vector<std::uint64_t>{0x8000000000000000, 0x8000000000000000,
                                                       0x8000000000000000, 0x8000000000000000}));
    EXPECT_EQ(bitsOf(r.R),
              (std::vector<std::uint64_t>{0x8000000000000000, 0x8000000000000000, 0, 0}));
    EXPECT_EQ(bitsOf(r.out), (std::vector<std::uint64_t>{0, 0}));
}

TEST(HandChecked, NoPairsScalesByGamma)
{
    Problem p;
    p.n = 3;
    p.m = 0;
    p.v = {fromBits(0x3FB999999999999A), fromBits(0xBFF8000000000000),
           fromBits(0x0000000000000001)};    // 0.1, -1.5, smallest subnormal
    p.gamma = fromBits(0x4008000000000000);  // 3
    const Result r = run(twoLoopProduct, p);
    // 0.1*3 = 0.30000000000000004, -4.5, 3 * 2^-1074
    EXPECT_EQ(bitsOf(r.out), (std::vector<std::uint64_t>{0x3FD3333333333334, 0xC012000000000000,
                                                         0x0000000000000003}));
    EXPECT_EQ(bitsOf(r.Q), bitsOf(p.v));
    EXPECT_EQ(bitsOf(r.R), bitsOf(r.out));
}

// With no rows nothing is read or written through v, S, Y, Q, R or out, so
// they may all be null; the coefficients are still formed: rho = 1/+0 = +Inf
// and alpha = beta = +0 * Inf = NaN.
TEST(HandChecked, NoRowsReadsNothingAndStillFormsTheCoefficients)
{
    const std::uint64_t poison = 0xDEADBEEFDEADBEEF;
    std::vector<double> rho(3, fromBits(poison));
    std::vector<double> alpha(3, fromBits(poison));
    std::vector<double> beta(3, fromBits(poison));
    quasidir::twoLoopProduct(0, 3, nullptr, nullptr, nullptr, 2.0, rho.data(), alpha.data(),
                             beta.data(), nullptr, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bitsOf(rho[i]), 0x7FF0000000000000U);
        EXPECT_TRUE(std::isnan(alpha[i]));
        EXPECT_TRUE(std::isnan(beta[i]));
    }
    quasidir::twoLoopProduct(0, 0, nullptr, nullptr, nullptr, 2.0, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
}

TEST(Curvature, ZeroCurvatureGivesInfiniteRhoAndNonFiniteResults)
{
    Problem p;
    p.n = 2;
    p.m = 2;
    p.v = {1.0, 1.0};
    p.S = {1.0, 0.5, 1.0, 0.0};  // the newest pair has y . s = 0
    p.Y = {2.0, 1.0, 0.0, 1.0};
    const Result r = run(twoLoopProduct, p);
    EXPECT_EQ(bitsOf(r.rho[1]), 0x7FF0000000000000U);
    for (double x : r.out) {
        EXPECT_FALSE(std::isfinite(x));
    }
    expectSameBits(r, run(literalTwoLoop, p));
}

TEST(Curvature, NegativeCurvatureIsUsedUnchanged)
{
    Problem p = optimiserPairs(40, 4, 99);
    for (std::size_t j = 40; j < 80; ++j) {
        p.Y[j] = -p.S[j];  // pair 1: y = -s, so y . s < 0
    }
    const Result r = run(twoLoopProduct, p);
    EXPECT_LT(r.rho[1], 0.0);
    expectSameBits(r, run(literalTwoLoop, p));
    // Dropping the pair would give another result: it really is used.
    Problem dropped = p;
    dropped.m = 3;
    dropped.S.erase(dropped.S.begin() + 40, dropped.S.begin() + 80);
    dropped.Y.erase(dropped.Y.begin() + 40, dropped.Y.begin() + 80);
    EXPECT_NE(bitsOf(r.out), bitsOf(run(twoLoopProduct, dropped).out));
}

// H y_newest = s_newest whatever gamma and the older pairs are.
TEST(Secant, NewestPairIsReproducedUpToRounding)
{
    for (const Shape shape : {Shape{6, 1}, Shape{50, 5}, Shape{300, 12}}) {
        Problem p = optimiserPairs(shape.n, shape.m, 4242 + shape.m);
        const std::size_t newest = static_cast<std::size_t>(shape.n) * (shape.m - 1);
        p.v.assign(p.Y.begin() + newest, p.Y.end());
        const Result r = run(twoLoopProduct, p);
        for (int j = 0; j < shape.n; ++j) {
            const double s = p.S[newest + j];
            EXPECT_NEAR(r.out[j], s, 1e-10 * (1.0 + std::fabs(s))) << "row " << j;
        }
    }
}

TEST(Contract, ScratchContentsOnEntryDoNotMatter)
{
    const Problem p = optimiserPairs(37, 6, 5);
    const Result zero = run(twoLoopProduct, p, 0.0);
    expectSameBits(run(twoLoopProduct, p, std::numeric_limits<double>::quiet_NaN()), zero);
    expectSameBits(run(twoLoopProduct, p, fromBits(0xFFF4DEADBEEF0001)), zero);  // signalling NaN
    expectSameBits(run(twoLoopProduct, p, -std::numeric_limits<double>::infinity()), zero);
}

TEST(Contract, InputsAreNotModifiedAndCallsRepeatBitForBit)
{
    const Problem p = optimiserPairs(123, 9, 17);
    Problem copy = p;
    const Result first = run(twoLoopProduct, copy);
    EXPECT_EQ(bitsOf(copy.v), bitsOf(p.v));
    EXPECT_EQ(bitsOf(copy.S), bitsOf(p.S));
    EXPECT_EQ(bitsOf(copy.Y), bitsOf(p.Y));
    expectSameBits(run(twoLoopProduct, copy), first);
}

// Huge, tiny and subnormal values: overflow to Inf, gradual underflow, no
// flush to zero, all as the literal recursion gives them.
TEST(Extremes, HugeTinyAndSubnormalValuesMatchBitForBit)
{
    const double scales[] = {0x1p+1000, 0x1p+511, 0x1p-1000, 0x1p-1060, 0x1p-1074};
    for (const double scale : scales) {
        SCOPED_TRACE(scale);
        Problem p = optimiserPairs(25, 4, 3);
        for (double& s : p.S) {
            s *= scale;
        }
        const Result r = run(twoLoopProduct, p);
        expectSameBits(r, run(literalTwoLoop, p));
    }
    // Subnormal results survive: v tiny, no pairs.
    Problem p;
    p.n = 2;
    p.m = 0;
    p.v = {fromBits(0x0008000000000000), fromBits(0x8000000000000001)};
    p.gamma = 0.5;
    EXPECT_EQ(bitsOf(run(twoLoopProduct, p).out),
              (std::vector<std::uint64_t>{0x0004000000000000, 0x8000000000000000}));
}

// The bits of a fixed set of problems, pinned: every build variant, compiler
// and machine must produce exactly these.
TEST(Reproducibility, PinnedDigestOfAFixedWorkload)
{
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (const Shape shape : {Shape{1, 1}, Shape{9, 3}, Shape{100, 10}, Shape{1000, 5}}) {
        const Result r = run(twoLoopProduct, optimiserPairs(shape.n, shape.m, 2026));
        h = fnv1a(h, r.rho.data(), r.rho.size());
        h = fnv1a(h, r.alpha.data(), r.alpha.size());
        h = fnv1a(h, r.beta.data(), r.beta.size());
        h = fnv1a(h, r.Q.data(), r.Q.size());
        h = fnv1a(h, r.R.data(), r.R.size());
        h = fnv1a(h, r.out.data(), r.out.size());
    }
    EXPECT_EQ(h, 0xCE7C1F91068DD8C0ULL) << std::hex << h;
}

// The golden vectors: every host is held to these bits.
class Golden : public ::testing::TestWithParam<quasidir::golden::Case> {};

TEST_P(Golden, GivesThePinnedBits)
{
    const quasidir::golden::Case& c = GetParam();
    quasidir::support::Scratch got(c.n(), c.m());
    quasidir::support::runInto(twoLoopProduct, c.n(), c.m(), c.v.values.data(), c.S.values.data(),
                               c.Y.values.data(), c.gammaValue(), got);
    EXPECT_EQ(quasidir::golden::mismatch(bitsOf(got.out), c.out), "");
}

INSTANTIATE_TEST_SUITE_P(Vectors, Golden, ::testing::ValuesIn(quasidir::golden::builtInCases()),
                         [](const ::testing::TestParamInfo<quasidir::golden::Case>& param) {
                             return param.param.name;
                         });

// The comparison every suite uses: NaN for NaN whatever its bits, exact
// bits for everything else.
struct RuleCase {
    const char* what;
    std::uint64_t got, want;
    bool meets;
};

const RuleCase kRuleCases[] = {
    {"the pinned bits", 0x3FF0000000000001, 0x3FF0000000000001, true},
    {"one bit off", 0x3FF0000000000000, 0x3FF0000000000001, false},
    {"the other zero", 0x8000000000000000, 0x0000000000000000, false},
    {"another NaN", 0x7FF8000000000000, 0xFFF8000000000000, true},
    {"a signalling NaN", 0x7FF0000000000001, 0xFFF8000000000000, true},
    {"a NaN for a number", 0x7FF8000000000000, 0x3FF0000000000000, false},
    {"a number for a NaN", 0x3FF0000000000000, 0x7FF8000000000000, false},
    {"infinity for a NaN", 0x7FF0000000000000, 0xFFF8000000000000, false},
    {"a NaN for infinity", 0xFFF8000000000000, 0xFFF0000000000000, false},
};

TEST(GoldenRule, ComparesNaNAsNaNAndEverythingElseByItsBits)
{
    for (const RuleCase& k : kRuleCases) {
        SCOPED_TRACE(k.what);
        // The element stands second, so that the index is checked too.
        const std::string text = quasidir::golden::mismatch({0, k.got}, {0, k.want});
        if (k.meets) {
            EXPECT_EQ(text, "");
        } else {
            char expected[80];
            std::snprintf(expected, sizeof expected, "element 2 is %016llX, expected %016llX",
                          static_cast<unsigned long long>(k.got),
                          static_cast<unsigned long long>(k.want));
            EXPECT_EQ(text, expected);
        }
    }
    EXPECT_EQ(quasidir::golden::mismatch({0}, {0, 0}), "length 1, expected 2");
}

TEST(GoldenFile, HasItsCases)
{
    EXPECT_GE(quasidir::golden::builtInCases().size(), 30U);
}

}  // namespace
