// For a built module, the gateway tests do not link the gateway: mexFunction
// here loads the module by path, the way MATLAB does, and calls the
// module's own export. The module's imports resolve to the stand-in libmx
// and libmex libraries beside it, which are connected to the stand-in host
// of this program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "standin_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using Gateway = void (*)(int, mxArray*[], int, const mxArray*[]);

#if defined(_WIN32)
using Handle = HMODULE;
const char* const kDefaultModule = ".\\quasidir.mexw64";
const char* const kStandins[] = {"libmx.dll", "libmex.dll"};
Handle openModule(const char* path)
{
    return LoadLibraryA(path);
}
Handle alreadyLoaded(const char* name)
{
    return GetModuleHandleA(name);
}
void* symbol(Handle h, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(h, name));
}
unsigned long lastError()
{
    return GetLastError();
}
#else
using Handle = void*;
const char* const kDefaultModule = "./quasidir.mexa64";
const char* const kStandins[] = {"libmx.so", "libmex.so"};
// As MATLAB loads modules: every symbol bound now, none made global.
Handle openModule(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
Handle alreadyLoaded(const char* name)
{
    return dlopen(name, RTLD_NOW | RTLD_NOLOAD);
}
void* symbol(Handle h, const char* name)
{
    return dlsym(h, name);
}
unsigned long lastError()
{
    const char* text = dlerror();
    if (text != nullptr) {
        std::fprintf(stderr, "loaded_module: %s\n", text);
    }
    return 0;
}
#endif

[[noreturn]] void fail(const char* what)
{
    const unsigned long code = lastError();
    std::fprintf(stderr, "loaded_module: %s (error %lu)\n", what, code);
    std::exit(2);
}

Gateway load()
{
#if defined(QUASIDIR_STANDIN_DIR)
    // As in MATLAB, libmx and libmex are loaded before the module, which
    // then finds them by name.
    for (const char* library : kStandins) {
        const std::string path = std::string(QUASIDIR_STANDIN_DIR) + "/" + library;
        if (openModule(path.c_str()) == nullptr) {
            fail("cannot load a stand-in library");
        }
    }
#endif
    const char* path = std::getenv("QUASIDIR_MODULE");
    Handle module = openModule(path != nullptr ? path : kDefaultModule);
    if (module == nullptr) {
        fail("cannot load the module");
    }
    for (const char* library : kStandins) {
        Handle standin = alreadyLoaded(library);
        if (standin == nullptr) {
            fail("the module did not load a stand-in library");
        }
        auto connect = reinterpret_cast<StandinConnect>(symbol(standin, "standinConnect"));
        if (connect == nullptr) {
            fail("a stand-in library has no standinConnect");
        }
        connect(&quasidir::standin::kHostTable);
    }
    auto gateway = reinterpret_cast<Gateway>(symbol(module, "mexFunction"));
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
