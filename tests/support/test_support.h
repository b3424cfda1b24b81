// Small helpers shared by the test programs: bit access and a reproducible
// generator of test doubles.
#ifndef QUASIDIR_TEST_SUPPORT_H
#define QUASIDIR_TEST_SUPPORT_H

#include <cstdint>
#include <cstring>
#include <vector>

namespace quasidir::support {

inline std::uint64_t bitsOf(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double fromBits(std::uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

inline std::vector<std::uint64_t> bitsOf(const std::vector<double>& xs)
{
    std::vector<std::uint64_t> out(xs.size());
    if (!xs.empty()) {
        std::memcpy(out.data(), xs.data(), xs.size() * sizeof(double));
    }
    return out;
}

// splitmix64: the same sequence on every platform and compiler.
struct TestRng {
    std::uint64_t state;
    explicit TestRng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A double in (-1, 1) with all 53 bits of the mantissa random, built
    // from integers only so that no library rounding is involved.
    double uniform()
    {
        const std::uint64_t r = next();
        const double u = static_cast<double>(r >> 11) * 0x1p-53;
        return (r & 1U) != 0U ? -u : u;
    }
    std::vector<double> vector(std::size_t count)
    {
        std::vector<double> xs(count);
        for (double& x : xs) {
            x = uniform();
        }
        return xs;
    }
};

// FNV-1a over the bit patterns of a block of doubles.
inline std::uint64_t fnv1a(std::uint64_t h, const double* xs, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        std::uint64_t b = bitsOf(xs[k]);
        for (int byte = 0; byte < 8; ++byte) {
            h ^= b & 0xFFU;
            h *= 0x100000001B3ULL;
            b >>= 8;
        }
    }
    return h;
}

}  // namespace quasidir::support

#endif
