// Stand-in libmx or libmex: built once per library, with
// QUASIDIR_STANDIN_libmx or QUASIDIR_STANDIN_libmex defined, it defines the
// listed functions of that library and forwards each to the test program.
#include "standin_library.h"

#include <cstdarg>

#if defined(QUASIDIR_STANDIN_libmx)
#define QUASIDIR_IN_libmx(...) __VA_ARGS__
#define QUASIDIR_IN_libmex(...)
#elif defined(QUASIDIR_STANDIN_libmex)
#define QUASIDIR_IN_libmx(...)
#define QUASIDIR_IN_libmex(...) __VA_ARGS__
#else
#error "define QUASIDIR_STANDIN_libmx or QUASIDIR_STANDIN_libmex"
#endif

#if defined(_WIN32)
#define QUASIDIR_STANDIN_EXPORT __declspec(dllexport)
#else
#define QUASIDIR_STANDIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {
const quasidir::standin::HostTable* host = nullptr;
}

extern "C" {

QUASIDIR_STANDIN_EXPORT void standinConnect(const quasidir::standin::HostTable* table)
{
    host = table;
}

#define QUASIDIR_FORWARD(lib, ret, name, params, args) \
    QUASIDIR_IN_##lib(QUASIDIR_STANDIN_EXPORT ret name params { return host->name args; })
// The variadic one hands its va_list on; it does not return.
#define QUASIDIR_VFORWARD(lib, ret, name, params, vparams, last, vargs) \
    QUASIDIR_IN_##lib(QUASIDIR_STANDIN_EXPORT ret name params {         \
        va_list args;                                                   \
        va_start(args, last);                                           \
        host->name vargs;                                               \
        va_end(args);                                                   \
    })
QUASIDIR_HOST_FUNCTIONS(QUASIDIR_FORWARD, QUASIDIR_VFORWARD)

}  // extern "C"
