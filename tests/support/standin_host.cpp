/*
 * Imitates the MATLAB functions a gateway calls, logging each call and keeping arrays and scratch
 * blocks in the current Host. Host::call runs mexFunction; an error raised inside it travels as a
 * HostError exception, is caught there and becomes a failed Outcome. The C functions find their
 * host through Host::current, so a Host must exist before any of them is used.
 */
#include "standin_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The data comes from calloc in Host::zeros, so it must go back through free; it is null for an
// array without elements.
mxArray_tag::~mxArray_tag()
{
    std::free(data);
}

namespace quasidir::standin {

Host* Host::current = nullptr;

Host::Host()
{
    current = this;
}

// Clears current only if it still points here, so destroying an older host does not disconnect a
// newer one.
Host::~Host()
{
    releaseBlocks();
    if (current == this) {
        current = nullptr;
    }
}

void Host::releaseBlocks()
{
    for (auto& block : blocks) {
        std::free(block.first);
    }
    blocks.clear();
    liveBytes = 0;
}

// dims and numel are stored independently, so a test can build an array whose dimensions disagree
// with its element count. The host owns the array; the returned pointer lasts until mxDestroyArray
// or the end of the host.
mxArray* Host::zeros(const std::string& label, std::vector<int> dims, std::size_t numel)
{
    auto a = std::make_unique<mxArray>();
    a->label = label;
    a->serial = ++made;
    a->dims = std::move(dims);
    a->numel = numel;
    if (numel > 0) {
        a->data = static_cast<double*>(std::calloc(numel, sizeof(double)));
    }
    arrays.push_back(std::move(a));
    return arrays.back().get();
}

mxArray* Host::array(const std::string& label, std::vector<int> dims,
                     const std::vector<double>& values)
{
    mxArray* a = zeros(label, std::move(dims), values.size());
    // With no values a->data is null, so the copy is skipped.
    if (!values.empty()) {
        std::memcpy(a->data, values.data(), values.size() * sizeof(double));
    }
    return a;
}

mxArray* Host::object(const std::string& label, const std::string& className)
{
    mxArray* a = zeros(label, {1, 1}, 0);
    a->className = className;
    a->isDouble = false;
    return a;
}

mxArray* Host::error(const std::string& identifier)
{
    mxArray* a = object("error", "MException");
    a->text = identifier;
    return a;
}

// Searches by serial rather than by pointer, because a destroyed array's address may be reused
// while serials keep counting up.
bool Host::live(std::size_t serial) const
{
    for (const auto& held : arrays) {
        if (held->serial == serial) {
            return true;
        }
    }
    return false;
}

// The log and the block numbering restart with each call, but leakedOnError accumulates. Blocks
// left by a successful call stay held, so the caller can detect them with liveBlocks.
Outcome Host::call(int nlhs, const std::vector<mxArray*>& inputs)
{
    current = this;
    log.clear();
    callocs = 0;
    std::vector<const mxArray*> prhs(inputs.begin(), inputs.end());
    constexpr int kSlots = 8;
    mxArray* plhs[kSlots] = {nullptr};
    Outcome outcome;
    try {
        mexFunction(nlhs, plhs, static_cast<int>(prhs.size()), prhs.data());
    } catch (const HostError& e) {
        outcome.failed = true;
        outcome.error = e;
        // Counted before the release, which empties the map.
        leakedOnError += blocks.size();
        releaseBlocks();
    }
    outcome.result = plhs[0];
    // At least one slot is reported, since a gateway may set plhs[0] even when nlhs is 0, and at
    // most kSlots: nlhs 0 gives 1, 3 gives 3, 20 gives 8.
    outcome.results.assign(plhs, plhs + (nlhs < 1 ? 1 : nlhs < kSlots ? nlhs : kSlots));
    return outcome;
}

}  // namespace quasidir::standin

using quasidir::standin::Host;

namespace {

std::string name(const mxArray* pa)
{
    return pa ? pa->label : "null";
}

void record(const std::string& line)
{
    Host::current->log.push_back(line);
}

}  // namespace

// Does not return: the throw unwinds the gateway to Host::call. Messages longer than 1023
// characters are cut.
void quasidir::standin::vmexErrMsgIdAndTxt(const char* id, const char* fmt, std::va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, args);
    record(std::string("mexErrMsgIdAndTxt ") + id);
    throw HostError{id, text};
}

extern "C" {

double* mxGetPr(const mxArray* pa)
{
    record("mxGetPr " + name(pa));
    return pa->data;
}

const int* mxGetDimensions_700(const mxArray* pa)
{
    record("mxGetDimensions_700 " + name(pa));
    return pa->dims.data();
}

size_t mxGetNumberOfElements(const mxArray* pa)
{
    record("mxGetNumberOfElements " + name(pa));
    return pa->numel;
}

bool mxIsDouble(const mxArray* pa)
{
    record("mxIsDouble " + name(pa));
    return pa->isDouble;
}

bool mxIsComplex(const mxArray* pa)
{
    record("mxIsComplex " + name(pa));
    return pa->isComplex;
}

bool mxIsSparse(const mxArray* pa)
{
    record("mxIsSparse " + name(pa));
    return pa->isSparse;
}

void* mxCalloc(size_t n, size_t size)
{
    Host& host = *Host::current;
    record("mxCalloc " + std::to_string(n) + " " + std::to_string(size));
    // Like MATLAB, a request that cannot be met ends the call with an error.
    if (size != 0 && n > (host.callocBudget - host.liveBytes) / size) {
        mexErrMsgIdAndTxt("MATLAB:nomem", "Out of memory.");
    }
    // An empty request still gets a real one-byte block, so it has its own key in the map, yet it
    // counts as 0 bytes.
    void* p = std::calloc(n == 0 ? 1 : n, size == 0 ? 1 : size);
    host.blocks[p] = Host::Block{n * size, ++host.callocs};
    host.liveBytes += n * size;
    return p;
}

void mxFree(void* ptr)
{
    Host& host = *Host::current;
    auto it = host.blocks.find(ptr);
    // A pointer not held as a block, null included, is logged and left alone.
    if (it == host.blocks.end()) {
        record("mxFree unknown");
        return;
    }
    // The ordinal and the byte count must be read before the erase invalidates the iterator.
    record("mxFree #" + std::to_string(it->second.ordinal));
    host.liveBytes -= it->second.bytes;
    host.blocks.erase(it);
    std::free(ptr);
}

mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID classid, mxComplexity flag)
{
    std::string line = "mxCreateNumericArray_700 " + std::to_string(ndim) + " {";
    std::vector<int> d(dims, dims + ndim);
    std::size_t numel = 1;
    for (int k = 0; k < ndim; ++k) {
        line += (k ? "," : "") + std::to_string(dims[k]);
        // The element count is the product of the dimensions, so 3 by 1 gives 3 and any zero
        // dimension gives 0. The array's storage is not charged to callocBudget.
        numel *= static_cast<std::size_t>(dims[k]);
    }
    line += "} " + std::to_string(static_cast<int>(classid)) + " " +
            std::to_string(static_cast<int>(flag));
    record(line);
    return Host::current->zeros("out", d, numel);
}

bool mxIsClass(const mxArray* pa, const char* className)
{
    record("mxIsClass " + name(pa) + " " + className);
    return pa->className == className;
}

mxArray* mxCreateString(const char* text)
{
    record(std::string("mxCreateString ") + text);
    mxArray* a = Host::current->object("string", "char");
    a->text = text;
    // Only text and dims describe the string: "abc" becomes 1 by 3, while numel stays 0 and data
    // null.
    a->dims = {1, static_cast<int>(a->text.size())};
    return a;
}

void mxDestroyArray(mxArray* pa)
{
    Host& host = *Host::current;
    // Logged first, because the label is read through pa, which the erase below frees.
    record("mxDestroyArray " + name(pa));
    for (auto it = host.arrays.begin(); it != host.arrays.end(); ++it) {
        if (it->get() == pa) {
            host.arrays.erase(it);
            host.destroyed += 1;
            return;
        }
    }
    record("mxDestroyArray unknown");
}

mxArray* mexCallMATLABWithTrap(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                               const char* functionName)
{
    record(std::string("mexCallMATLABWithTrap ") + functionName);
    Host& host = *Host::current;
    // Without a callback the caller receives an error object, as if the called function had
    // failed, rather than null for success.
    if (!host.callback) {
        return host.error("standin:noCallback");
    }
    return host.callback(nlhs, plhs, nrhs, prhs, functionName);
}

void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    quasidir::standin::vmexErrMsgIdAndTxt(id, fmt, args);  // throws; va_end is not reached
}

}  // extern "C"

// Every listed function is defined above: a missing one fails the link.
#define QUASIDIR_HOST_ADDRESS(lib, ret, name, params, args) &name,
// Variadic functions enter the table as their v forms, which take a va_list, since C++ cannot pass
// an ellipsis on to another function directly.
#define QUASIDIR_HOST_VADDRESS(lib, ret, name, params, vparams, last, vargs) \
    &quasidir::standin::v##name,
const quasidir::standin::HostTable quasidir::standin::kHostTable = {
    QUASIDIR_HOST_FUNCTIONS(QUASIDIR_HOST_ADDRESS, QUASIDIR_HOST_VADDRESS)};

// Each list entry expands to +1, so three entries would give 0 +1 +1 +1 = 3 at compile time.
#define QUASIDIR_HOST_COUNT(...) +1
static_assert(0 QUASIDIR_HOST_FUNCTIONS(QUASIDIR_HOST_COUNT, QUASIDIR_HOST_COUNT) ==
                  QUASIDIR_LISTED_HOST_FUNCTIONS,
              "the build read another number of host functions from mex_host.h than its list has");
