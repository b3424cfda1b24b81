// Stand-in libmx.dll: forwards every declared function to the test program.
#include "standin_host.h"

namespace {
// Null until standinConnect runs. Each forwarder dereferences it without a check, so the test
// program must connect this DLL after loading it and before the gateway makes its first mx call.
const StandinHost* host = nullptr;
}

extern "C" {

void standinConnect(const StandinHost* h)
{
    host = h;
}

double* mxGetPr(const mxArray* pa)
{
    return host->getPr(pa);
}
const int* mxGetDimensions_700(const mxArray* pa)
{
    return host->getDimensions(pa);
}
mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID classid, mxComplexity flag)
{
    return host->createNumericArray(ndim, dims, classid, flag);
}
// This and mxFree both go to the host, so a block is released by the side that allocated it, not
// by this DLL's own runtime.
void* mxCalloc(size_t n, size_t size)
{
    return host->calloc(n, size);
}
void mxFree(void* ptr)
{
    host->free(ptr);
}
size_t mxGetNumberOfElements(const mxArray* pa)
{
    return host->getNumberOfElements(pa);
}
bool mxIsDouble(const mxArray* pa)
{
    return host->isDouble(pa);
}
bool mxIsComplex(const mxArray* pa)
{
    return host->isComplex(pa);
}
bool mxIsSparse(const mxArray* pa)
{
    return host->isSparse(pa);
}
}
