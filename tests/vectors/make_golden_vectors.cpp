// Writes the golden-vector file from the C++ core: the cases below, each
// with the bits that twoLoopProduct gives, then the whole runs of the
// minimiser that make_golden_runs.m wrote, and the header's count and
// checksum over all of it. A test runs this again and requires the
// committed file byte for byte, so the file is never edited by hand.
// Usage: make_golden_vectors <output file> <runs file>
#include <quasidir/two_loop.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fp_rules.h"
#include "golden_vectors.h"
#include "problems.h"
#include "test_support.h"

namespace {

using quasidir::twoLoopProduct;
using quasidir::support::bitsOf;

using quasidir::golden::Array;
using quasidir::golden::Case;

double hex(std::uint64_t b)
{
    return quasidir::support::fromBits(b);
}

// A case whose inputs are written out; generated says how it was made.
struct Entry {
    Case c;
    std::string pairs;  // "seed n m" for a generated case, empty otherwise
};

Array column(std::vector<double> values)
{
    const int n = static_cast<int>(values.size());
    return {{n, 1}, std::move(values)};
}

Array matrix(int rows, int cols, std::vector<double> values)
{
    return {{rows, cols}, std::move(values)};
}

Array scalar(double x)
{
    return {{1, 1}, {x}};
}

Entry plain(const char* name, const char* group, Array v, Array S, Array Y, Array gamma)
{
    Entry e;
    e.c.name = name;
    e.c.group = group;
    e.c.v = std::move(v);
    e.c.S = std::move(S);
    e.c.Y = std::move(Y);
    e.c.gamma = std::move(gamma);
    return e;
}

// optimiserPairs of the test library, as a case.
Entry random(const char* name, int n, int m, std::uint64_t seed)
{
    const quasidir::support::Problem p = quasidir::support::optimiserPairs(n, m, seed);
    return plain(name, "random", column(p.v), matrix(n, m, p.S), matrix(n, m, p.Y),
                 scalar(p.gamma));
}

Entry generated(const char* name, std::uint64_t seed, int n, int m, double gamma)
{
    Entry e;
    e.c.name = name;
    e.c.group = "realistic";
    quasidir::golden::generatePairs(seed, n, m, e.c);
    e.c.gamma = scalar(gamma);
    e.pairs = std::to_string(seed) + " " + std::to_string(n) + " " + std::to_string(m);
    return e;
}

Entry scaled(const char* name, const char* group, Entry e, double sScale, double vScale)
{
    e.c.name = name;
    e.c.group = group;
    for (double& s : e.c.S.values) {
        s *= sScale;
    }
    for (double& x : e.c.v.values) {
        x *= vScale;
    }
    return e;
}

// S scaled into the subnormals, and Y and gamma scaled so that rho = 1 /
// (s'y), beta = rho (y'r) and the result stay finite: every element of
// the result then depends on the subnormal bits of S, so that a subnormal
// read as 0, or any other change of S, shows.
Entry subnormalPairs(const char* name, double sScale)
{
    Entry e = scaled(name, "extremes", random("", 25, 4, 3), sScale, 1.0);
    for (double& y : e.c.Y.values) {
        y *= 0x1p+64;
    }
    e.c.gamma = scalar(0x1p-64);
    return e;
}

std::vector<Entry> cases()
{
    const double nz = hex(0x8000000000000000);  // -0
    const double inf = hex(0x7FF0000000000000);
    const double nan = hex(0x7FF8000000000000);
    std::vector<Entry> e;

    // Sizes.
    e.push_back(plain("no_pairs", "sizes", column({hex(0x3FB999999999999A), -1.5, hex(1)}),
                      matrix(3, 0, {}), matrix(0, 0, {}), scalar(3.0)));
    e.push_back(plain("one_pair_exact", "sizes", column({1.0, 2.0}), matrix(2, 1, {1.0, 0.0}),
                      matrix(2, 1, {2.0, 1.0}), scalar(0.5)));
    for (Entry sized : {random("one_row", 1, 4, 101), random("one_row_one_pair", 1, 1, 102),
                        random("odd_rows", 7, 3, 103)}) {
        sized.c.group = "sizes";
        e.push_back(sized);
    }
    e.push_back(plain("no_rows", "sizes", matrix(0, 0, {}), matrix(0, 3, {}), matrix(0, 0, {}),
                      matrix(0, 0, {})));
    e.push_back(plain("no_rows_no_pairs", "sizes", matrix(0, 0, {}), matrix(0, 0, {}),
                      matrix(0, 0, {}), matrix(0, 0, {})));

    // Call shapes: what the host passes besides plain columns.
    {
        Entry row = random("row_v", 5, 2, 104);
        row.c.group = "shapes";
        row.c.v.dims = {1, 5};
        e.push_back(row);
        Entry longer = random("longer_v", 5, 2, 105);
        longer.c.group = "shapes";
        longer.c.v.values.insert(longer.c.v.values.end(), {1e300, nan, -7.0});
        longer.c.v.dims = {8, 1};
        e.push_back(longer);
        Entry gammas = random("vector_gamma", 4, 3, 106);
        gammas.c.group = "shapes";
        gammas.c.gamma = {{1, 3}, {gammas.c.gamma.values[0], 99.0, -1.0}};
        e.push_back(gammas);
        Entry cube = random("three_d_S", 4, 3, 107);
        cube.c.group = "shapes";
        cube.c.S.values.resize(24, 5.0);
        cube.c.S.dims = {4, 3, 2};
        cube.c.Y.values.resize(15, -5.0);
        cube.c.Y.dims = {15, 1};
        e.push_back(cube);
    }

    // Curvature: zero gives +Inf for rho; negative is used unchanged.
    e.push_back(plain("zero_curvature_newest", "curvature", column({1.0, 1.0}),
                      matrix(2, 2, {1.0, 0.5, 1.0, 0.0}), matrix(2, 2, {2.0, 1.0, 0.0, 1.0}),
                      scalar(1.0)));
    e.push_back(plain("zero_curvature_oldest", "curvature", column({1.0, -2.0}),
                      matrix(2, 2, {1.0, 0.0, 1.0, 0.5}), matrix(2, 2, {0.0, 3.0, 2.0, 1.0}),
                      scalar(0.5)));
    {
        Entry negative = random("negative_curvature", 12, 3, 108);
        negative.c.group = "curvature";
        for (std::size_t j = 12; j < 24; ++j) {
            negative.c.Y.values[j] = -negative.c.S.values[j];
        }
        e.push_back(negative);
    }

    // Signed zeros: sums start from +0.0.
    e.push_back(plain("minus_zero_v", "signed_zeros", column({nz, nz}), matrix(2, 1, {1.0, 0.0}),
                      matrix(2, 1, {2.0, 1.0}), scalar(0.5)));
    e.push_back(plain("minus_zero_gamma", "signed_zeros", column({1.0, -2.0}),
                      matrix(2, 1, {1.0, 0.0}), matrix(2, 1, {2.0, 1.0}), scalar(nz)));
    e.push_back(plain("minus_zero_pairs", "signed_zeros", column({nz, 1.0, nz}),
                      matrix(3, 2, {nz, 1.0, nz, 2.0, nz, nz}),
                      matrix(3, 2, {1.0, 2.0, nz, 1.0, nz, 3.0}), scalar(1.0)));
    {
        // 17 rows, past the short-column path: every y_j * s_j underflows
        // to -0, so Y_i . S_i = +0 and rho = +Inf, and the result is +Inf.
        // Either pair's sum started from -0.0 gives rho = -Inf and NaN.
        const double t = 0x1p-600;
        e.push_back(plain("minus_zero_curvature_17_rows", "signed_zeros",
                          column(std::vector<double>(17, 1.0)),
                          matrix(17, 2, std::vector<double>(34, t)),
                          matrix(17, 2, std::vector<double>(34, -t)), scalar(1.0)));
    }
    // Both pairs s = (-0, 1), y = (2, -1), so rho = -1; v = (+0, -0) gives
    // every alpha = +0 * -1 = -0 and every R_i = (-0, +0), whose products
    // with y are -0 only. R_i . Y_i = +0, beta = -0 and alpha - beta = +0:
    // the result is (-0, +0). Either beta's sum started from -0.0 gives
    // alpha - beta = -0 and (+0, +0).
    e.push_back(plain("minus_zero_beta_sums", "signed_zeros", column({0.0, nz}),
                      matrix(2, 2, {nz, 1.0, nz, 1.0}), matrix(2, 2, {2.0, -1.0, 2.0, -1.0}),
                      scalar(-1.0)));

    // Rounding: the order of the sums and the rounding of each product.
    e.push_back(plain("sum_in_row_order", "rounding", column({0.0, 0.0, 0.0}),
                      matrix(3, 1, {hex(0x4340000000000000), 1.0, hex(0xC33FFFFFFFFFFFFE)}),
                      matrix(3, 1, {1.0, 1.0, 1.0}), scalar(1.0)));
    e.push_back(plain("product_rounded_before_subtracted", "rounding",
                      column({hex(0x3FF0000000400000), hex(0x3FF0000000800000)}),
                      matrix(2, 1, {1.0, 0.0}), matrix(2, 1, {1.0, hex(0x3FF0000000400000)}),
                      scalar(1.0)));
    {
        // Long sums whose last bits depend on the order: values of mixed
        // magnitude and sign.
        Entry mixed = random("mixed_magnitudes", 40, 4, 109);
        mixed.c.group = "rounding";
        for (std::size_t k = 0; k < mixed.c.S.values.size(); ++k) {
            mixed.c.S.values[k] *= (k % 3 == 0) ? 0x1p+30 : (k % 3 == 1 ? 1.0 : 0x1p-30);
        }
        e.push_back(mixed);
    }

    // Extreme magnitudes: overflow to Inf, gradual underflow, no flushing.
    e.push_back(scaled("huge_2p1000", "extremes", random("", 25, 4, 3), 0x1p+1000, 1.0));
    e.push_back(scaled("large_2p511", "extremes", random("", 25, 4, 3), 0x1p+511, 1.0));
    e.push_back(scaled("tiny_2m1000", "extremes", random("", 25, 4, 3), 0x1p-1000, 1.0));
    e.push_back(subnormalPairs("subnormal_pairs", 0x1p-1060));
    e.push_back(subnormalPairs("smallest_subnormal", 0x1p-1074));
    e.push_back(scaled("subnormal_v", "extremes", random("", 9, 3, 11), 1.0, 0x1p-1050));
    e.push_back(plain("subnormal_result", "extremes",
                      column({hex(0x0008000000000000), hex(0x8000000000000001)}), matrix(2, 0, {}),
                      matrix(0, 0, {}), scalar(0.5)));
    e.push_back(plain("infinity_and_nan_in_v", "extremes", column({inf, 1.0, nan}),
                      matrix(3, 1, {1.0, 0.5, 0.25}), matrix(3, 1, {2.0, 1.0, 1.0}), scalar(1.0)));

    // Random pairs of several shapes.
    e.push_back(random("random_2x1", 2, 1, 201));
    e.push_back(random("random_5x2", 5, 2, 202));
    e.push_back(random("random_13x5", 13, 5, 203));
    e.push_back(random("random_31x10", 31, 10, 204));
    e.push_back(random("random_64x33", 64, 33, 205));
    e.push_back(random("random_100x10", 100, 10, 206));
    e.push_back(random("random_257x3", 257, 3, 207));

    // Realistic sizes, generated from the portable stream.
    e.push_back(generated("realistic_1000x10", 20261218, 1000, 10, 0.75));
    e.push_back(generated("realistic_1001x7", 7, 1001, 7, 0.5));
    e.push_back(generated("realistic_2000x20", 424242, 2000, 20, 1.25));
    return e;
}

// What the gateway does with the call: n and m from S's dimensions, the
// first n elements of v, the first element of gamma when there are rows.
std::vector<std::uint64_t> expected(const Case& c)
{
    const int n = c.n();
    const int m = c.m();
    quasidir::support::Scratch scratch(n, m);
    quasidir::support::runInto(twoLoopProduct, n, m, c.v.values.data(), c.S.values.data(),
                               c.Y.values.data(), c.gammaValue(), scratch);
    std::vector<std::uint64_t> out;
    for (double x : scratch.out) {
        out.push_back(bitsOf(x));
    }
    return out;
}

void writeValues(std::string& f, const std::vector<std::uint64_t>& bits)
{
    for (std::size_t k = 0; k < bits.size(); ++k) {
        char text[24];
        std::snprintf(text, sizeof text, "%s%016" PRIX64, k % 4 == 0 ? "\n   " : " ", bits[k]);
        f += text;
    }
    f += "\n";
}

void writeArray(std::string& f, const char* key, const Array& a)
{
    std::string dims;
    for (std::size_t k = 0; k < a.dims.size(); ++k) {
        dims += (k ? "x" : "") + std::to_string(a.dims[k]);
    }
    f += "  " + std::string(key) + " " + dims;
    std::vector<std::uint64_t> bits;
    for (double x : a.values) {
        bits.push_back(bitsOf(x));
    }
    writeValues(f, bits);
}

// The comment that opens the file, after its two header lines.
const char* const kFormat =
    R"(# The guarantee of quasidir, as data: for each case, the inputs of a call
# r = quasidir(v, S, Y, gamma) and the bits of r; and whole runs of
# lbfgs_minimize with their outcome. Every host's test suite and
# quasidir_selftest read this file; tests/vectors/make_golden_vectors.cpp
# writes it (the runs through tests/vectors/make_golden_runs.m), and a test
# requires the same bytes.
#
# Format 2: the first line names the format; the second gives the number of
# cases (case and run records) and the Adler-32 checksum, as 8 hex digits,
# of every byte after the second line, carriage returns left out. After
# that, whitespace-separated tokens; '#' starts a comment to the end of the
# line. The file is a list of records:
#
#   case <name> <group>
#     v <dims> <hex>...        an input: dims such as 3x1, 0x0 or 4x3x2, then
#     S <dims> <hex>...        prod(dims) values in column-major order, each
#     Y <dims> <hex>...        the 16 hex digits of an IEEE double's bits
#     gamma <dims> <hex>...
#     pairs <seed> <n> <m>     instead of v, S and Y: generated, see below
#     out <n> <hex>...         the bits of the n-by-1 result
#   end
#
#   run <name> <group>         [x, fval, exitflag, output] = lbfgs_minimize(
#     problem <name> <n>         fun, x0, options) on a problem of the
#     option <Name> <hex>...     self-test (private/selftest_problem.m),
#     exitflag <k>               with these options and Display 'off'; then
#     funccount <k>              exitflag, output.funcCount, the bits of
#     x <n> <hex>...             x and of fval
#     fval <hex>
#   end
#
# n and m are the first two dimensions of S. Generated inputs come from the
# minimal-standard generator x <- mod(48271 x, 2^31 - 1), started at x = seed
# and exact in double arithmetic. Each value takes two draws a, b:
#   k = mod(a, 2^26) * 2^27 + mod(b, 2^27),   value = 2 (k 2^-53) - 1,
# exact, in [-1, 1). In this order: v (n values), S (n*m, column-major), a
# noise matrix N (n*m), and Y = 2 S + N/2, whose products are exact.
)";

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_golden_vectors <output file> <runs file>\n");
        return 2;
    }
    std::ifstream runsFile(argv[2], std::ios::binary);
    if (!runsFile) {
        std::perror(argv[2]);
        return 1;
    }
    const std::string runs((std::istreambuf_iterator<char>(runsFile)),
                           std::istreambuf_iterator<char>());
    std::size_t count = 0;
    std::string body = kFormat;
    for (const Entry& e : cases()) {
        body += "\ncase " + e.c.name + " " + e.c.group + "\n";
        if (e.pairs.empty()) {
            writeArray(body, "v", e.c.v);
            writeArray(body, "S", e.c.S);
            writeArray(body, "Y", e.c.Y);
        } else {
            body += "  pairs " + e.pairs + "\n";
        }
        writeArray(body, "gamma", e.c.gamma);
        const std::vector<std::uint64_t> out = expected(e.c);
        body += "  out " + std::to_string(out.size());
        writeValues(body, out);
        body += "end\n";
        ++count;
    }
    const std::string lines = "\n" + runs;
    for (std::size_t at = lines.find("\nrun "); at != std::string::npos;
         at = lines.find("\nrun ", at + 1)) {
        ++count;
    }
    body += runs;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "quasidir-golden-vectors 2\ncases %zu adler32 %08" PRIX32 "\n", count,
                 quasidir::golden::adler32(body));
    std::fputs(body.c_str(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
