// empty_call(v, S, Y, gamma): what any MEX call with quasidir's inputs and
// result costs in Octave. Returns zeros(rows(S), 1) and does nothing else;
// the first term of the floor in octave_bench.m.
#include <mex.h>

void mexFunction(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    const mwSize n = nrhs > 1 ? mxGetM(prhs[1]) : 0;
    plhs[0] = mxCreateDoubleMatrix(n, 1, mxREAL);
}
