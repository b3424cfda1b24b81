/* The host functions that the quasidir gateway calls, declared with the
 * 32-bit-dimension ABI of the MATLAB matrix library (libmx) and MEX library
 * (libmex). No host header is included: these declarations are the whole
 * contract, and a host (MATLAB, Octave through our adapter, or a test
 * stand-in) only has to provide these symbols. */
#ifndef QUASIDIR_MEX_HOST_H
#define QUASIDIR_MEX_HOST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;

/* Only the values the gateway uses; the host's enums are int-sized. */
typedef enum { mxDOUBLE_CLASS = 6 } mxClassID;
typedef enum { mxREAL = 0 } mxComplexity;

/* libmx */
double* mxGetPr(const mxArray* pa);
const int* mxGetDimensions_700(const mxArray* pa);
mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID classid, mxComplexity flag);
void* mxCalloc(size_t n, size_t size);
void mxFree(void* ptr);
size_t mxGetNumberOfElements(const mxArray* pa);
bool mxIsDouble(const mxArray* pa);
bool mxIsComplex(const mxArray* pa);
bool mxIsSparse(const mxArray* pa);

/* libmex: raises the error in the host and does not return. */
void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...);

#if defined(_WIN32)
#define QUASIDIR_MEX_EXPORT __declspec(dllexport)
#else
#define QUASIDIR_MEX_EXPORT __attribute__((visibility("default")))
#endif

/* The gateway: the module's only export. */
QUASIDIR_MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#ifdef __cplusplus
}
#endif

#endif
