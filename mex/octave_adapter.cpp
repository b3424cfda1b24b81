// The Octave module's side of mex_host.h: the 32-bit-dimension host
// functions, the scratch pool behind mxCalloc and mxFree, a
// mexCallMATLABWithTrap that returns the error raised, and the export.
// Octave provides the other declared functions itself, with the same names
// and ABI. This is the only file that sees Octave's headers.
//
// An Octave module compiles this file in place of matlab_entry.cpp: its
// mexFunction is the export Octave calls, and brackets every call of the
// module's gateway, moduleGateway.
//
// The interpreter's C++ headers, for mexCallMATLABWithTrap, declare the
// mxArray class that mex.h (for C) makes void: with them, mexproto.h
// stands in for mex.h, as in Octave's own MEX source. A test stand-in for
// Octave that has no interpreter builds without them.
#ifndef QUASIDIR_ADAPTER_WITHOUT_INTERPRETER
// mxarray.h before the others, which would take its typedefs alone.
// clang-format off
#include <mxarray.h>
#include <interpreter.h>
#include <mexproto.h>
#include <parse.h>
#include <quit.h>
// clang-format on
#else
#include <mex.h>
#endif

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" void moduleGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

// The scratch pool. Octave's own mxCalloc is malloc plus memset, and its
// mxFree hands large blocks back to the kernel, so every call would
// page-fault its scratch afresh. The pool keeps the blocks of the previous
// call instead, and hands each one out again zero-filled. No process-wide
// malloc setting is touched: the rest of Octave allocates as before.
//
// Zeroing happens in mxFree, right after the gateway's product wrote the
// block, so that what still fits in cache is zeroed there.
//
// What it holds between calls: only the blocks that the previous call
// used, at most kHeldCap bytes of them; a block is reused only for a
// request of at least half its size, so a small call after a large one
// gives the large blocks back. Everything goes back when the module is
// cleared, and after a call that takes no scratch: quasidir() with no
// inputs and no outputs is the way users give it back. The blocks come
// from malloc, not from Octave's mxMalloc, whose memory Octave frees at
// the end of every call.
//
// This is the module's only state. Octave calls a MEX function on one
// thread, the interpreter's, so it needs no lock.
//
// The cap is 1 GiB, above the scratch of n = 10^6 with m = 50 (816 MB); a
// test module builds the adapter with a smaller one.
#ifndef QUASIDIR_SCRATCH_CAP
#define QUASIDIR_SCRATCH_CAP (std::size_t{1} << 30)
#endif
constexpr std::size_t kHeldCap = QUASIDIR_SCRATCH_CAP;

// Reuse a free block only if it is at most this much larger than twice
// the request: small blocks (rho, alpha, beta) still share any free one.
constexpr std::size_t kSlack = 4096;

// Each block starts with its header; the caller's data follows, 16-byte
// aligned as malloc's own.
struct Block {
    Block* next;
    std::size_t capacity;  // bytes of data after the header
    std::size_t dirty;     // leading bytes that may not be zero; the rest are 0
    bool inUse;
    bool usedThisCall;
};
constexpr std::size_t kHeader = 32;
static_assert(sizeof(Block) <= kHeader, "the header fits in front of the data");

Block* blocks = nullptr;
bool exitHandlerSet = false;

// Copies of 32-bit dimension vectors for the current call, reused from one
// call to the next; a vector longer than kMaxDims, or more copies than
// kCopies in one call, falls back to Octave's mxMalloc.
constexpr int kMaxDims = 32;
constexpr int kCopies = 4;
int dimsCopy[kCopies][kMaxDims];
int copiesTaken = 0;

#ifndef QUASIDIR_ADAPTER_WITHOUT_INTERPRETER
// The arrays handed to callbacks as arguments (moduleArgument), kept for
// the rest of the call: fun's x, and the observer's x, g and d, are each
// written again into an array that the callee has let go of, so that no
// call of fun faults a fresh x. One is reused only when this module's own
// reference is its data's only one: an x that fun keeps (in a global, a
// cell, a handle's workspace) is never written again. They go when the
// call ends, however it ends.
constexpr int kHeldArguments = 4;
NDArray* heldArguments[kHeldArguments] = {};
int heldArgumentCount = 0;

void releaseArguments()
{
    for (int k = 0; k < heldArgumentCount; ++k) {
        delete heldArguments[k];
        heldArguments[k] = nullptr;
    }
    heldArgumentCount = 0;
}
#else
void releaseArguments() {}
#endif

void* dataOf(Block* b)
{
    return reinterpret_cast<char*>(b) + kHeader;
}

template <typename Release>
void releaseBlocks(Release release)
{
    Block** link = &blocks;
    while (*link != nullptr) {
        Block* b = *link;
        if (release(*b)) {
            *link = b->next;
            std::free(b);
        } else {
            link = &b->next;
        }
    }
}

void releaseAll()
{
    releaseArguments();
    releaseBlocks([](const Block&) { return true; });
    exitHandlerSet = false;
}

void beginCall()
{
    if (!exitHandlerSet) {
        // Called when the module is cleared or Octave exits.
        mexAtExit(releaseAll);
        exitHandlerSet = true;
    }
    copiesTaken = 0;
}

// Runs however the call ends, so a block that an error left in use is free
// again for the next call.
void endCall()
{
    releaseArguments();
    releaseBlocks([](const Block& b) { return !b.usedThisCall; });
    std::size_t held = 0;
    for (const Block* b = blocks; b != nullptr; b = b->next) {
        held += b->capacity;
    }
    // Over the cap, the largest blocks go first.
    while (held > kHeldCap) {
        Block** largest = &blocks;
        for (Block** link = &blocks; *link != nullptr; link = &(*link)->next) {
            largest = (*link)->capacity > (*largest)->capacity ? link : largest;
        }
        Block* b = *largest;
        held -= b->capacity;
        *largest = b->next;
        std::free(b);
    }
    for (Block* b = blocks; b != nullptr; b = b->next) {
        b->inUse = false;
        b->usedThisCall = false;
    }
}

#ifndef QUASIDIR_ADAPTER_WITHOUT_INTERPRETER
// The error as a struct with the fields of MException's that lbfgs_minimize
// reads and rethrows: message, identifier and stack (file, name, line,
// column), as Octave's own catch gives them.
mxArray* errorOf(const std::string& message, const std::string& identifier,
                 const octave::execution_exception::stack_info_type& stack)
{
    const char* fields[3] = {"message", "identifier", "stack"};
    mxArray* err = mxCreateStructMatrix(1, 1, 3, fields);
    mxSetField(err, 0, "message", mxCreateString(message.c_str()));
    mxSetField(err, 0, "identifier", mxCreateString(identifier.c_str()));
    const char* frameFields[4] = {"file", "name", "line", "column"};
    mxArray* frames = mxCreateStructMatrix(stack.size(), 1, 4, frameFields);
    mwIndex k = 0;
    for (const octave::frame_info& frame : stack) {
        mxSetField(frames, k, "file", mxCreateString(frame.file_name().c_str()));
        mxSetField(frames, k, "name", mxCreateString(frame.fcn_name().c_str()));
        mxSetField(frames, k, "line", mxCreateDoubleScalar(frame.line()));
        mxSetField(frames, k, "column", mxCreateDoubleScalar(frame.column()));
        ++k;
    }
    mxSetField(err, 0, "stack", frames);
    return err;
}
#endif

struct CallScope {
    CallScope() { beginCall(); }
    ~CallScope() { endCall(); }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

}  // namespace

extern "C" {

#ifndef QUASIDIR_ADAPTER_WITHOUT_INTERPRETER
mxArray* moduleArgument(int ndim, const int* dims, const double* values, size_t n)
{
    if (ndim < 2) {
        return nullptr;
    }
    dim_vector dv = dim_vector::alloc(ndim);
    for (int k = 0; k < ndim; ++k) {
        dv(k) = dims[k];
    }
    NDArray* fit = nullptr;
    for (int k = 0; k < heldArgumentCount && fit == nullptr; ++k) {
        if (!heldArguments[k]->is_shared() && heldArguments[k]->dims() == dv) {
            fit = heldArguments[k];
        }
    }
    if (fit == nullptr) {
        if (heldArgumentCount == kHeldArguments) {
            return nullptr;
        }
        fit = new NDArray(dv);
        heldArguments[heldArgumentCount++] = fit;
    }
    // Not shared, so fortran_vec does not copy.
    if (n > 0) {
        std::memcpy(fit->fortran_vec(), values, n * sizeof(double));
    }
    return new mxArray(false, octave_value(*fit));
}
#else
mxArray* moduleArgument(int /*ndim*/, const int* /*dims*/, const double* /*values*/, size_t /*n*/)
{
    return nullptr;
}
#endif

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // mexErrMsgIdAndTxt does not return: Octave unwinds through the
    // gateway, and the scope gives its blocks back to the pool.
    const CallScope scope;
    moduleGateway(nlhs, plhs, nrhs, prhs);
}

// Zero-filled, as mxCalloc promises: a new block by calloc, a reused one
// by the mxFree that gave it back (or here, if an error kept it from
// mxFree).
void* mxCalloc(std::size_t n, std::size_t size)
{
    if (size != 0 && n > (SIZE_MAX - kHeader) / size) {
        mexErrMsgIdAndTxt("quasidir:outOfMemory", "%zu blocks of %zu bytes cannot be allocated.", n,
                          size);
    }
    const std::size_t bytes = n * size;
    Block* fit = nullptr;
    for (Block* b = blocks; b != nullptr; b = b->next) {
        const bool fits =
            !b->inUse && b->capacity >= bytes && b->capacity - bytes <= bytes + kSlack;
        if (fits && (fit == nullptr || b->capacity < fit->capacity)) {
            fit = b;
        }
    }
    if (fit != nullptr) {
        // Only after an error: mxFree leaves a block zero-filled.
        std::memset(dataOf(fit), 0, fit->dirty < bytes ? fit->dirty : bytes);
    } else {
        fit = static_cast<Block*>(std::calloc(1, kHeader + bytes));
        if (fit == nullptr) {
            mexErrMsgIdAndTxt("quasidir:outOfMemory", "%zu bytes of scratch cannot be allocated.",
                              bytes);
        }
        fit->capacity = bytes;
        fit->next = blocks;
        blocks = fit;
    }
    fit->dirty = fit->dirty > bytes ? fit->dirty : bytes;
    fit->inUse = true;
    fit->usedThisCall = true;
    return dataOf(fit);
}

// Back to the pool, not to the system: endCall decides what is kept. The
// block is zero-filled here, so the next call's mxCalloc has nothing to do.
void mxFree(void* ptr)
{
    for (Block* b = blocks; b != nullptr; b = b->next) {
        if (dataOf(b) == ptr) {
            std::memset(ptr, 0, b->dirty);
            b->dirty = 0;
            b->inUse = false;
            return;
        }
    }
}

// Octave's dimensions are 64-bit. One that does not fit in an int is
// refused, never truncated: a truncated size would make the gateway read
// the wrong elements. The copy lives until the MEX call returns.
const int* mxGetDimensions_700(const mxArray* pa)
{
    const mwSize ndim = mxGetNumberOfDimensions(pa);
    const mwSize* dims = mxGetDimensions(pa);
    for (mwSize k = 0; k < ndim; ++k) {
        if (dims[k] > INT_MAX) {
            mexErrMsgIdAndTxt("quasidir:tooLarge",
                              "Dimension %d of an input is %lld, more than 2147483647.",
                              static_cast<int>(k + 1), static_cast<long long>(dims[k]));
        }
    }
    int* out = nullptr;
    if (ndim <= static_cast<mwSize>(kMaxDims) && copiesTaken < kCopies) {
        out = dimsCopy[copiesTaken++];
    } else {
        out = static_cast<int*>(mxMalloc(static_cast<size_t>(ndim) * sizeof(int)));
    }
    for (mwSize k = 0; k < ndim; ++k) {
        out[k] = static_cast<int>(dims[k]);
    }
    return out;
}

// The same rule for a request: a dimension count that this copy cannot
// hold is refused, never cut down.
mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID classid, mxComplexity flag)
{
    if (ndim < 0 || ndim > kMaxDims) {
        mexErrMsgIdAndTxt("quasidir:tooManyDimensions",
                          "An array of %d dimensions was requested; at most %d are supported.",
                          ndim, kMaxDims);
    }
    mwSize wide[kMaxDims];
    for (int k = 0; k < ndim; ++k) {
        wide[k] = static_cast<mwSize>(dims[k]);
    }
    return mxCreateNumericArray(static_cast<mwSize>(ndim), wide, classid, flag);
}

#ifndef QUASIDIR_ADAPTER_WITHOUT_INTERPRETER
// Octave's own mexCallMATLABWithTrap returns the same struct for every
// error ("Unexpected error", Octave:MEX), which would lose fun's identifier
// and message; this one returns them, and lasterror holds the error as
// after a try/catch. An interrupt (Ctrl-C) is no error of fun's: it is not
// trapped, and leaves through the gateway, which keeps the run. The
// outputs are the caller's to destroy with mxDestroyArray.
mxArray* mexCallMATLABWithTrap(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                               const char* name)
{
    for (int k = 0; k < nlhs; ++k) {
        plhs[k] = nullptr;
    }
    octave_value_list args(nrhs);
    for (int k = 0; k < nrhs; ++k) {
        args(k) = prhs[k]->as_octave_value();
    }
    octave_value_list out;
    octave::interpreter& interp = *octave::interpreter::the_interpreter();
    try {
        // feval of a handle calls the handle itself, without the lookup
        // of feval by name on every call.
        if (nrhs > 0 && std::strcmp(name, "feval") == 0 && args(0).is_function_handle()) {
            out = interp.feval(args(0), args.slice(1, nrhs - 1), nlhs);
        } else {
            out = interp.feval(name, args, nlhs);
        }
    } catch (const octave::execution_exception& e) {
        interp.get_error_system().save_exception(e);
        interp.recover_from_exception();
        return errorOf(e.message(), e.identifier(), e.stack_info());
    }
    for (int k = 0; k < nlhs; ++k) {
        if (k >= out.length() || out(k).is_undefined()) {
            for (int j = 0; j < k; ++j) {
                mxDestroyArray(plhs[j]);
                plhs[j] = nullptr;
            }
            return errorOf(std::string("element number ") + std::to_string(k + 1) +
                               " undefined in return list",
                           "Octave:undefined-function", {});
        }
        plhs[k] = new mxArray(false, out(k));
    }
    return nullptr;
}
#endif

}  // extern "C"
