// Writes the bits of optimiserPairs(n, m, seed), one 16-digit hex pattern a
// line: v, then S and Y column by column, then gamma. A test holds the
// m-code optimiser_pairs to them.
// Usage: optimiser_pairs_bits <n> <m> <seed>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "problems.h"
#include "test_support.h"

using quasidir::support::bitsOf;

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: optimiser_pairs_bits <n> <m> <seed>\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const int m = std::atoi(argv[2]);
    const quasidir::support::Problem p =
        quasidir::support::optimiserPairs(n, m, std::strtoull(argv[3], nullptr, 10));
    for (const std::vector<double>* array : {&p.v, &p.S, &p.Y}) {
        for (const double x : *array) {
            std::printf("%016" PRIX64 "\n", bitsOf(x));
        }
    }
    std::printf("%016" PRIX64 "\n", bitsOf(p.gamma));
    return 0;
}
