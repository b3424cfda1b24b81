// r = quasidir(v, S, Y, gamma): the two-loop product H*v on MATLAB arrays.
#include <quasidir/two_loop.h>

#include <climits>
#include <cstddef>

#include "mex_host.h"

namespace {

const char* const kInputName[4] = {"v", "S", "Y", "gamma"};

// A wrong call must end in a MATLAB error, never in a read past an input,
// so every argument is checked before any data pointer is taken or any
// memory is obtained. mexErrMsgIdAndTxt does not return. Gives S's
// dimension vector, from which the call takes n and m.
const int* checkInputs(int nlhs, int nrhs, const mxArray* prhs[])
{
    if (nrhs < 4) {
        mexErrMsgIdAndTxt("quasidir:notEnoughInputs",
                          "4 inputs are required (v, S, Y, gamma); the call has %d.", nrhs);
    }
    for (int k = 0; k < 4; ++k) {
        if (!mxIsDouble(prhs[k]) || mxIsComplex(prhs[k]) || mxIsSparse(prhs[k])) {
            mexErrMsgIdAndTxt("quasidir:notRealDouble",
                              "Input %d (%s) must be a real, full double array.", k + 1,
                              kInputName[k]);
        }
    }
    const int* dims = mxGetDimensions_700(prhs[1]);
    const long long n = dims[0];
    const long long m = dims[1];
    // Formed in 64 bits, so the test itself cannot overflow.
    if (n * (m + 1) > INT_MAX) {
        mexErrMsgIdAndTxt("quasidir:tooLarge",
                          "Input 2 (S) is %lld-by-%lld: n*(m+1) = %lld exceeds 2147483647.", n, m,
                          n * (m + 1));
    }
    const long long need[3] = {n, n * m, n * m};
    const char* const what[3] = {"n", "n*m", "n*m"};
    for (int k = 0; k < 3; ++k) {
        const long long has = static_cast<long long>(mxGetNumberOfElements(prhs[k]));
        if (has < need[k]) {
            mexErrMsgIdAndTxt("quasidir:tooFewElements",
                              "Input %d (%s) must have at least %s = %lld elements; it has %lld.",
                              k + 1, kInputName[k], what[k], need[k], has);
        }
    }
    if (n > 0 && mxGetNumberOfElements(prhs[3]) == 0) {
        mexErrMsgIdAndTxt("quasidir:tooFewElements",
                          "Input 4 (gamma) must have at least 1 element when n > 0; it is empty.");
    }
    // Last, so that a bad argument is named whatever the call asks for.
    if (nlhs > 1) {
        mexErrMsgIdAndTxt("quasidir:tooManyOutputs",
                          "quasidir gives 1 output (r); the call asks for %d.", nlhs);
    }
    return dims;
}

}  // namespace

void moduleGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // quasidir() with no inputs and no outputs takes no scratch and does
    // nothing else; on the Octave adapter such a call gives the pool back.
    if (nrhs == 0 && nlhs == 0) {
        return;
    }
    const int* dims = checkInputs(nlhs, nrhs, prhs);

    // 1. The data of v, S, Y and gamma, used in place.
    const double* v = mxGetPr(prhs[0]);
    const double* S = mxGetPr(prhs[1]);
    const double* Y = mxGetPr(prhs[2]);
    const double* G = mxGetPr(prhs[3]);

    // 2. n rows and m pairs, from S's dimension vector, taken once by the
    // checks: each call of mxGetDimensions_700 may be a copy in the host.
    const int n = dims[0];
    const int m = dims[1];

    // 3. Zero-filled scratch. n*(m+1) fits in an int (checked above), but
    // m+1 alone may not when n is 0, so the count is formed in 64 bits.
    const int count = static_cast<int>(static_cast<long long>(n) * (static_cast<long long>(m) + 1));
    const std::size_t pairs = static_cast<std::size_t>(m);
    const std::size_t cols = static_cast<std::size_t>(count);
    double* rho = static_cast<double*>(mxCalloc(pairs, sizeof(double)));
    double* alpha = static_cast<double*>(mxCalloc(pairs, sizeof(double)));
    double* beta = static_cast<double*>(mxCalloc(pairs, sizeof(double)));
    double* Q = static_cast<double*>(mxCalloc(cols, sizeof(double)));
    double* R = static_cast<double*>(mxCalloc(cols, sizeof(double)));

    // 4. The n-by-1 result goes to slot 0 before anything is computed.
    const int outDims[2] = {n, 1};
    plhs[0] = mxCreateNumericArray_700(2, outDims, mxDOUBLE_CLASS, mxREAL);
    double* out = mxGetPr(plhs[0]);

    // 5. With no rows gamma is never used and may be empty, so it is read
    // only when there are rows.
    const double gamma = n > 0 ? G[0] : 0.0;
    quasidir::twoLoopProduct(n, m, v, S, Y, gamma, rho, alpha, beta, Q, R, out);

    // 6.
    mxFree(rho);
    mxFree(alpha);
    mxFree(beta);
    mxFree(Q);
    mxFree(R);
}
