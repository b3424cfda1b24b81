// MATLAB's entry, the module's export. An Octave module compiles
// octave_adapter.cpp in place of this file.
#include "mex_host.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    moduleGateway(nlhs, plhs, nrhs, prhs);
}

// MATLAB shares an argument's data with whatever the callee keeps and
// gives a module no count of its holders, so no array is reused.
mxArray* moduleArgument(int /*ndim*/, const int* /*dims*/, const double* /*values*/, size_t /*n*/)
{
    return nullptr;
}
