// A user's program, built with -ffast-math: that sets flush-to-zero and
// denormals-are-zero for the whole process at start-up. The core must still
// give the pinned bits of every golden vector, subnormal ones included.
// Usage: consumer <golden-vector file>
#include <quasidir/two_loop.h>

#include <cstdio>
#include <exception>

#include "golden_vectors.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer <golden-vector file>\n");
        return 2;
    }
#if defined(__SSE2__)
    // Without flush-to-zero in force this program would prove nothing.
    if ((_mm_getcsr() & 0x8040U) != 0x8040U) {
        std::printf("FAILED: -ffast-math did not set flush-to-zero at start-up\n");
        return 1;
    }
#endif
    std::vector<quasidir::golden::Case> cases;
    try {
        cases = quasidir::golden::read(argv[1]);
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        return 1;
    }
    int failures = 0;
    for (const quasidir::golden::Case& c : cases) {
        const int n = c.n();
        const int m = c.m();
        const std::size_t rows = static_cast<std::size_t>(n);
        const std::size_t pairs = static_cast<std::size_t>(m);
        std::vector<double> rho(pairs), alpha(pairs), beta(pairs), Q(rows * (pairs + 1)),
            R(rows * (pairs + 1)), out(rows);
        quasidir::twoLoopProduct(n, m, c.v.values.data(), c.S.values.data(), c.Y.values.data(),
                                 c.gammaValue(), rho.data(), alpha.data(), beta.data(), Q.data(),
                                 R.data(), out.data());
        std::vector<std::uint64_t> got(rows);
        if (rows > 0) {
            std::memcpy(got.data(), out.data(), rows * sizeof(double));
        }
        const std::string wrong = quasidir::golden::mismatch(got, c.out);
        if (!wrong.empty()) {
            std::printf("FAILED %s: %s\n", c.name.c_str(), wrong.c_str());
            ++failures;
        }
    }
    std::printf("consumer: %zu of %zu golden vectors give the pinned bits\n",
                cases.size() - static_cast<std::size_t>(failures), cases.size());
    return failures == 0 && !cases.empty() ? 0 : 1;
}
