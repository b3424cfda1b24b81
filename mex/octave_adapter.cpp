// The 32-bit-dimension host functions of mex_host.h, on GNU Octave's MEX
// API. Octave provides the other declared functions itself, with the same
// names and ABI. This is the only file that sees Octave's header.
#include <mex.h>

#include <climits>

extern "C" {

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
    int* out = static_cast<int*>(mxMalloc(static_cast<size_t>(ndim) * sizeof(int)));
    for (mwSize k = 0; k < ndim; ++k) {
        out[k] = static_cast<int>(dims[k]);
    }
    return out;
}

// The same rule for a request: a dimension count that this copy cannot
// hold is refused, never cut down.
mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID classid, mxComplexity flag)
{
    constexpr int kMaxDims = 32;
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

}  // extern "C"
