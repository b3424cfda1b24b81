// Tests of mexFunction through the stand-in host: the call sequence, the
// checks that reject bad calls before anything is read or allocated, and
// the call shapes that callers rely on.
#include <gtest/gtest.h>
#include <quasidir/two_loop.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "golden_vectors.h"
#include "problems.h"
#include "standin_host.h"
#include "test_support.h"

namespace {

using quasidir::twoLoopProduct;
using quasidir::support::bitsOf;
using quasidir::support::fromBits;

using quasidir::standin::Host;
using quasidir::standin::Outcome;
using quasidir::support::optimiserPairs;
using quasidir::support::Problem;

// What twoLoopProduct gives for these inputs, called directly.
std::vector<double> direct(const Problem& p)
{
    return quasidir::support::run(twoLoopProduct, p).out;
}

// The result of a call that must have succeeded; an empty vector after a
// failure has been reported.
std::vector<double> resultOf(const Outcome& o)
{
    EXPECT_FALSE(o.failed) << o.error.id << ": " << o.error.message;
    EXPECT_NE(o.result, nullptr);
    if (o.failed || o.result == nullptr) {
        return {};
    }
    return std::vector<double>(o.result->data, o.result->data + o.result->numel);
}

std::vector<mxArray*> columnCall(Host& host, const Problem& in)
{
    return {host.array("v", {in.n, 1}, in.v), host.array("S", {in.n, in.m}, in.S),
            host.array("Y", {in.n, in.m}, in.Y),
            host.array("gamma", {1, 1}, std::vector<double>{in.gamma})};
}

TEST(CallSequence, FollowsTheEntryPointStepsAndGivesEveryBlockBack)
{
    Host host;
    const Problem in = optimiserPairs(3, 2, 1);
    const Outcome o = host.call(1, columnCall(host, in));
    ASSERT_FALSE(o.failed) << o.error.message;
    const std::vector<std::string> expected = {
        // The checks: types, S's size (n and m for step 2), element counts.
        // No data is touched.
        "mxIsDouble v", "mxIsComplex v", "mxIsSparse v",              //
        "mxIsDouble S", "mxIsComplex S", "mxIsSparse S",              //
        "mxIsDouble Y", "mxIsComplex Y", "mxIsSparse Y",              //
        "mxIsDouble gamma", "mxIsComplex gamma", "mxIsSparse gamma",  //
        "mxGetDimensions_700 S",                                      //
        "mxGetNumberOfElements v", "mxGetNumberOfElements S",         //
        "mxGetNumberOfElements Y", "mxGetNumberOfElements gamma",
        // 1. data of inputs 0..3
        "mxGetPr v", "mxGetPr S", "mxGetPr Y", "mxGetPr gamma",
        // 3. rho, alpha, beta (m), Q, R (n*(m+1)), 8-byte elements
        "mxCalloc 2 8", "mxCalloc 2 8", "mxCalloc 2 8", "mxCalloc 9 8", "mxCalloc 9 8",
        // 4. the n-by-1 real double result
        "mxCreateNumericArray_700 2 {3,1} 6 0", "mxGetPr out",
        // 6. rho, alpha, beta, Q, R
        "mxFree #1", "mxFree #2", "mxFree #3", "mxFree #4", "mxFree #5"};
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(host.liveBlocks(), 0U);
    EXPECT_EQ(bitsOf(resultOf(o)), bitsOf(direct(in)));
}

using quasidir::support::Shape;

class Values : public ::testing::TestWithParam<Shape> {};

TEST_P(Values, RandomCallsGiveTheBitsOfTheDirectProduct)
{
    const Shape shape = GetParam();
    Host host;
    const Problem in = optimiserPairs(shape.n, shape.m, 77U + static_cast<unsigned>(shape.n));
    const Outcome o = host.call(1, columnCall(host, in));
    EXPECT_EQ(bitsOf(resultOf(o)), bitsOf(direct(in)));
    if (o.result != nullptr) {
        EXPECT_EQ(o.result->dims, (std::vector<int>{shape.n, 1}));
    }
    EXPECT_EQ(host.liveBlocks(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Values,
                         ::testing::Values(Shape{1, 1}, Shape{5, 0}, Shape{7, 3}, Shape{64, 10},
                                           Shape{1000, 5}),
                         [](const ::testing::TestParamInfo<Shape>& param) {
                             return quasidir::support::nameOf(param.param);
                         });

// A bad call: how to spoil the good call {v 3x1, S 3x4, Y 3x4, gamma 1x1},
// and the identifier it must raise.
struct BadCall {
    const char* name;
    std::function<std::vector<mxArray*>(Host&)> inputs;
    const char* id;
};

std::vector<mxArray*> goodCall(Host& host)
{
    return {host.zeros("v", {3, 1}, 3), host.zeros("S", {3, 4}, 12), host.zeros("Y", {3, 4}, 12),
            host.zeros("gamma", {1, 1}, 1)};
}

std::vector<mxArray*> spoilType(Host& host, int k, bool mxArray_tag::*flag, bool value)
{
    std::vector<mxArray*> in = goodCall(host);
    in[k]->*flag = value;
    return in;
}

std::vector<mxArray*> replace(Host& host, int k, std::vector<int> dims, std::size_t numel)
{
    std::vector<mxArray*> in = goodCall(host);
    in[k] = host.zeros(in[k]->label, std::move(dims), numel);
    return in;
}

void PrintTo(const BadCall& call, std::ostream* os)
{
    *os << call.name;
}

const BadCall kBadCalls[] = {
    {"no inputs", [](Host&) { return std::vector<mxArray*>{}; }, "quasidir:notEnoughInputs"},
    {"three inputs",
     [](Host& h) {
         auto in = goodCall(h);
         in.pop_back();
         return in;
     },
     "quasidir:notEnoughInputs"},
    {"v not double", [](Host& h) { return spoilType(h, 0, &mxArray::isDouble, false); },
     "quasidir:notRealDouble"},
    {"S not double", [](Host& h) { return spoilType(h, 1, &mxArray::isDouble, false); },
     "quasidir:notRealDouble"},
    {"Y complex", [](Host& h) { return spoilType(h, 2, &mxArray::isComplex, true); },
     "quasidir:notRealDouble"},
    {"gamma sparse", [](Host& h) { return spoilType(h, 3, &mxArray::isSparse, true); },
     "quasidir:notRealDouble"},
    {"S sparse", [](Host& h) { return spoilType(h, 1, &mxArray::isSparse, true); },
     "quasidir:notRealDouble"},
    {"v short",
     [](Host& h) {
         return replace(h, 0, {2, 1}, 2);
     },
     "quasidir:tooFewElements"},
    {"Y short",
     [](Host& h) {
         return replace(h, 2, {3, 3}, 9);
     },
     "quasidir:tooFewElements"},
    {"gamma empty",
     [](Host& h) {
         return replace(h, 3, {0, 0}, 0);
     },
     "quasidir:tooFewElements"},
    // With no pairs gamma still scales every row.
    {"gamma empty, no pairs",
     [](Host& h) {
         auto in = replace(h, 1, {3, 0}, 0);
         in[3] = h.zeros("gamma", {0, 0}, 0);
         return in;
     },
     "quasidir:tooFewElements"},
    // 3-by-4-by-0 has no elements although its first two entries say 12.
    {"S 3-D empty",
     [](Host& h) {
         return replace(h, 1, {3, 4, 0}, 0);
     },
     "quasidir:tooFewElements"},
    // Sizes the stand-in can describe without allocating them.
    {"n*(m+1) over 2^31-1",
     [](Host& h) {
         return replace(h, 1, {65536, 32768}, 0);
     },
     "quasidir:tooLarge"},
    {"m+1 overflows 32 bits",
     [](Host& h) {
         return replace(h, 1, {1, INT_MAX}, 0);
     },
     "quasidir:tooLarge"},
    {"n at the limit, one pair",
     [](Host& h) {
         return replace(h, 1, {INT_MAX, 1}, 0);
     },
     "quasidir:tooLarge"},
    // n*(m+1) = 2^31-1 exactly is within the limit, so these pass the size
    // test and fail only on the missing elements.
    {"n*(m+1) exactly 2^31-1, no pairs",
     [](Host& h) {
         return replace(h, 1, {INT_MAX, 0}, 0);
     },
     "quasidir:tooFewElements"},
    {"n*(m+1) exactly 2^31-1, one row",
     [](Host& h) {
         return replace(h, 1, {1, INT_MAX - 1}, 0);
     },
     "quasidir:tooFewElements"},
};

std::string testName(const char* text)
{
    std::string name;
    for (const char* c = text; *c != '\0'; ++c) {
        const bool word = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        name += word ? *c : '_';
    }
    return name;
}

class BadCalls : public ::testing::TestWithParam<BadCall> {};

// With or without an output requested; only the call with no inputs and
// no outputs is not a bad call (ReleaseCall below).
TEST_P(BadCalls, AreRejectedWithTheirIdentifierBeforeAnythingIsReadOrAllocated)
{
    const BadCall& bad = GetParam();
    for (int nlhs : {0, 1, 2}) {
        Host host;
        const std::vector<mxArray*> inputs = bad.inputs(host);
        if (nlhs == 0 && inputs.empty()) {
            continue;
        }
        const Outcome o = host.call(nlhs, inputs);
        ASSERT_TRUE(o.failed) << "nlhs " << nlhs;
        EXPECT_EQ(o.error.id, bad.id) << "nlhs " << nlhs;
        EXPECT_EQ(o.result, nullptr);
        EXPECT_EQ(host.leakedOnError, 0U);
        for (const std::string& line : host.log) {
            EXPECT_EQ(line.rfind("mxGetPr", 0), std::string::npos) << line;
            EXPECT_EQ(line.rfind("mxCalloc", 0), std::string::npos) << line;
            EXPECT_EQ(line.rfind("mxCreate", 0), std::string::npos) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadCalls, ::testing::ValuesIn(kBadCalls),
                         [](const ::testing::TestParamInfo<BadCall>& param) {
                             return testName(param.param.name);
                         });

// n = 0 with m = 2^31-1: n*(m+1) is 0, but m+1 alone overflows 32 bits, so
// the gateway must form it in 64 bits. The pair scratch, 3 x 16 GB, is then
// more than the host gives, and the host's own error ends the call.
TEST(Limits, NoRowsWithTheLargestPairCountReachesTheHostsAllocator)
{
    Host host;
    const Outcome o = host.call(1, {host.zeros("v", {0, 1}, 0), host.zeros("S", {0, INT_MAX}, 0),
                                    host.zeros("Y", {0, 0}, 0), host.zeros("gamma", {0, 0}, 0)});
    ASSERT_TRUE(o.failed);
    EXPECT_EQ(o.error.id, "MATLAB:nomem");
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "mxCalloc 2147483647 8"), host.log.end());
    EXPECT_EQ(host.liveBlocks(), 0U);
}

TEST(BadCalls, MessagesNameTheInputAndWhatWasExpected)
{
    Host host;
    EXPECT_EQ(host.call(1, replace(host, 2, {3, 3}, 9)).error.message,
              "Input 3 (Y) must have at least n*m = 12 elements; it has 9.");
    EXPECT_EQ(host.call(1, replace(host, 0, {1, 2}, 2)).error.message,
              "Input 1 (v) must have at least n = 3 elements; it has 2.");
    EXPECT_EQ(host.call(1, replace(host, 3, {1, 0}, 0)).error.message,
              "Input 4 (gamma) must have at least 1 element when n > 0; it is empty.");
    EXPECT_EQ(host.call(1, spoilType(host, 3, &mxArray::isComplex, true)).error.message,
              "Input 4 (gamma) must be a real, full double array.");
    EXPECT_EQ(host.call(1, {}).error.message,
              "4 inputs are required (v, S, Y, gamma); the call has 0.");
    EXPECT_EQ(host.call(1, replace(host, 1, {65536, 32768}, 0)).error.message,
              "Input 2 (S) is 65536-by-32768: n*(m+1) = 2147549184 exceeds 2147483647.");
}

// The call shapes of the entry point, each against the plain column call
// of the same problem.
struct CallShape {
    const char* name;
    int nlhs;
    std::function<std::vector<mxArray*>(Host&, const Problem&)> inputs;
};

void PrintTo(const CallShape& shape, std::ostream* os)
{
    *os << shape.name;
}

const CallShape kCallShapes[] = {
    {"no output requested", 0, [](Host& h, const Problem& in) { return columnCall(h, in); }},
    {"extra inputs ignored", 1,
     [](Host& h, const Problem& in) {
         auto args = columnCall(h, in);
         args.push_back(h.zeros("extra", {2, 2}, 4));
         args.back()->isComplex = true;
         args.push_back(h.zeros("extra2", {0, 0}, 0));
         return args;
     }},
    {"row v", 1,
     [](Host& h, const Problem& in) {
         auto args = columnCall(h, in);
         args[0] = h.array("v", {1, in.n}, in.v);
         return args;
     }},
    {"longer v", 1,
     [](Host& h, const Problem& in) {
         auto args = columnCall(h, in);
         std::vector<double> longer = in.v;
         longer.insert(longer.end(), {1e300, -7.0});
         args[0] = h.array("v", {in.n + 2, 1}, longer);
         return args;
     }},
    {"gamma with several elements", 1,
     [](Host& h, const Problem& in) {
         auto args = columnCall(h, in);
         args[3] = h.array("gamma", {1, 3}, std::vector<double>{in.gamma, 99.0, -1.0});
         return args;
     }},
    {"3-D S and longer Y", 1,
     [](Host& h, const Problem& in) {
         auto args = columnCall(h, in);
         std::vector<double> S3 = in.S, Y3 = in.Y;
         S3.resize(S3.size() * 2, 5.0);
         Y3.resize(Y3.size() + 3, -5.0);
         args[1] = h.array("S", {in.n, in.m, 2}, S3);
         args[2] = h.array("Y", {static_cast<int>(Y3.size()), 1}, Y3);
         return args;
     }},
};

class CallShapes : public ::testing::TestWithParam<CallShape> {};

TEST_P(CallShapes, AreAcceptedAsCallersRelyOn)
{
    const Problem in = optimiserPairs(4, 3, 9);
    Host host;
    const Outcome o = host.call(GetParam().nlhs, GetParam().inputs(host, in));
    EXPECT_EQ(bitsOf(resultOf(o)), bitsOf(direct(in)));
    if (o.result != nullptr) {
        EXPECT_EQ(o.result->dims, (std::vector<int>{4, 1}));
    }
    EXPECT_EQ(host.liveBlocks(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Table, CallShapes, ::testing::ValuesIn(kCallShapes),
                         [](const ::testing::TestParamInfo<CallShape>& param) {
                             return testName(param.param.name);
                         });

TEST(EdgeShapes, NoPairsGivesGammaTimesV)
{
    Host host;
    const std::vector<double> v = {fromBits(0x3FB999999999999A), -2.0};  // 0.1, -2
    const Outcome o = host.call(
        1, {host.array("v", {2, 1}, v), host.zeros("S", {2, 0}, 0), host.zeros("Y", {0, 0}, 0),
            host.array("gamma", {1, 1}, std::vector<double>{3.0})});
    ASSERT_FALSE(o.failed) << o.error.message;
    EXPECT_EQ(bitsOf(resultOf(o)),
              (std::vector<std::uint64_t>{0x3FD3333333333334, 0xC018000000000000}));
}

// With no rows the result is 0-by-1 and no element of any input is read:
// every input here is empty, so its data pointer is null and a read would
// crash.
TEST(EdgeShapes, NoRowsGivesAnEmptyColumnAndReadsNothing)
{
    for (const int m : {0, 3}) {
        SCOPED_TRACE(m);
        Host host;
        const Outcome o =
            host.call(1, {host.zeros("v", {0, 0}, 0), host.zeros("S", {0, m}, 0),
                          host.zeros("Y", {0, 0}, 0), host.zeros("gamma", {0, 0}, 0)});
        ASSERT_FALSE(o.failed) << o.error.message;
        EXPECT_EQ(o.result->dims, (std::vector<int>{0, 1}));
        EXPECT_EQ(o.result->numel, 0U);
        EXPECT_EQ(host.liveBlocks(), 0U);
    }
}

// quasidir() with no inputs and no outputs, by which the Octave module
// gives back its scratch: in the gateway it calls the host for nothing and
// leaves slot 0 alone.
TEST(ReleaseCall, CallsTheHostForNothing)
{
    Host host;
    const Outcome o = host.call(0, {});
    EXPECT_FALSE(o.failed) << o.error.id;
    EXPECT_EQ(o.result, nullptr);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.liveBlocks(), 0U);
}

TEST(Calls, LeaveNoStateBehind)
{
    Host host;
    const Problem a = optimiserPairs(6, 2, 1);
    const Problem b = optimiserPairs(3, 4, 2);
    const std::vector<double> first = resultOf(host.call(1, columnCall(host, a)));
    EXPECT_TRUE(host.call(1, {}).failed);  // a failing call in between
    resultOf(host.call(1, columnCall(host, b)));
    const std::vector<double> again = resultOf(host.call(1, columnCall(host, a)));
    EXPECT_EQ(bitsOf(again), bitsOf(first));
    EXPECT_EQ(bitsOf(first), bitsOf(direct(a)));
}

// The golden vectors, called with the shapes the file gives.
class Golden : public ::testing::TestWithParam<quasidir::golden::Case> {};

TEST_P(Golden, GivesThePinnedBits)
{
    const quasidir::golden::Case& c = GetParam();
    Host host;
    std::vector<mxArray*> args;
    const char* const labels[] = {"v", "S", "Y", "gamma"};
    const quasidir::golden::Array* arrays[] = {&c.v, &c.S, &c.Y, &c.gamma};
    for (int k = 0; k < 4; ++k) {
        args.push_back(host.array(labels[k], arrays[k]->dims, arrays[k]->values));
    }
    const Outcome o = host.call(1, args);
    EXPECT_EQ(quasidir::golden::mismatch(bitsOf(resultOf(o)), c.out), "");
    if (o.result != nullptr) {
        EXPECT_EQ(o.result->dims, (std::vector<int>{c.n(), 1}));
    }
    EXPECT_EQ(host.liveBlocks(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Golden, ::testing::ValuesIn(quasidir::golden::builtInCases()),
                         [](const ::testing::TestParamInfo<quasidir::golden::Case>& param) {
                             return param.param.name;
                         });

}  // namespace
