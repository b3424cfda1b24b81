// Speed of twoLoopProduct over a sweep of shapes, against the literal
// recursion and against bounds that no in-order implementation can beat:
//   latency:   the 2*n*m dependent additions of the backward and forward
//              inner-product chains, each waiting for the one before;
//   chain:     the whole forced dependency chain: those additions, plus the
//              multiply, update and product that link one pair's sum to the
//              next pair's first term;
//   bandwidth: the bytes a call must move (7m column reads, 2m + 3 column
//              writes, each write also read for ownership: 11m + 6 column
//              transfers) at the speed of the best streaming loop in this
//              binary, with or without software prefetch, over the same
//              columns (6m reads and 2m writes: 10m transfers).
// Every call's input depends on the previous call's result, so calls do
// not overlap in the processor. Each point is the fastest of interleaved
// repetitions; points where product / max(chain, bandwidth) > 1.05 are
// flagged.
#include <benchmark/benchmark.h>
#include <quasidir/two_loop.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chain_floor.h"
#include "literal_two_loop.h"
#include "problems.h"

namespace {

using quasidir::twoLoopProduct;
using quasidir::support::literalTwoLoop;

struct Workload {
    quasidir::support::Problem p;
    quasidir::support::Scratch scratch;
    Workload(int n, int m) : p(quasidir::support::optimiserPairs(n, m, 12345)), scratch(n, m) {}
};

void runRoutine(benchmark::State& state, quasidir::support::Routine routine)
{
    Workload w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const double v0 = w.p.v.empty() ? 0.0 : w.p.v[0];
    for (auto _ : state) {
        quasidir::support::runInto(routine, w.p, w.scratch);
        if (!w.p.v.empty()) {
            // The next call waits for this one's result.
            const double link = w.scratch.out[0] * 0.0;
            w.p.v[0] = v0 + link;
        }
        benchmark::ClobberMemory();
    }
}

void Product(benchmark::State& state)
{
    runRoutine(state, twoLoopProduct);
}
void Literal(benchmark::State& state)
{
    runRoutine(state, literalTwoLoop);
}

void LatencyFloor(benchmark::State& state)
{
    const long long adds = 2LL * state.range(0) * state.range(1);
    double step = 1e-300;
    benchmark::DoNotOptimize(step);
    for (auto _ : state) {
        double sum = 0.0;
        for (long long k = 0; k < adds; ++k) {
            sum += step;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The chain floor (chain_floor.h). Like the product's calls, each call's
// chain waits for the previous call's.
void ChainFloor(benchmark::State& state)
{
    double step = 1e-300;
    double rho = 0.5;
    benchmark::DoNotOptimize(step);
    benchmark::DoNotOptimize(rho);
    double coefficient = 0.0;
    for (auto _ : state) {
        coefficient = chainFloor(state.range(0), state.range(1), step, rho, coefficient);
        benchmark::DoNotOptimize(coefficient);
    }
}

// The column traffic of the fused product, per pass: the backward passes
// read Q_{i+1}, Y_i, S_{i-1}, Y_{i-1} and write Q_i; the forward passes read
// S_i, R_i, Y_{i+1} and write R_{i+1}; plus v, Q_m, R_0 and out.
template <bool kPrefetch>
void Bandwidth(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    Workload w(n, m);
    const std::ptrdiff_t N = n;
    const double* S = w.p.S.data();
    const double* Y = w.p.Y.data();
    double* Q = w.scratch.Q.data();
    double* R = w.scratch.R.data();
    auto ahead = [N](const double* column, std::ptrdiff_t j) {
        if (kPrefetch && (j & 7) == 0) {
            __builtin_prefetch(column + std::min(j + 64, N - 1));
        }
    };
    for (auto _ : state) {
        for (std::ptrdiff_t i = m; i >= 1; --i) {
            const double* a = i == m ? w.p.v.data() : Q + (i + 1) * N;
            const double* b = Y + (i - 1) * N;
            const double* c = S + (i - 1) * N;
            double* out = Q + i * N;
            for (std::ptrdiff_t j = 0; j < N; ++j) {
                ahead(a, j);
                ahead(b, j);
                ahead(c, j);
                out[j] = a[j] + b[j] + c[j];
            }
        }
        for (std::ptrdiff_t i = 0; i < m; ++i) {
            const double* a = S + i * N;
            const double* b = R + i * N;
            const double* c = i + 1 < m ? Y + (i + 1) * N : Q + N;
            double* out = R + (i + 1) * N;
            for (std::ptrdiff_t j = 0; j < N; ++j) {
                ahead(a, j);
                ahead(b, j);
                ahead(c, j);
                out[j] = a[j] + b[j] + c[j];
            }
        }
        benchmark::ClobberMemory();
    }
}

// Keeps the fastest repetition of every point, prints nothing on the way,
// and prints the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter() : benchmark::ConsoleReporter(OO_None) {}
    using Point = std::pair<long long, long long>;        // n, m
    std::map<std::string, std::map<Point, double>> best;  // kind -> point -> microseconds

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            const std::string& args = run.run_name.args;
            const std::size_t slash = args.find('/');
            const Point point{std::stoll(args.substr(0, slash)),
                              std::stoll(args.substr(slash + 1))};
            const double us = run.GetAdjustedRealTime();
            auto& slot = best[name][point];
            slot = (slot == 0.0) ? us : std::min(slot, us);
        }
    }
};

void sweep(benchmark::internal::Benchmark* b)
{
    for (const long long m : {1, 3, 5, 10, 20, 50}) {
        b->Args({10000, m});
        b->Args({1000000, m});
    }
    for (const long long n : {1, 2, 3, 8, 16, 100, 1000, 4096, 20000, 30000, 100000}) {
        b->Args({n, 10});
    }
    b->Args({1, 1});  // where the floating-point environment costs most
    b->Unit(benchmark::kMicrosecond)->Repetitions(7)->MinTime(0.02);
}

}  // namespace

BENCHMARK(Product)->Apply(sweep);
BENCHMARK(Literal)->Apply(sweep);
BENCHMARK(LatencyFloor)->Apply(sweep);
BENCHMARK(ChainFloor)->Apply(sweep);
BENCHMARK(Bandwidth<false>)->Name("Bandwidth")->Apply(sweep);
BENCHMARK(Bandwidth<true>)->Name("BandwidthPrefetch")->Apply(sweep);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.best;
    std::printf("twoLoopProduct, fastest repetition in microseconds (dependent calls)\n");
    std::printf("%8s %3s %11s %11s %10s %10s %10s %8s %8s\n", "n", "m", "product", "literal",
                "latency", "chain", "bandwidth", "lit/prod", "prod/max");
    for (const auto& [point, product] : t["Product"]) {
        const double literal = t["Literal"][point];
        const double m = static_cast<double>(point.second);
        const double bandwidth = std::min(t["Bandwidth"][point], t["BandwidthPrefetch"][point]) *
                                 (11.0 * m + 6.0) / (10.0 * m);
        const double bound = std::max(t["ChainFloor"][point], bandwidth);
        const double ratio = product / bound;
        std::printf("%8lld %3lld %11.3f %11.3f %10.3f %10.3f %10.3f %8.2f %8.2f%s\n", point.first,
                    point.second, product, literal, t["LatencyFloor"][point],
                    t["ChainFloor"][point], bandwidth, literal / product, ratio,
                    ratio > 1.05 ? "  above 1.05" : "");
    }
    return 0;
}
