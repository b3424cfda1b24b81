// Stand-in libmex.dll: formats the message and hands it to the test
// program, which raises it.
#include <cstdarg>
#include <cstdio>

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
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    host->raise(id, text);
}
}
