// For the shipped Linux MATLAB module of lbfgs_driver only. It carries the
// C++ runtime inside (-static-libstdc++ -static-libgcc), and that runtime's
// exception support, built on a newer glibc than MATLAB's oldest Linux
// hosts have (GLIBC_2.17), names a few functions by newer versions. The
// link wraps those references (-Wl,--wrap=<name>) to the definitions here,
// which call the first versions of the same functions, or stand in for
// them with functions that GLIBC_2.17 has.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// pthread_once and __pthread_key_create moved into libc at GLIBC_2.34,
// which keeps their first versions.
int quasidir_pthread_once_v1(pthread_once_t* once, void (*init)(void));
int quasidir_pthread_key_create_v1(pthread_key_t* key, void (*destroy)(void*));
__asm__(".symver quasidir_pthread_once_v1, pthread_once@GLIBC_2.2.5");
__asm__(".symver quasidir_pthread_key_create_v1, __pthread_key_create@GLIBC_2.2.5");

__attribute__((visibility("hidden"))) int __wrap_pthread_once(pthread_once_t* once,
                                                              void (*init)(void))
{
    return quasidir_pthread_once_v1(once, init);
}

__attribute__((visibility("hidden"))) int __wrap___pthread_key_create(pthread_key_t* key,
                                                                      void (*destroy)(void*))
{
    return quasidir_pthread_key_create_v1(key, destroy);
}

// GLIBC_2.32's hint that the process has one thread; 0 makes the runtime
// take the atomic path always, which is right with any number of threads.
__attribute__((visibility("hidden"))) char __wrap___libc_single_threaded = 0;

// GLIBC_2.35's lookup of the object that holds a code address, which the
// unwinder uses to find the unwind tables, done with dl_iterate_phdr.
struct QuasidirFoundObject {
    unsigned long long flags;
    void* mapStart;
    void* mapEnd;
    void* linkMap;
    void* ehFrame;
    unsigned long long reserved[7];
};

namespace {

struct Search {
    std::uintptr_t pc;
    QuasidirFoundObject* out;
    bool found;
};

int visit(dl_phdr_info* info, std::size_t, void* data)
{
    Search& s = *static_cast<Search*>(data);
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    bool inside = false;
    void* ehFrame = nullptr;
    for (int k = 0; k < info->dlpi_phnum; ++k) {
        const ElfW(Phdr)& p = info->dlpi_phdr[k];
        const std::uintptr_t start = info->dlpi_addr + p.p_vaddr;
        if (p.p_type == PT_LOAD) {
            const std::uintptr_t end = start + p.p_memsz;
            inside = inside || (s.pc >= start && s.pc < end);
            low = start < low ? start : low;
            high = end > high ? end : high;
        } else if (p.p_type == PT_GNU_EH_FRAME) {
            ehFrame = reinterpret_cast<void*>(start);
        }
    }
    if (!inside) {
        return 0;
    }
    s.out->flags = 0;
    s.out->mapStart = reinterpret_cast<void*>(low);
    s.out->mapEnd = reinterpret_cast<void*>(high);
    s.out->linkMap = nullptr;
    s.out->ehFrame = ehFrame;
    s.found = true;
    return 1;
}

}  // namespace

__attribute__((visibility("hidden"))) int __wrap__dl_find_object(void* pc, QuasidirFoundObject* out)
{
    Search s = {reinterpret_cast<std::uintptr_t>(pc), out, false};
    dl_iterate_phdr(visit, &s);
    return s.found ? 0 : -1;
}

// Unoptimised, the vtables of the abstract callback classes refer to
// __cxa_pure_virtual weakly, which takes nothing from the static runtime
// and leaves an import behind; this strong reference takes it in.
void __cxa_pure_virtual();
__attribute__((used, visibility("hidden"))) void* quasidir_pure_virtual()
{
    return reinterpret_cast<void*>(&__cxa_pure_virtual);
}

}  // extern "C"
