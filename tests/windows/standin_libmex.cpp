// Stand-in libmex.dll: hands the error to the test program, which formats
// and raises it.
#include "standin_host.h"

namespace {
const StandinHost* host = nullptr;
}

extern "C" {

void standinConnect(const StandinHost* h)
{
    host = h;
}

void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    host->raise(id, fmt, args);  // throws; va_end is not reached
}
}
