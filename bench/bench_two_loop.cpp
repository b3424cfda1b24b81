// Speed of twoLoopProduct for m = 10 against the step-by-step recursion and
// against two floors that no in-order implementation can beat:
//   latency:   the 2*n*m dependent additions of the backward and forward
//              inner-product chains, each waiting for the one before;
//   streaming: a vectorisable loop that reads and writes exactly the columns
//              that the fused passes over S, Y, Q and R must move.
// The product is limited by whichever floor is larger at a given n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "literal_two_loop.h"
#include "problems.h"
#include "two_loop.h"

namespace {

constexpr int kPairs = 10;

struct Workload {
    int n;
    testing_support::Problem p;
    testing_support::Scratch scratch;
    std::vector<double>& v = p.v;
    std::vector<double>& S = p.S;
    std::vector<double>& Y = p.Y;
    std::vector<double>& Q = scratch.Q;
    std::vector<double>& R = scratch.R;
    std::vector<double>& out = scratch.out;
    explicit Workload(int rows)
        : n(rows), p(testing_support::optimiserPairs(rows, kPairs, 12345)), scratch(rows, kPairs)
    {
    }
};

template <typename Routine>
void runRoutine(benchmark::State& state, Routine routine)
{
    Workload w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        testing_support::runInto(routine, w.p, w.scratch);
        benchmark::DoNotOptimize(w.out.data());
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
    const long long adds = 2LL * state.range(0) * kPairs;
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

// The same column traffic as the fused product, per pass: backward passes
// read Q_{i+1}, Y_i, S_{i-1}, Y_{i-1} and write Q_i; forward passes read
// S_i, R_i, Y_{i+1} and write R_{i+1}.
void StreamingFloor(benchmark::State& state)
{
    Workload w(static_cast<int>(state.range(0)));
    const std::ptrdiff_t N = w.n;
    const double* S = w.S.data();
    const double* Y = w.Y.data();
    double* Q = w.Q.data();
    double* R = w.R.data();
    for (auto _ : state) {
        const std::ptrdiff_t k = kPairs - 1;
        for (std::ptrdiff_t j = 0; j < N; ++j) {
            Q[(k + 1) * N + j] = w.v[j] + S[k * N + j] + Y[k * N + j];
        }
        for (std::ptrdiff_t i = k; i >= 1; --i) {
            for (std::ptrdiff_t j = 0; j < N; ++j) {
                Q[i * N + j] =
                    Q[(i + 1) * N + j] + Y[i * N + j] + S[(i - 1) * N + j] + Y[(i - 1) * N + j];
            }
        }
        for (std::ptrdiff_t j = 0; j < N; ++j) {
            const double q = Q[N + j] + Y[j];
            Q[j] = q;
            R[j] = q;
        }
        for (std::ptrdiff_t i = 0; i < k; ++i) {
            for (std::ptrdiff_t j = 0; j < N; ++j) {
                R[(i + 1) * N + j] = S[i * N + j] + R[i * N + j] + Y[(i + 1) * N + j];
            }
        }
        for (std::ptrdiff_t j = 0; j < N; ++j) {
            const double r = S[k * N + j] + R[k * N + j];
            R[(k + 1) * N + j] = r;
            w.out[j] = r;
        }
        benchmark::DoNotOptimize(w.out.data());
        benchmark::ClobberMemory();
    }
}

// Keeps the fastest repetition of every run and prints the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<long long, double>> best;  // kind -> n -> ns

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            const long long n = std::stoll(run.run_name.args);
            const double ns = run.GetAdjustedRealTime();
            auto& slot = best[name][n];
            slot = (slot == 0.0) ? ns : std::min(slot, ns);
        }
    }
};

}  // namespace

BENCHMARK(Product)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Literal)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LatencyFloor)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamingFloor)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.best;
    std::printf("\ntwoLoopProduct, m = %d, fastest repetition in microseconds\n", kPairs);
    std::printf("%9s %11s %11s %11s %11s %15s %20s\n", "n", "product", "literal", "latency",
                "streaming", "literal/product", "product/max(floors)");
    for (const auto& [n, product] : t["Product"]) {
        const double literal = t["Literal"][n];
        const double floor = std::max(t["LatencyFloor"][n], t["StreamingFloor"][n]);
        std::printf("%9lld %11.2f %11.2f %11.2f %11.2f %15.2f %20.2f\n", n, product, literal,
                    t["LatencyFloor"][n], t["StreamingFloor"][n], literal / product,
                    product / floor);
    }
    return 0;
}
