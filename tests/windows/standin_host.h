// The stand-in libmx.dll and libmex.dll are thin: each function forwards to
// the stand-in host compiled into the test program, which connects itself
// through this table once the module (and with it the two DLLs) is loaded.
#ifndef QUASIDIR_STANDIN_HOST_H
#define QUASIDIR_STANDIN_HOST_H

#include <cstdarg>

#include "mex_host.h"

extern "C" {

struct StandinHost {
    double* (*getPr)(const mxArray*);
    const int* (*getDimensions)(const mxArray*);
    mxArray* (*createNumericArray)(int, const int*, mxClassID, mxComplexity);
    void* (*calloc)(size_t, size_t);
    void (*free)(void*);
    size_t (*getNumberOfElements)(const mxArray*);
    bool (*isDouble)(const mxArray*);
    bool (*isComplex)(const mxArray*);
    bool (*isSparse)(const mxArray*);
    void (*raise)(const char* id, const char* fmt, va_list args);  // does not return
};

// Exported by both stand-in DLLs.
typedef void (*StandinConnect)(const StandinHost*);
}

#endif
