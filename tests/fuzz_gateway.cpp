// libFuzzer target: mexFunction on the stand-in host with arbitrary input
// counts, classes, complexity, sparsity, dimension vectors and element
// counts. Each input holds exactly its element count, so a read past any
// input is caught by AddressSanitizer. A call must either fail with a
// quasidir: (or the host's out-of-memory) error having allocated nothing
// that it keeps, or return the n-by-1 product with every block given back;
// with no inputs and no outputs it does nothing.
#include <fuzzer/FuzzedDataProvider.h>
#include <quasidir/two_loop.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "problems.h"
#include "standin_host.h"

namespace {

int pickDimension(FuzzedDataProvider& fdp)
{
    static const int kSpecial[] = {0,     1,     2,       3,           7,           46340,
                                   46341, 65536, 1 << 20, INT_MAX / 2, INT_MAX - 1, INT_MAX};
    if (fdp.ConsumeBool()) {
        return kSpecial[fdp.ConsumeIntegralInRange<std::size_t>(0, std::size(kSpecial) - 1)];
    }
    return fdp.ConsumeBool() ? fdp.ConsumeIntegralInRange(0, 40)
                             : fdp.ConsumeIntegralInRange(0, INT_MAX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    quasidir::standin::Host host;
    host.callocBudget = std::size_t{1} << 24;

    const int nrhs = fdp.ConsumeIntegralInRange(0, 6);
    std::vector<mxArray*> inputs;
    for (int k = 0; k < nrhs; ++k) {
        std::vector<int> dims(fdp.ConsumeIntegralInRange<std::size_t>(2, 4));
        for (int& d : dims) {
            d = pickDimension(fdp);
        }
        const std::size_t numel = fdp.ConsumeIntegralInRange<std::size_t>(0, 300);
        mxArray* a = host.zeros("in" + std::to_string(k), dims, numel);
        a->isDouble = fdp.ConsumeProbability<float>() > 0.1F;
        a->isComplex = fdp.ConsumeProbability<float>() < 0.1F;
        a->isSparse = fdp.ConsumeProbability<float>() < 0.1F;
        for (std::size_t e = 0; e < numel && fdp.remaining_bytes() >= 8; ++e) {
            a->data[e] = fdp.ConsumeFloatingPoint<double>();
        }
        inputs.push_back(a);
    }

    const int nlhs = fdp.ConsumeIntegralInRange(0, 2);
    const quasidir::standin::Outcome o = host.call(nlhs, inputs);
    if (host.liveBlocks() != 0) {
        std::abort();  // a block was kept
    }
    if (nrhs == 0 && nlhs == 0) {
        // The call that does nothing, by which the Octave module gives its
        // scratch back.
        if (o.failed || o.result != nullptr || !host.log.empty()) {
            std::abort();
        }
        return 0;
    }
    if (o.failed) {
        // The gateway's own errors come before any allocation. Only the
        // host's out-of-memory error may leave blocks for the host to free.
        const bool own = o.error.id.rfind("quasidir:", 0) == 0;
        if (own ? host.leakedOnError != 0 : o.error.id != "MATLAB:nomem") {
            std::abort();
        }
        return 0;
    }
    // Accepted: the result must be the direct product of the same data.
    const int n = inputs[1]->dims[0];
    const int m = inputs[1]->dims[1];
    if (o.result == nullptr || o.result->dims != std::vector<int>{n, 1}) {
        std::abort();
    }
    quasidir::support::Scratch direct(n, m);
    quasidir::support::runInto(quasidir::twoLoopProduct, n, m, inputs[0]->data, inputs[1]->data,
                               inputs[2]->data, n > 0 ? inputs[3]->data[0] : 0.0, direct);
    const std::vector<double>& out = direct.out;
    if (n > 0 && std::memcmp(out.data(), o.result->data, out.size() * sizeof(double)) != 0) {
        std::abort();
    }
    return 0;
}
