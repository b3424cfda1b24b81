// A fixture module for the self-test: the product's bits, but as a 1-by-n
// row instead of an n-by-1 column. Only a check of the result's shape can
// tell it from the real module.
#include <quasidir/two_loop.h>

#include <cstddef>
#include <vector>

#include "mex_host.h"

void moduleGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs == 0 && nlhs == 0) {
        return;  // the call that gives scratch back, which lbfgs_minimize makes
    }
    const int* dims = mxGetDimensions_700(prhs[1]);
    const int n = dims[0];
    const int m = dims[1];
    const std::size_t columns = static_cast<std::size_t>(n) * (m + 1);
    std::vector<double> rho(m), alpha(m), beta(m), Q(columns), R(columns);
    const int row[2] = {1, n};
    plhs[0] = mxCreateNumericArray_700(2, row, mxDOUBLE_CLASS, mxREAL);
    const double gamma = n > 0 ? mxGetPr(prhs[3])[0] : 0.0;
    quasidir::twoLoopProduct(n, m, mxGetPr(prhs[0]), mxGetPr(prhs[1]), mxGetPr(prhs[2]), gamma,
                             rho.data(), alpha.data(), beta.data(), Q.data(), R.data(),
                             mxGetPr(plhs[0]));
}
