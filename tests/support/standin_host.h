// The stand-in MEX host: the functions of mex_host.h over plain memory. It records every call, so
// tests can pin the gateway's sequence, tracks every scratch block, and turns mexErrMsgIdAndTxt
// into a C++ exception that returns control to the test.
#ifndef QUASIDIR_STANDIN_HOST_H
#define QUASIDIR_STANDIN_HOST_H

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mex_host.h"

struct mxArray_tag {
    std::string label;                 // how the call log names this array
    std::string className = "double";  // what mxIsClass compares
    std::string text;                  // a string's characters
    std::size_t serial = 0;            // the host's count when it was made
    bool isDouble = true;
    bool isComplex = false;
    bool isSparse = false;
    std::vector<int> dims;
    std::size_t numel = 0;
    // Exactly numel doubles (null when numel is 0), so that any read past
    // the end is caught by AddressSanitizer or valgrind.
    double* data = nullptr;
    ~mxArray_tag();
};

namespace quasidir::standin {

// Thrown by mexErrMsgIdAndTxt.
struct HostError {
    std::string id;
    std::string message;
};

// mexErrMsgIdAndTxt with a va_list: formats the message and throws
// HostError. The loaded-module tests hand it to the stand-in libraries.
[[noreturn]] void vmexErrMsgIdAndTxt(const char* id, const char* fmt, std::va_list args);

// The stand-in's definitions of every listed host function, by name.
struct HostTable {
#define QUASIDIR_HOST_FIELD(lib, ret, name, params, args) ret(*name) params;
#define QUASIDIR_HOST_VFIELD(lib, ret, name, params, vparams, last, vargs) ret(*name) vparams;
    QUASIDIR_HOST_FUNCTIONS(QUASIDIR_HOST_FIELD, QUASIDIR_HOST_VFIELD)
#undef QUASIDIR_HOST_FIELD
#undef QUASIDIR_HOST_VFIELD
};
extern const HostTable kHostTable;

// What a call of the gateway did.
struct Outcome {
    bool failed = false;
    HostError error;
    mxArray* result = nullptr;      // slot 0, owned by the Host
    std::vector<mxArray*> results;  // every slot asked for
};

// The host's functions that mexCallMATLABWithTrap reaches: called with its
// arguments; gives null, or an error array (Host::error).
using Callback = std::function<mxArray*(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                                        const std::string& name)>;

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // A real double array with the given dimensions holding a copy of
    // values; numel is the product of dims unless given.
    mxArray* array(const std::string& label, std::vector<int> dims,
                   const std::vector<double>& values);
    // A real double array of numel zeros.
    mxArray* zeros(const std::string& label, std::vector<int> dims, std::size_t numel);
    // An array of another class (a function handle, say) with no data.
    mxArray* object(const std::string& label, const std::string& className);
    // An error as mexCallMATLABWithTrap returns it: text is its identifier.
    mxArray* error(const std::string& identifier);

    // Whether the array of this serial number is still held: not given
    // to mxDestroyArray (addresses are reused, serial numbers are not).
    bool live(std::size_t serial) const;

    // Calls mexFunction. After an error, like MATLAB, it gives back every
    // block the call still held, and counts them in leakedOnError.
    Outcome call(int nlhs, const std::vector<mxArray*>& inputs);

    std::vector<std::string> log;  // one line per host call, reset by call()
    std::size_t liveBlocks() const { return blocks.size(); }  // not given back
    std::size_t leakedOnError = 0;
    std::size_t callocBudget = std::size_t{1} << 26;  // bytes mxCalloc may hand out
    Callback callback;                                // what mexCallMATLABWithTrap calls
    std::size_t destroyed = 0;                        // arrays given to mxDestroyArray
    std::size_t made = 0;                             // arrays made, the last serial number

    // The stand-in's own bookkeeping, used by the host functions.
    struct Block {
        std::size_t bytes;
        int ordinal;  // 1 for the call's first mxCalloc, 2 for the next...
    };
    std::vector<std::unique_ptr<mxArray>> arrays;
    std::map<void*, Block> blocks;
    std::size_t liveBytes = 0;
    int callocs = 0;

    static Host* current;

private:
    void releaseBlocks();
};

}  // namespace quasidir::standin

#endif
