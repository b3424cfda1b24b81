/* The host functions that the quasidir gateway calls, declared with the
 * 32-bit-dimension ABI of the MATLAB matrix library (libmx) and MEX library
 * (libmex). No host header is included: these declarations are the whole
 * contract, and a host (MATLAB, Octave through our adapter, or a test
 * stand-in) only has to provide these symbols. Valid C and C++. */
#ifndef QUASIDIR_MEX_HOST_H
#define QUASIDIR_MEX_HOST_H

#include <stddef.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;

/* Only the values the gateway uses; the host's enums are int-sized. */
typedef enum { mxDOUBLE_CLASS = 6 } mxClassID;
typedef enum { mxREAL = 0 } mxComplexity;

/* The one list of host functions. Everything else that names them (these
 * declarations, the Windows import libraries' .def files, the stand-in
 * hosts and the module checks) is generated from it or checked against it.
 *
 *   F(library, return type, name, (parameters), (arguments))
 *   V(library, return type, name, (parameters, ...), (parameters, va_list args),
 *     last named parameter, (arguments with args))
 *
 * V is the one variadic function. Keep one entry per line: the build reads
 * the library and name of each entry from this block. */
#define QUASIDIR_HOST_FUNCTIONS(F, V)                                          \
    F(libmx, double*, mxGetPr, (const mxArray* pa), (pa))                      \
    F(libmx, const int*, mxGetDimensions_700, (const mxArray* pa), (pa))       \
    F(libmx, mxArray*, mxCreateNumericArray_700,                               \
      (int ndim, const int* dims, mxClassID classid, mxComplexity flag),       \
      (ndim, dims, classid, flag))                                             \
    F(libmx, void*, mxCalloc, (size_t n, size_t size), (n, size))              \
    F(libmx, void, mxFree, (void* ptr), (ptr))                                 \
    F(libmx, size_t, mxGetNumberOfElements, (const mxArray* pa), (pa))         \
    F(libmx, bool, mxIsDouble, (const mxArray* pa), (pa))                      \
    F(libmx, bool, mxIsComplex, (const mxArray* pa), (pa))                     \
    F(libmx, bool, mxIsSparse, (const mxArray* pa), (pa))                      \
    F(libmx, bool, mxIsClass, (const mxArray* pa, const char* c), (pa, c))     \
    F(libmx, mxArray*, mxCreateString, (const char* text), (text))             \
    F(libmx, void, mxDestroyArray, (mxArray * pa), (pa))                       \
    /* Calls a function of the host; gives null, or the error it raised. */    \
    F(libmex, mxArray*, mexCallMATLABWithTrap,                                 \
      (int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* f),   \
      (nlhs, plhs, nrhs, prhs, f))                                             \
    /* Raises the error in the host and does not return. */                    \
    V(libmex, void, mexErrMsgIdAndTxt, (const char* id, const char* fmt, ...), \
      (const char* id, const char* fmt, va_list args), fmt, (id, fmt, args))

#define QUASIDIR_DECLARE_HOST_FUNCTION(lib, ret, name, params, ...) ret name params;
QUASIDIR_HOST_FUNCTIONS(QUASIDIR_DECLARE_HOST_FUNCTION, QUASIDIR_DECLARE_HOST_FUNCTION)
#undef QUASIDIR_DECLARE_HOST_FUNCTION

#if defined(_WIN32)
#define QUASIDIR_MEX_EXPORT __declspec(dllexport)
#define QUASIDIR_MEX_INTERNAL
#else
#define QUASIDIR_MEX_EXPORT __attribute__((visibility("default")))
#define QUASIDIR_MEX_INTERNAL __attribute__((visibility("hidden")))
#endif

/* The gateway: each module's gateway source defines moduleGateway
 * (quasidir_mex.cpp, fixed_dot_mex.cpp,
 * lbfgs_driver_mex.cpp); the entry calls it: MATLAB's
 * mexFunction in matlab_entry.cpp, Octave's in octave_adapter.cpp, which
 * brackets every call. Not exported. */
QUASIDIR_MEX_INTERNAL void moduleGateway(int nlhs, mxArray* plhs[], int nrhs,
                                         const mxArray* prhs[]);

/* An argument for a callback: n doubles of values in the shape dims[0..ndim-1]
 * (ndim >= 2), made by the entry without a fresh allocation where the host
 * allows it. Octave's entry hands back an array of an earlier callback of
 * the same call whose data nobody else holds, by its reference count, so
 * that a fun that keeps its x keeps it unchanged. Null where the host has
 * no such array (MATLAB's entry, always): the module makes one itself.
 * Destroyed with mxDestroyArray. Not exported. */
QUASIDIR_MEX_INTERNAL mxArray* moduleArgument(int ndim, const int* dims, const double* values,
                                              size_t n);

/* The entry: the module's only export. */
QUASIDIR_MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#ifdef __cplusplus
}
#endif

#endif
