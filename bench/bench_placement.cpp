// The core at each placement: every build of the core (bench/CMakeLists.txt
// lists them) moved by 0, 16, 32 and 48 bytes from a 64-byte line, timed in
// this one process against the chain floor, at n = 10^4, m = 10. The
// builds and the floor take turns, round after round. Each build must give
// the bits of the linked core first.
// Usage: bench_placement <table.md>
#include <quasidir/two_loop.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain_floor.h"
#include "placed_cores.h"
#include "problems.h"

namespace {

using quasidir::support::Problem;
using quasidir::support::Routine;
using quasidir::support::Scratch;

constexpr int kRows = 10000;
constexpr int kPairs = 10;
constexpr int kRounds = 41;
constexpr int kBatch = 4;
constexpr double kTarget = 1.10;

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// A batch of calls, each one's input waiting for the previous result.
double timeProduct(Routine routine, Problem& p, Scratch& s)
{
    const double v0 = p.v[0];
    const Clock::time_point start = Clock::now();
    for (int k = 0; k < kBatch; ++k) {
        quasidir::support::runInto(routine, p, s);
        const double link = s.out[0] * 0.0;
        p.v[0] = v0 + link;
    }
    const Clock::time_point stop = Clock::now();
    p.v[0] = v0;
    return microseconds(stop - start) / kBatch;
}

volatile double gStep = 1e-300;
volatile double gRho = 0.5;
volatile double gSink = 0.0;

double timeChain()
{
    const double step = gStep;
    const double rho = gRho;
    double coefficient = 0.0;
    const Clock::time_point start = Clock::now();
    for (int k = 0; k < kBatch; ++k) {
        coefficient = chainFloor(kRows, kPairs, step, rho, coefficient);
    }
    const Clock::time_point stop = Clock::now();
    gSink = coefficient;
    return microseconds(stop - start) / kBatch;
}

double median(std::vector<double> x)
{
    std::sort(x.begin(), x.end());
    const std::size_t h = x.size() / 2;
    return x.size() % 2 == 1 ? x[h] : 0.5 * (x[h - 1] + x[h]);
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_placement <table.md>\n");
        return 2;
    }
    Problem p = quasidir::support::optimiserPairs(kRows, kPairs, 12345);
    Scratch s(kRows, kPairs);
    const Scratch reference = quasidir::support::run(quasidir::twoLoopProduct, p);
    for (const PlacedCore& core : kPlacedCores) {
        quasidir::support::runInto(core.product, p, s);
        if (!sameBits(s.out, reference.out)) {
            std::fprintf(stderr, "bench_placement: %s at +%d gives other bits than the core\n",
                         core.build, core.offset);
            return 1;
        }
    }

    // Two figures per build. The fastest: its fastest batch over the
    // floor's fastest, the speed of the code on a quiet core. The median:
    // each batch sits between two batches of the floor and counts as its
    // time over their mean, so that a change of clock cancels out; the
    // median of these is the speed on the machine as it was, sibling
    // hyperthreads and all.
    std::vector<std::vector<double>> ratios(kPlacedCoreCount);
    std::vector<double> fastest(kPlacedCoreCount, 1e300);
    std::vector<double> chains;
    double before = timeChain();
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < kPlacedCoreCount; ++k) {
            const double t = timeProduct(kPlacedCores[k].product, p, s);
            const double after = timeChain();
            ratios[k].push_back(2.0 * t / (before + after));
            fastest[k] = std::min(fastest[k], t);
            chains.push_back(after);
            before = after;
        }
    }
    const double chain = median(chains);
    const double fastestChain = *std::min_element(chains.begin(), chains.end());

    std::FILE* table = std::fopen(argv[1], "w");
    if (table == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(table,
                 "## The core at each placement\n\n"
                 "`bench/bench_placement.cpp`: each build of the core moved by 0, 16, 32 and 48 "
                 "bytes from a 64-byte line, in one process, at n = %d, m = %d, against the chain "
                 "floor (%.1f us per call at its fastest). Each cell: the fastest batch of %d "
                 "dependent calls over the floor's fastest, starred above %.2f; then the median "
                 "over %d rounds of each batch over the floor's batches on either side of it (the "
                 "machine as it was, sibling hyperthreads included); in brackets, where "
                 "twoLoopProduct starts in its 64-byte line.\n\n"
                 "| build | +0 | +16 | +32 | +48 |\n|---|---:|---:|---:|---:|\n",
                 kRows, kPairs, fastestChain, kBatch, kTarget, kRounds);
    std::printf(
        "placement of the core, n = %d, m = %d: fastest and median over the chain floor "
        "(%.1f us at its fastest, %.1f us median)\n",
        kRows, kPairs, fastestChain, chain);
    double worst = 0.0;
    for (int k = 0; k < kPlacedCoreCount; ++k) {
        const PlacedCore& core = kPlacedCores[k];
        const bool first = k == 0 || std::strcmp(core.build, kPlacedCores[k - 1].build) != 0;
        const bool last =
            k + 1 == kPlacedCoreCount || std::strcmp(core.build, kPlacedCores[k + 1].build) != 0;
        if (first) {
            std::fprintf(table, "| %s |", core.build);
            std::printf("%-24s", core.build);
        }
        const double ratio = fastest[k] / fastestChain;
        const double typical = median(ratios[k]);
        const char* star = ratio > kTarget ? "*" : "";
        worst = std::max(worst, ratio);
        const unsigned line =
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(core.product) % 64);
        std::fprintf(table, " %.2f%s, %.2f (%u) |", ratio, star, typical, line);
        std::printf("  +%-2d %.2f%-1s %.2f", core.offset, ratio, star, typical);
        if (last) {
            std::fprintf(table, "\n");
            std::printf("\n");
        }
    }
    std::fprintf(table, "\nThe slowest at its fastest: %.2fx the chain floor.\n", worst);
    std::printf("the slowest at its fastest: %.2fx the chain floor\n", worst);
    std::fclose(table);
    return 0;
}
