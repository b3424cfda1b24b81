// libFuzzer target: the Octave module as Octave drives it. The adapter's
// mexFunction, its scratch pool and the gateway run on a stand-in for
// Octave whose allocations (the pool's malloc, mxMalloc, new arrays) can
// fail at any call. Each input is a sequence of calls: products of random
// sizes, calls of a test gateway that writes its scratch and may fail with
// it taken, the release call quasidir(), refused calls, and clear.
//
// After every call: each block mxCalloc handed out was zero-filled and
// apart from the others, a product has the bits of the direct product on
// fresh scratch, the pool holds only blocks that the call used and no more
// than its cap, and an error is one that the call's failure explains.
//
// The link wraps calloc and free (the pool's system memory), mxCalloc and
// mxFree (what the gateway sees) and the gateway's entry (to run the test
// gateway in its place), so the adapter is compiled exactly as shipped.
#include <fuzzer/FuzzedDataProvider.h>
#include <mex.h>
#include <quasidir/two_loop.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "problems.h"
#include "test_support.h"

extern "C" {
void* __real_calloc(std::size_t n, std::size_t size);
void __real_free(void* ptr);
void* __real_mxCalloc(std::size_t n, std::size_t size);
void __real_mxFree(void* ptr);
void __real_moduleGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
const int* mxGetDimensions_700(const mxArray* pa);
mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID classid, mxComplexity flag);
}

namespace {

using quasidir::support::TestRng;

// The adapter's cap in this build (QUASIDIR_SCRATCH_CAP) and the most its
// header may add to each block.
constexpr std::size_t kCap = QUASIDIR_SCRATCH_CAP;
constexpr std::size_t kHeaderAllowance = 64;

struct Array {
    std::vector<mwSize> dims;
    bool isDouble = true;
    bool isComplex = false;
    bool isSparse = false;
    std::size_t numel = 0;
    // Exactly numel doubles, so that a read past an input is caught.
    std::unique_ptr<double[]> data;
};

// Raised by mexErrMsgIdAndTxt; Octave unwinds through the module likewise.
struct OctaveError {
    std::string id;
};

enum class Failure { none, poolMalloc, host };

// A test gateway in the place of quasidir's: what it asks of the pool.
struct Probe {
    std::vector<std::size_t> sizes;  // doubles per block
    std::vector<std::size_t> written;
    std::vector<bool> freed;  // given back with mxFree before it ends
    bool fail = false;        // raise with the blocks still taken
    bool overflow = false;    // ask for more than size_t holds, after the blocks
    int dimsCopies = 0;       // calls of mxGetDimensions_700 on its input
    int outputDims = -1;      // an output of this many dimensions, if not -1
};

struct Handout {
    char* begin;
    std::size_t bytes;
};

// Only the fuzzing thread's calls are watched; libFuzzer's own threads
// allocate too.
thread_local bool watched = false;

struct OctaveStandIn {
    bool inCall = false;
    int allocations = 0;  // fallible allocations in this call
    int failAt = 0;       // the one that fails, or 0
    Failure failed = Failure::none;
    void (*atExit)() = nullptr;
    std::map<void*, std::size_t> pool;  // live system blocks, their bytes
    std::vector<Handout> handouts;      // mxCalloc blocks not given back
    int callocs = 0;                    // mxCalloc calls in this call
    std::vector<std::unique_ptr<Array>> created;
    std::vector<void*> mallocs;  // mxMalloc memory, freed when the call ends
    const Probe* probe = nullptr;

    // Counts an allocation; true if this one is to fail.
    bool fails(Failure kind)
    {
        if (++allocations != failAt) {
            return false;
        }
        failed = kind;
        return true;
    }
    std::size_t held() const
    {
        std::size_t bytes = 0;
        for (const auto& block : pool) {
            bytes += block.second;
        }
        return bytes;
    }
};

OctaveStandIn octave;

const Array* arrayOf(const mxArray* pa)
{
    return static_cast<const Array*>(pa);
}

}  // namespace

extern "C" {

void* __wrap_calloc(std::size_t n, std::size_t size)
{
    if (!watched || !octave.inCall) {
        return __real_calloc(n, size);
    }
    if (octave.fails(Failure::poolMalloc)) {
        return nullptr;
    }
    void* p = __real_calloc(n, size);
    if (p != nullptr) {
        octave.pool[p] = n * size;
    }
    return p;
}

void __wrap_free(void* ptr)
{
    if (watched) {
        octave.pool.erase(ptr);
    }
    __real_free(ptr);
}

void* __wrap_mxCalloc(std::size_t n, std::size_t size)
{
    void* p = __real_mxCalloc(n, size);
    const std::size_t bytes = n * size;
    char* begin = static_cast<char*>(p);
    if (reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) != 0) {
        std::abort();  // less aligned than malloc's own
    }
    for (std::size_t k = 0; k < bytes; ++k) {
        if (begin[k] != 0) {
            std::abort();  // not what a fresh block holds
        }
    }
    for (const Handout& h : octave.handouts) {
        if (begin < h.begin + h.bytes && h.begin < begin + bytes) {
            std::abort();  // shares memory with a block still taken
        }
    }
    octave.handouts.push_back({begin, bytes});
    ++octave.callocs;
    return p;
}

void __wrap_mxFree(void* ptr)
{
    for (auto h = octave.handouts.begin(); h != octave.handouts.end(); ++h) {
        if (h->begin == ptr) {
            octave.handouts.erase(h);
            break;
        }
    }
    __real_mxFree(ptr);
}

// Octave's side of the functions the adapter and the gateway use.

void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...)
{
    char text[512];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    throw OctaveError{id};
}

int mexAtExit(void (*f)())
{
    octave.atExit = f;
    return 0;
}

void* mxMalloc(std::size_t n)
{
    if (octave.fails(Failure::host)) {
        throw std::bad_alloc();
    }
    void* p = std::malloc(n);
    octave.mallocs.push_back(p);
    return p;
}

mxArray* mxCreateNumericArray(mwSize ndims, const mwSize* dims, mxClassID classid,
                              mxComplexity flag)
{
    if (classid != mxDOUBLE_CLASS || flag != mxREAL) {
        std::abort();  // the gateway makes real doubles only
    }
    if (octave.fails(Failure::host)) {
        throw std::bad_alloc();
    }
    auto a = std::make_unique<Array>();
    a->dims.assign(dims, dims + ndims);
    a->numel = 1;
    for (const mwSize d : a->dims) {
        a->numel *= static_cast<std::size_t>(d);
    }
    a->data = std::make_unique<double[]>(a->numel);
    octave.created.push_back(std::move(a));
    return octave.created.back().get();
}

mwSize mxGetNumberOfDimensions(const mxArray* pa)
{
    return static_cast<mwSize>(arrayOf(pa)->dims.size());
}

const mwSize* mxGetDimensions(const mxArray* pa)
{
    return arrayOf(pa)->dims.data();
}

std::size_t mxGetNumberOfElements(const mxArray* pa)
{
    return arrayOf(pa)->numel;
}

double* mxGetPr(const mxArray* pa)
{
    return arrayOf(pa)->data.get();
}

bool mxIsDouble(const mxArray* pa)
{
    return arrayOf(pa)->isDouble;
}

bool mxIsComplex(const mxArray* pa)
{
    return arrayOf(pa)->isComplex;
}

bool mxIsSparse(const mxArray* pa)
{
    return arrayOf(pa)->isSparse;
}

// The adapter calls the gateway through here: quasidir's, or the probe.
void __wrap_moduleGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    const Probe* probe = octave.probe;
    if (probe == nullptr) {
        __real_moduleGateway(nlhs, plhs, nrhs, prhs);
        return;
    }
    const Array* in = arrayOf(prhs[0]);
    for (int k = 0; k < probe->dimsCopies; ++k) {
        const int* dims = mxGetDimensions_700(prhs[0]);
        for (std::size_t d = 0; d < in->dims.size(); ++d) {
            if (dims[d] != in->dims[d]) {
                std::abort();
            }
        }
    }
    std::vector<double*> blocks;
    for (std::size_t k = 0; k < probe->sizes.size(); ++k) {
        blocks.push_back(static_cast<double*>(mxCalloc(probe->sizes[k], sizeof(double))));
        for (std::size_t j = 0; j < probe->written[k]; ++j) {
            blocks[k][j] = 1.0;
        }
    }
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        if (probe->freed[k]) {
            mxFree(blocks[k]);
        }
    }
    if (probe->overflow) {
        mxCalloc(SIZE_MAX / 4, sizeof(double));
    }
    if (probe->outputDims >= 0) {
        const std::vector<int> dims(static_cast<std::size_t>(probe->outputDims), 1);
        plhs[0] = mxCreateNumericArray_700(probe->outputDims, dims.data(), mxDOUBLE_CLASS, mxREAL);
    }
    if (probe->fail) {
        mexErrMsgIdAndTxt("probe:afterScratch", "An error with the scratch taken.");
    }
}

}  // extern "C"

namespace {

struct Outcome {
    bool failed = false;
    bool badAlloc = false;
    std::string id;
    const Array* result = nullptr;
};

// One call of the module, as Octave makes it; then the checks that hold
// after any call.
Outcome callModule(int nlhs, const std::vector<const Array*>& inputs, int failAt,
                   const Probe* probe = nullptr)
{
    octave.created.clear();
    octave.allocations = 0;
    octave.failAt = failAt;
    octave.failed = Failure::none;
    octave.callocs = 0;
    octave.probe = probe;
    std::vector<const mxArray*> prhs(inputs.begin(), inputs.end());
    std::vector<mxArray*> plhs(nlhs > 0 ? nlhs : 1, nullptr);
    Outcome o;
    octave.inCall = true;
    try {
        mexFunction(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
    } catch (const OctaveError& e) {
        o.failed = true;
        o.id = e.id;
    } catch (const std::bad_alloc&) {
        o.failed = true;
        o.badAlloc = true;
    }
    octave.inCall = false;
    for (void* p : octave.mallocs) {
        std::free(p);
    }
    octave.mallocs.clear();
    octave.handouts.clear();
    o.result = o.failed ? nullptr : arrayOf(plhs[0]);

    // What is kept: blocks of this call only, at most the cap, and a way
    // for clear to give them back.
    if (octave.pool.size() > static_cast<std::size_t>(octave.callocs) ||
        octave.held() > kCap + octave.pool.size() * kHeaderAllowance ||
        (!octave.pool.empty() && octave.atExit == nullptr)) {
        std::abort();
    }
    // A failed allocation ends the call with its own error, and only then
    // (or for a request past size_t) is that error raised.
    const bool outOfMemory = o.id == "quasidir:outOfMemory";
    const bool overflow = probe != nullptr && probe->overflow;
    if ((octave.failed == Failure::poolMalloc) != outOfMemory && !(outOfMemory && overflow)) {
        std::abort();
    }
    if ((octave.failed == Failure::host) != o.badAlloc) {
        std::abort();
    }
    return o;
}

// Octave's clear of the module: its exit function, then a fresh load.
void clearModule()
{
    if (octave.atExit != nullptr) {
        void (*f)() = octave.atExit;
        octave.atExit = nullptr;
        f();
    }
    if (!octave.pool.empty()) {
        std::abort();
    }
}

std::unique_ptr<Array> makeArray(std::vector<mwSize> dims, std::size_t numel, TestRng& rng)
{
    auto a = std::make_unique<Array>();
    a->dims = std::move(dims);
    a->numel = numel;
    a->data = std::make_unique<double[]>(numel);
    for (std::size_t k = 0; k < numel; ++k) {
        a->data[k] = rng.uniform();
    }
    return a;
}

// A product call: mostly valid, sometimes spoilt in one way.
void productCall(FuzzedDataProvider& fdp, bool spoil)
{
    static const int kRows[] = {40, 1000, 8000};
    const int n = fdp.ConsumeIntegralInRange(0, kRows[fdp.ConsumeIntegralInRange(0, 2)]);
    const int m = fdp.ConsumeIntegralInRange(0, 10);
    const int nlhs = fdp.ConsumeIntegralInRange(0, 1);
    const int failAt = fdp.ConsumeBool() ? fdp.ConsumeIntegralInRange(1, 8) : 0;
    TestRng rng(fdp.ConsumeIntegral<std::uint64_t>());
    const std::size_t rows = static_cast<std::size_t>(n);
    const std::size_t nm = rows * static_cast<std::size_t>(m);

    // S sometimes with trailing singleton dimensions, past the adapter's
    // copies of 32 entries.
    std::vector<mwSize> sDims = {n, m};
    sDims.resize(fdp.ConsumeBool() ? 2 : fdp.ConsumeIntegralInRange(2, 40), 1);
    std::vector<std::unique_ptr<Array>> owned;
    owned.push_back(makeArray({n, 1}, rows, rng));
    owned.push_back(makeArray(sDims, nm, rng));
    owned.push_back(makeArray({n, m}, nm, rng));
    owned.push_back(makeArray({1, 1}, 1, rng));

    int nrhs = 4;
    if (spoil) {
        const int what = fdp.ConsumeIntegralInRange(0, 6);
        Array& a = *owned[fdp.ConsumeIntegralInRange(0, 3)];
        switch (what) {
            case 0:
                nrhs = fdp.ConsumeIntegralInRange(1, 3);
                break;
            case 1:
                a.isDouble = false;
                break;
            case 2:
                a.isComplex = true;
                break;
            case 3:
                a.isSparse = true;
                break;
            case 4:
                a.numel = fdp.ConsumeIntegralInRange<std::size_t>(0, a.numel);
                break;
            case 5:
                owned[1]->dims[fdp.ConsumeBool() ? 0 : 1] = mwSize{INT_MAX} + 1;
                break;
            default:
                // Each dimension fits in 32 bits, n*(m+1) does not.
                owned[1]->dims[0] = 65536;
                owned[1]->dims[1] = 32768;
                break;
        }
    }
    std::vector<const Array*> inputs;
    for (int k = 0; k < nrhs; ++k) {
        inputs.push_back(owned[k].get());
    }

    const Outcome o = callModule(nlhs, inputs, failAt);
    if (o.failed) {
        const bool explained = octave.failed != Failure::none || spoil;
        if (!explained || (!o.badAlloc && o.id.rfind("quasidir:", 0) != 0)) {
            std::abort();
        }
        return;
    }
    if (o.result == nullptr || o.result->dims != std::vector<mwSize>{n, 1}) {
        std::abort();
    }
    quasidir::support::Scratch fresh(n, m);
    quasidir::support::runInto(quasidir::twoLoopProduct, n, m, owned[0]->data.get(),
                               owned[1]->data.get(), owned[2]->data.get(), owned[3]->data[0],
                               fresh);
    if (n > 0 && std::memcmp(fresh.out.data(), o.result->data.get(), rows * sizeof(double)) != 0) {
        std::abort();
    }
}

void probeCall(FuzzedDataProvider& fdp)
{
    Probe probe;
    const std::size_t count = fdp.ConsumeIntegralInRange<std::size_t>(1, 5);
    const std::size_t largest = fdp.ConsumeBool() ? 64 : 2 * kCap / sizeof(double);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t size = fdp.ConsumeIntegralInRange<std::size_t>(0, largest);
        probe.sizes.push_back(size);
        probe.written.push_back(
            fdp.ConsumeBool() ? size : fdp.ConsumeIntegralInRange<std::size_t>(0, size));
        probe.freed.push_back(fdp.ConsumeBool());
    }
    probe.fail = fdp.ConsumeBool();
    probe.overflow = fdp.ConsumeProbability<float>() < 0.05F;
    probe.dimsCopies = fdp.ConsumeIntegralInRange(0, 6);
    probe.outputDims = fdp.ConsumeIntegralInRange(-1, 40);
    const int failAt = fdp.ConsumeBool() ? fdp.ConsumeIntegralInRange(1, 8) : 0;
    TestRng rng(1);
    std::vector<mwSize> dims(fdp.ConsumeIntegralInRange(2, 40), 1);
    const std::unique_ptr<Array> in = makeArray(dims, 1, rng);

    const Outcome o = callModule(0, {in.get()}, failAt, &probe);
    const bool tooManyDims = !probe.overflow && probe.outputDims > 32;
    const bool explained = o.badAlloc || (o.id == "quasidir:outOfMemory") ||
                           (o.id == "probe:afterScratch" && probe.fail) ||
                           (o.id == "quasidir:tooManyDimensions" && tooManyDims);
    if (o.failed !=
            (probe.fail || probe.overflow || tooManyDims || octave.failed != Failure::none) ||
        (o.failed && !explained)) {
        std::abort();
    }
}

// quasidir() with no inputs: with no outputs it gives the pool back (the
// checks after the call see it empty); with one it is refused.
void releaseCall(FuzzedDataProvider& fdp)
{
    const int nlhs = fdp.ConsumeIntegralInRange(0, 2);
    const Outcome o = callModule(nlhs, {}, 0);
    if (nlhs == 0 ? o.failed || o.result != nullptr || !octave.pool.empty()
                  : o.id != "quasidir:notEnoughInputs") {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    watched = true;
    clearModule();  // each input starts from a freshly loaded module
    FuzzedDataProvider fdp(data, size);
    for (int call = 0; call < 16 && fdp.remaining_bytes() > 0; ++call) {
        switch (fdp.ConsumeIntegralInRange(0, 9)) {
            case 0:
            case 1:
            case 2:
            case 3:
                productCall(fdp, false);
                break;
            case 4:
                productCall(fdp, true);
                break;
            case 5:
            case 6:
                probeCall(fdp);
                break;
            case 7:
                releaseCall(fdp);
                break;
            default:
                clearModule();
                break;
        }
    }
    return 0;
}
