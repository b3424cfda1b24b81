// The golden vectors: cases with their inputs and the bits of the result,
// read from the one file that every host's suite and the self-test use
// (toolbox/quasidir_golden.txt, whose header documents the format).
// Header-only, as test_support.h, so that a program can use it without the
// test library.
#ifndef QUASIDIR_GOLDEN_VECTORS_H
#define QUASIDIR_GOLDEN_VECTORS_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"

namespace quasidir::golden {

// An input of a case: its dimensions as the host sees them, and its values.
struct Array {
    std::vector<int> dims;
    std::vector<double> values;
};

struct Case {
    std::string name;
    std::string group;
    Array v, S, Y, gamma;
    std::vector<std::uint64_t> out;  // the bits of the n-by-1 result
    int n() const { return S.dims[0]; }
    int m() const { return S.dims[1]; }
    // As the gateway reads it: the first element, and only when there are rows.
    double gammaValue() const { return n() > 0 ? gamma.values[0] : 0.0; }
};

// How test frameworks print a case: by its name.
inline void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The portable stream of generated values: the minimal-standard generator
// x <- 48271 x mod (2^31 - 1), exact in doubles and in every language, two
// draws per value: u = ((a mod 2^26) 2^27 + (b mod 2^27)) 2^-53 is in
// [0, 1) with 53 random bits, and the value is 2u - 1, exact, in [-1, 1).
class Stream {
public:
    explicit Stream(std::uint64_t seed) : x_(seed) {}
    double next()
    {
        const std::uint64_t a = draw();
        const std::uint64_t b = draw();
        const std::uint64_t k = ((a % (1u << 26)) << 27) + (b % (1u << 27));
        return 2.0 * (static_cast<double>(k) * 0x1p-53) - 1.0;
    }

private:
    std::uint64_t draw()
    {
        x_ = (48271 * x_) % 2147483647;
        return x_;
    }
    std::uint64_t x_;
};

// "pairs <seed> <n> <m>": v (n-by-1), then S (n-by-m), then a noise matrix
// N (n-by-m) from one stream, and Y = 2 S + N/2, whose products are exact.
inline void generatePairs(std::uint64_t seed, int n, int m, Case& c)
{
    Stream stream(seed);
    const std::size_t rows = static_cast<std::size_t>(n);
    const std::size_t count = rows * static_cast<std::size_t>(m);
    c.v = {{n, 1}, std::vector<double>(rows)};
    c.S = {{n, m}, std::vector<double>(count)};
    c.Y = {{n, m}, std::vector<double>(count)};
    for (double& x : c.v.values) {
        x = stream.next();
    }
    for (double& x : c.S.values) {
        x = stream.next();
    }
    for (std::size_t k = 0; k < count; ++k) {
        const double noise = stream.next();
        const double twice = 2.0 * c.S.values[k];
        const double half = 0.5 * noise;
        c.Y.values[k] = twice + half;
    }
}

// The rule that every suite holds a result to: each element that is not NaN
// has the pinned bits, and an element is NaN exactly where the pinned one is.
// A NaN's sign and payload are the machine's (x86-64 and AArch64 make
// different default NaNs), so they are not compared. It reads bits only, so
// code built with -ffast-math can use it. Returns "" if the result meets the
// rule; else it names the first element that does not.
inline bool isNaN(std::uint64_t b)
{
    return (b & 0x7FFFFFFFFFFFFFFFu) > 0x7FF0000000000000u;
}

inline std::string mismatch(const std::vector<std::uint64_t>& got,
                            const std::vector<std::uint64_t>& want)
{
    if (got.size() != want.size()) {
        return "length " + std::to_string(got.size()) + ", expected " + std::to_string(want.size());
    }
    for (std::size_t j = 0; j < got.size(); ++j) {
        const bool same = isNaN(want[j]) ? isNaN(got[j]) : got[j] == want[j];
        if (!same) {
            char text[80];
            std::snprintf(text, sizeof text, "element %zu is %016llX, expected %016llX", j + 1,
                          static_cast<unsigned long long>(got[j]),
                          static_cast<unsigned long long>(want[j]));
            return text;
        }
    }
    return "";
}

inline std::uint64_t parseHex(const std::string& token)
{
    if (token.size() != 16) {
        throw std::runtime_error("golden vectors: not 16 hex digits: " + token);
    }
    return std::stoull(token, nullptr, 16);
}

// dims are written as 3x1, 0x0 or 4x3x2.
inline std::vector<int> parseDims(const std::string& token)
{
    std::vector<int> dims;
    std::stringstream parts(token);
    std::string part;
    while (std::getline(parts, part, 'x')) {
        dims.push_back(std::stoi(part));
    }
    if (dims.size() < 2) {
        throw std::runtime_error("golden vectors: bad dimensions " + token);
    }
    return dims;
}

// Adler-32 of the file's contents after its two header lines, carriage
// returns left out, as quasidir_selftest computes it.
inline std::uint32_t adler32(const std::string& body)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (char ch : body) {
        if (ch == '\r') {
            continue;
        }
        a = (a + static_cast<unsigned char>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// The product cases of a file of format 2; its whole runs of the minimiser
// are for the m-code self-test and are skipped. The header's count and
// checksum are checked.
inline std::vector<Case> read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("golden vectors: cannot open " + path);
    }
    std::string first, second;
    std::getline(file, first);
    std::getline(file, second);
    const std::string body((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (first.rfind("quasidir-golden-vectors 2", 0) != 0) {
        throw std::runtime_error("golden vectors: not a format-2 file: " + path);
    }
    std::stringstream header(second);
    std::string casesWord, checksumWord;
    std::size_t stated = 0;
    std::uint32_t checksum = 0;
    header >> casesWord >> stated >> checksumWord >> std::hex >> checksum;
    if (casesWord != "cases" || checksumWord != "adler32" || checksum != adler32(body)) {
        throw std::runtime_error("golden vectors: the header's checksum does not match: " + path);
    }
    // Tokens, with # comments removed.
    std::vector<std::string> tokens;
    std::stringstream lines(body);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) {
            tokens.push_back(word);
        }
    }
    std::size_t at = 0;
    auto next = [&]() -> const std::string& {
        if (at >= tokens.size()) {
            throw std::runtime_error("golden vectors: the file ends inside a case");
        }
        return tokens[at++];
    };
    std::vector<Case> cases;
    std::size_t entries = 0;
    while (at < tokens.size()) {
        const std::string kind = next();
        ++entries;
        if (kind == "run") {
            while (next() != "end") {
            }
            continue;
        }
        if (kind != "case") {
            throw std::runtime_error("golden vectors: expected 'case' or 'run' at token " +
                                     std::to_string(at));
        }
        Case c;
        c.name = next();
        c.group = next();
        for (std::string key = next(); key != "end"; key = next()) {
            if (key == "pairs") {
                const std::uint64_t seed = std::stoull(next());
                const int n = std::stoi(next());
                const int m = std::stoi(next());
                generatePairs(seed, n, m, c);
                continue;
            }
            if (key == "out") {
                const std::size_t count = std::stoull(next());
                for (std::size_t k = 0; k < count; ++k) {
                    c.out.push_back(parseHex(next()));
                }
                continue;
            }
            Array* array = key == "v"       ? &c.v
                           : key == "S"     ? &c.S
                           : key == "Y"     ? &c.Y
                           : key == "gamma" ? &c.gamma
                                            : nullptr;
            if (array == nullptr) {
                throw std::runtime_error("golden vectors: unknown key " + key);
            }
            array->dims = parseDims(next());
            std::size_t count = 1;
            for (int d : array->dims) {
                count *= static_cast<std::size_t>(d);
            }
            array->values.clear();
            for (std::size_t k = 0; k < count; ++k) {
                array->values.push_back(support::fromBits(parseHex(next())));
            }
        }
        cases.push_back(c);
    }
    if (entries != stated) {
        throw std::runtime_error("golden vectors: the header states " + std::to_string(stated) +
                                 " cases, the file holds " + std::to_string(entries));
    }
    return cases;
}

// The file that the build names in QUASIDIR_GOLDEN_VECTORS.
inline const std::vector<Case>& builtInCases()
{
#if defined(QUASIDIR_GOLDEN_VECTORS)
    static const std::vector<Case> cases = read(QUASIDIR_GOLDEN_VECTORS);
#else
    static const std::vector<Case> cases;
#endif
    return cases;
}

}  // namespace quasidir::golden

#endif
