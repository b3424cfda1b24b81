// On Windows the gateway tests do not link the gateway: mexFunction here
// loads quasidir.mexw64 by path, the way MATLAB does, and calls the
// module's own export. The module's imports resolve to the stand-in
// libmx.dll and libmex.dll, which are connected to the stand-in host.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "standin_library.h"

namespace {

using Gateway = void (*)(int, mxArray*[], int, const mxArray*[]);

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "loaded_module: %s (error %lu)\n", what, GetLastError());
    std::exit(2);
}

Gateway load()
{
    const char* path = std::getenv("QUASIDIR_MODULE");
    HMODULE module = LoadLibraryA(path != nullptr ? path : ".\\quasidir.mexw64");
    if (module == nullptr) {
        fail("cannot load the module");
    }
    for (const char* dll : {"libmx.dll", "libmex.dll"}) {
        HMODULE standin = GetModuleHandleA(dll);
        if (standin == nullptr) {
            fail("the module did not load a stand-in DLL");
        }
        auto connect = reinterpret_cast<StandinConnect>(
            reinterpret_cast<void*>(GetProcAddress(standin, "standinConnect")));
        if (connect == nullptr) {
            fail("a stand-in DLL has no standinConnect");
        }
        connect(&standin::kHostTable);
    }
    auto gateway =
        reinterpret_cast<Gateway>(reinterpret_cast<void*>(GetProcAddress(module, "mexFunction")));
    if (gateway == nullptr) {
        fail("the module does not export mexFunction");
    }
    return gateway;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const Gateway gateway = load();
    gateway(nlhs, plhs, nrhs, prhs);
}
