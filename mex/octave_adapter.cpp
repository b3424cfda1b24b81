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

mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID classid, mxComplexity flag)
{
    mwSize wide[32];
    const int count = ndim < 32 ? ndim : 32;
    for (int k = 0; k < count; ++k) {
        wide[k] = dims[k];
    }
    return mxCreateNumericArray(static_cast<mwSize>(count), wide, classid, flag);
}

}  // extern "C"
