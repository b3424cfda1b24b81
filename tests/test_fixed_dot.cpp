// fixed_dot: the core's in-order inner product, and its gateway through the
// stand-in host (linked in, or the built module loaded as MATLAB loads it).
#include <gtest/gtest.h>
#include <quasidir/fixed_dot.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fp_rules.h"
#include "standin_host.h"
#include "test_support.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace {

using quasidir::fixedDot;
using quasidir::standin::Host;
using quasidir::standin::Outcome;
using quasidir::support::bitsOf;
using quasidir::support::TestRng;

// The rule, one rounded step at a time.
double literal(const std::vector<double>& a, const std::vector<double>& b)
{
    double r = 0.0;
    for (std::size_t j = 0; j < a.size(); ++j) {
        const double t = a[j] * b[j];
        r = r + t;
    }
    return r;
}

double reversed(const std::vector<double>& a, const std::vector<double>& b)
{
    double r = 0.0;
    for (std::size_t j = a.size(); j-- > 0;) {
        const double t = a[j] * b[j];
        r = r + t;
    }
    return r;
}

// Cases whose in-order result no other order or a fused multiply-add gives.
struct Case {
    const char* name;
    std::vector<double> a;
    std::vector<double> b;
    std::uint64_t bits;
};

const Case kCases[] = {
    {"empty", {}, {}, 0x0000000000000000ULL},
    // +0.0 + (-0.0) is +0.0: the sum starts from +0.0, not from a(1)*b(1).
    {"negative zero", {-0.0}, {1.0}, 0x0000000000000000ULL},
    // 1e16 + 1 rounds to 1e16: in row order the last 1 survives (1.0),
    // reversed or pairwise nothing does (0.0).
    {"absorbed one", {1e16, 1.0, -1e16, 1.0}, {1.0, 1.0, 1.0, 1.0}, 0x3FF0000000000000ULL},
    // (1 + 2^-27)(1 - 2^-27) = 1 - 2^-54 rounds to 1.0, so -1 + 1 = 0; an
    // FMA would keep -2^-54.
    {"no fused multiply-add", {1.0, 1.0 + 0x1p-27}, {-1.0, 1.0 - 0x1p-27}, 0x0000000000000000ULL},
    // A subnormal product stays, whatever the caller's flush-to-zero.
    {"subnormal product", {0x1p-1000}, {0x1p-60}, 0x0000000000004000ULL},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::string testName(const char* text)
{
    std::string name;
    for (const char* c = text; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
    }
    return name;
}

auto caseName = [](const ::testing::TestParamInfo<Case>& param) {
    return testName(param.param.name);
};

class Pinned : public ::testing::TestWithParam<Case> {};

TEST_P(Pinned, CoreGivesTheInOrderBits)
{
    const Case& c = GetParam();
    EXPECT_EQ(bitsOf(fixedDot(static_cast<std::ptrdiff_t>(c.a.size()), c.a.data(), c.b.data())),
              c.bits);
    EXPECT_EQ(bitsOf(literal(c.a, c.b)), c.bits);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pinned, ::testing::ValuesIn(kCases), caseName);

// Long vectors with a wide range of magnitudes, where the order shows in
// the bits: the data tell the orders apart, and the core keeps row order.
TEST(Random, LongVectorsGiveTheBitsOfTheLiteralSum)
{
    TestRng rng(7);
    for (const std::size_t n : {1U, 2U, 3U, 17U, 1000U, 100003U}) {
        std::vector<double> a = rng.vector(n);
        std::vector<double> b = rng.vector(n);
        for (std::size_t j = 0; j < n; ++j) {
            a[j] *= static_cast<double>(1U << (j % 20));
        }
        const double want = literal(a, b);
        EXPECT_EQ(bitsOf(fixedDot(static_cast<std::ptrdiff_t>(n), a.data(), b.data())),
                  bitsOf(want))
            << "n = " << n;
        if (n >= 1000) {
            EXPECT_NE(bitsOf(reversed(a, b)), bitsOf(want)) << "the data do not show the order";
        }
    }
}

#if defined(__SSE2__) || defined(_M_X64)
// Flush-to-zero, denormals-are-zero, rounding toward zero and unmasked
// exceptions in the caller: the same bits, and the caller's MXCSR back.
TEST(CallerMode, GivesTheSameBitsAndRestoresMxcsr)
{
    const unsigned saved = _mm_getcsr();
    const unsigned mode = 0x8000u | 0x0040u | 0x6000u | 0x0001u;  // FTZ, DAZ, RZ, IE flag
    const Case& sub = kCases[4];
    const Case& unfused = kCases[3];  // rounds otherwise toward zero
    _mm_setcsr(mode);
    const double r1 = fixedDot(1, sub.a.data(), sub.b.data());
    const double r2 = fixedDot(2, unfused.a.data(), unfused.b.data());
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(bitsOf(r1), sub.bits);
    EXPECT_EQ(bitsOf(r2), unfused.bits);
    EXPECT_EQ(after, mode);
}
#endif

// The gateway: a good call gives the core's bits in a 1-by-1 double.
TEST_P(Pinned, GatewayGivesTheInOrderBits)
{
    const Case& c = GetParam();
    Host host;
    const int n = static_cast<int>(c.a.size());
    const Outcome o = host.call(1, {host.array("a", {n, 1}, c.a), host.array("b", {n, 1}, c.b)});
    ASSERT_FALSE(o.failed) << o.error.id << ": " << o.error.message;
    ASSERT_NE(o.result, nullptr);
    EXPECT_EQ(o.result->dims, (std::vector<int>{1, 1}));
    ASSERT_EQ(o.result->numel, 1U);
    EXPECT_EQ(bitsOf(o.result->data[0]), c.bits);
    EXPECT_EQ(host.liveBlocks(), 0U);
}

TEST(Gateway, LongColumnsGiveTheCoresBits)
{
    TestRng rng(11);
    const std::vector<double> a = rng.vector(50000);
    const std::vector<double> b = rng.vector(50000);
    Host host;
    const Outcome o =
        host.call(1, {host.array("a", {50000, 1}, a), host.array("b", {50000, 1}, b)});
    ASSERT_FALSE(o.failed) << o.error.id;
    EXPECT_EQ(bitsOf(o.result->data[0]), bitsOf(fixedDot(50000, a.data(), b.data())));
}

// A bad call: its inputs, spoiled from a 3-by-1 pair, and its identifier.
struct BadCall {
    const char* name;
    std::function<std::vector<mxArray*>(Host&)> inputs;
    const char* id;
};

void PrintTo(const BadCall& call, std::ostream* os)
{
    *os << call.name;
}

std::vector<mxArray*> spoil(Host& h, int k, bool mxArray_tag::*flag)
{
    std::vector<mxArray*> in = {h.zeros("a", {3, 1}, 3), h.zeros("b", {3, 1}, 3)};
    in[k]->*flag = !(in[k]->*flag);
    return in;
}

const BadCall kBadCalls[] = {
    {"no inputs", [](Host&) { return std::vector<mxArray*>{}; }, "fixed_dot:inputCount"},
    {"one input",
     [](Host& h) {
         return std::vector<mxArray*>{h.zeros("a", {3, 1}, 3)};
     },
     "fixed_dot:inputCount"},
    {"three inputs",
     [](Host& h) {
         return std::vector<mxArray*>{h.zeros("a", {3, 1}, 3), h.zeros("b", {3, 1}, 3),
                                      h.zeros("c", {3, 1}, 3)};
     },
     "fixed_dot:inputCount"},
    {"a not double", [](Host& h) { return spoil(h, 0, &mxArray::isDouble); },
     "fixed_dot:notRealDouble"},
    {"b complex", [](Host& h) { return spoil(h, 1, &mxArray::isComplex); },
     "fixed_dot:notRealDouble"},
    {"a sparse", [](Host& h) { return spoil(h, 0, &mxArray::isSparse); },
     "fixed_dot:notRealDouble"},
    {"a a row",
     [](Host& h) {
         return std::vector<mxArray*>{h.zeros("a", {1, 3}, 3), h.zeros("b", {3, 1}, 3)};
     },
     "fixed_dot:notColumn"},
    {"b a matrix",
     [](Host& h) {
         return std::vector<mxArray*>{h.zeros("a", {3, 1}, 3), h.zeros("b", {3, 2}, 6)};
     },
     "fixed_dot:notColumn"},
    // A scalar and a column: what broadcasting would take.
    {"a a scalar",
     [](Host& h) {
         return std::vector<mxArray*>{h.zeros("a", {1, 1}, 1), h.zeros("b", {3, 1}, 3)};
     },
     "fixed_dot:lengthMismatch"},
    {"lengths 3 and 4",
     [](Host& h) {
         return std::vector<mxArray*>{h.zeros("a", {3, 1}, 3), h.zeros("b", {4, 1}, 4)};
     },
     "fixed_dot:lengthMismatch"},
    // The first longer: b would be read past its end.
    {"lengths 4 and 3",
     [](Host& h) {
         return std::vector<mxArray*>{h.zeros("a", {4, 1}, 4), h.zeros("b", {3, 1}, 3)};
     },
     "fixed_dot:lengthMismatch"},
    {"lengths 1 and 0",
     [](Host& h) {
         return std::vector<mxArray*>{h.zeros("a", {1, 1}, 1), h.zeros("b", {0, 1}, 0)};
     },
     "fixed_dot:lengthMismatch"},
};

class BadCalls : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadCalls, AreRejectedWithTheirIdentifierBeforeAnythingIsRead)
{
    Host host;
    const Outcome o = host.call(1, GetParam().inputs(host));
    ASSERT_TRUE(o.failed);
    EXPECT_EQ(o.error.id, GetParam().id);
    EXPECT_EQ(o.result, nullptr);
    for (const std::string& line : host.log) {
        EXPECT_EQ(line.rfind("mxGetPr", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("mxCreate", 0), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadCalls, ::testing::ValuesIn(kBadCalls),
                         [](const ::testing::TestParamInfo<BadCall>& param) {
                             return testName(param.param.name);
                         });

// Empty columns read no data: an empty array's data may be null.
TEST(Gateway, EmptyColumnsReadNothingAndGivePositiveZero)
{
    Host host;
    const Outcome o = host.call(1, {host.zeros("a", {0, 1}, 0), host.zeros("b", {0, 1}, 0)});
    ASSERT_FALSE(o.failed) << o.error.id;
    EXPECT_EQ(bitsOf(o.result->data[0]), 0U);
    for (const std::string& line : host.log) {
        EXPECT_NE(line, "mxGetPr a");
        EXPECT_NE(line, "mxGetPr b");
    }
}

}  // namespace
