// MATLAB's entry, the module's export. An Octave module compiles
// octave_adapter.cpp in place of this file.
#include "mex_host.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    moduleGateway(nlhs, plhs, nrhs, prhs);
}
