// Writes TestRng(seed).uniform() for count draws, one bit pattern a line in
// 16 hex digits, so that a test can hold the m-code port of the generator
// (portable_uniform.m, which the demo ships) to it.
// Usage: test_rng_stream <seed> <count>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "test_support.h"

using quasidir::support::bitsOf;
using quasidir::support::TestRng;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: test_rng_stream <seed> <count>\n");
        return 2;
    }
    TestRng rng(std::strtoull(argv[1], nullptr, 10));
    const long count = std::strtol(argv[2], nullptr, 10);
    for (long k = 0; k < count; ++k) {
        std::printf("%016" PRIX64 "\n", bitsOf(rng.uniform()));
    }
    return 0;
}
