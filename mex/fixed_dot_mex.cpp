// r = fixed_dot(a, b): the sum over j of a(j)*b(j), in row order from +0.0,
// for lbfgs_minimize in MATLAB, whose sum and BLAS fix no order. It ships
// in the toolbox's private folder, where it shadows fixed_dot.m.
#include <quasidir/fixed_dot.h>

#include <cstddef>

#include "mex_host.h"

namespace {

const char* const kInputName[2] = {"a", "b"};

// Every argument is checked before a data pointer is taken: a wrong call
// ends in a MATLAB error, never in a read past an input. Gives the length.
std::size_t checkInputs(int nlhs, int nrhs, const mxArray* prhs[])
{
    if (nrhs != 2) {
        mexErrMsgIdAndTxt("fixed_dot:inputCount", "2 inputs are required (a, b); the call has %d.",
                          nrhs);
    }
    std::size_t length[2];
    for (int k = 0; k < 2; ++k) {
        if (!mxIsDouble(prhs[k]) || mxIsComplex(prhs[k]) || mxIsSparse(prhs[k])) {
            mexErrMsgIdAndTxt("fixed_dot:notRealDouble",
                              "Input %d (%s) must be a real, full double array.", k + 1,
                              kInputName[k]);
        }
        // A column has as many elements as rows: n-by-1 (0-by-anything
        // when empty).
        const long long rows = mxGetDimensions_700(prhs[k])[0];
        length[k] = mxGetNumberOfElements(prhs[k]);
        if (static_cast<long long>(length[k]) != rows) {
            mexErrMsgIdAndTxt("fixed_dot:notColumn",
                              "Input %d (%s) must be a column; it has %lld elements in %lld rows.",
                              k + 1, kInputName[k], static_cast<long long>(length[k]), rows);
        }
    }
    if (length[0] != length[1]) {
        mexErrMsgIdAndTxt("fixed_dot:lengthMismatch",
                          "Inputs 1 (a) and 2 (b) must have the same length; they have %lld and "
                          "%lld elements.",
                          static_cast<long long>(length[0]), static_cast<long long>(length[1]));
    }
    // Last, so that a bad argument is named whatever the call asks for.
    if (nlhs > 1) {
        mexErrMsgIdAndTxt("fixed_dot:tooManyOutputs",
                          "fixed_dot gives 1 output (r); the call asks for %d.", nlhs);
    }
    return length[0];
}

}  // namespace

void moduleGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    const std::size_t n = checkInputs(nlhs, nrhs, prhs);
    const int one[2] = {1, 1};
    plhs[0] = mxCreateNumericArray_700(2, one, mxDOUBLE_CLASS, mxREAL);
    // No element is read when n is 0, so an empty input's data may be null.
    const double* a = n > 0 ? mxGetPr(prhs[0]) : nullptr;
    const double* b = n > 0 ? mxGetPr(prhs[1]) : nullptr;
    mxGetPr(plhs[0])[0] = quasidir::fixedDot(static_cast<std::ptrdiff_t>(n), a, b);
}
