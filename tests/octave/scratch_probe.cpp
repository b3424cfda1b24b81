// scratch_probe(count, pairs, fail): a test-only gateway on the Octave
// adapter. It takes its scratch as quasidir's gateway does (three blocks of
// pairs doubles, two of count), refuses with scratch_probe:notZero a block
// that is not zero-filled, writes every block, and then either raises
// scratch_probe:afterScratch with the blocks still taken (fail true) or
// frees them in the gateway's order and returns 1.
#include <cstddef>

#include "mex_host.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

void moduleGateway(int /*nlhs*/, mxArray* plhs[], int /*nrhs*/, const mxArray* prhs[])
{
#if defined(__linux__)
    // The tests count page faults of 4 KiB pages: with transparent huge
    // pages a block made afresh faults a few 2 MiB pages, and a bound that
    // tells the pool's choice of block would hold either way. Off for the
    // process, whatever the machine's setting.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
    const std::size_t count = static_cast<std::size_t>(mxGetPr(prhs[0])[0]);
    const std::size_t pairs = static_cast<std::size_t>(mxGetPr(prhs[1])[0]);
    const bool fail = mxGetPr(prhs[2])[0] != 0.0;
    const std::size_t sizes[5] = {pairs, pairs, pairs, count, count};
    double* blocks[5];
    for (int k = 0; k < 5; ++k) {
        blocks[k] = static_cast<double*>(mxCalloc(sizes[k], sizeof(double)));
    }
    for (int k = 0; k < 5; ++k) {
        for (std::size_t j = 0; j < sizes[k]; ++j) {
            if (blocks[k][j] != 0.0) {
                mexErrMsgIdAndTxt("scratch_probe:notZero", "Block %d, element %zu is not 0.", k, j);
            }
            blocks[k][j] = 1.0;
        }
    }
    if (fail) {
        mexErrMsgIdAndTxt("scratch_probe:afterScratch", "An error with the scratch taken.");
    }
    for (int k = 0; k < 5; ++k) {
        mxFree(blocks[k]);
    }
    const int dims[2] = {1, 1};
    plhs[0] = mxCreateNumericArray_700(2, dims, mxDOUBLE_CLASS, mxREAL);
    mxGetPr(plhs[0])[0] = 1.0;
}
