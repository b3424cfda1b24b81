// minor_faults(): the process's minor page faults so far (getrusage), so
// that octave_bench.m can count them per call.
#include <mex.h>
#include <sys/resource.h>

void mexFunction(int /*nlhs*/, mxArray* plhs[], int /*nrhs*/, const mxArray* /*prhs*/[])
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    plhs[0] = mxCreateDoubleScalar(static_cast<double>(usage.ru_minflt));
}
