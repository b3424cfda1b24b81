// A user's program, built with -ffast-math: that sets flush-to-zero and
// denormals-are-zero for the whole process at start-up. The core must still
// give its pinned bits, including for subnormal values.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "two_loop.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

std::uint64_t bits(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double value(std::uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

int failures = 0;

void expect(const char* what, double got, std::uint64_t want)
{
    if (bits(got) != want) {
        std::printf("FAILED %s: %016llx, expected %016llx\n", what,
                    static_cast<unsigned long long>(bits(got)),
                    static_cast<unsigned long long>(want));
        ++failures;
    }
}

}  // namespace

int main()
{
#if defined(__SSE2__)
    // Without flush-to-zero in force this program would prove nothing.
    if ((_mm_getcsr() & 0x8040U) != 0x8040U) {
        std::printf("FAILED: -ffast-math did not set flush-to-zero at start-up\n");
        return 1;
    }
#endif
    // One pair, every step exact: (1/8, 3/4).
    {
        const double v[2] = {1.0, 2.0}, S[2] = {1.0, 0.0}, Y[2] = {2.0, 1.0};
        double rho[1], alpha[1], beta[1], Q[4], R[4], out[2];
        twoLoopProduct(2, 1, v, S, Y, 0.5, rho, alpha, beta, Q, R, out);
        expect("one pair, row 0", out[0], 0x3FC0000000000000);
        expect("one pair, row 1", out[1], 0x3FE8000000000000);
    }
    // Subnormal input and result, no pairs: 2^-1027 * 0.5 and the smallest
    // negative subnormal * 0.5, which rounds to -0.
    {
        const double v[2] = {value(0x0004000000000000), value(0x8000000000000001)};
        double Q[2], R[2], out[2];
        twoLoopProduct(2, 0, v, nullptr, nullptr, 0.5, nullptr, nullptr, nullptr, Q, R, out);
        expect("subnormal, row 0", out[0], 0x0002000000000000);
        expect("subnormal, row 1", out[1], 0x8000000000000000);
    }
    std::printf("%s\n", failures == 0 ? "consumer: the pinned bits" : "consumer: wrong bits");
    return failures == 0 ? 0 : 1;
}
