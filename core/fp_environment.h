// The floating-point environment of one call of the core. The caller's
// process may run with flush-to-zero or denormals-are-zero (anything linked
// with -ffast-math sets both at start-up), another rounding mode, or traps
// enabled; each would change the bits or stop the call. enter() saves the
// caller's control state and sets round to nearest, no flushing and every
// exception masked; leave() puts the caller's state back exactly, status
// flags included: a call neither raises nor clears a flag that the caller
// can see. (Which flags an operation raises is the one thing compilers may
// change, by folding it, so they are not part of the result.)
#ifndef QUASIDIR_FP_ENVIRONMENT_H
#define QUASIDIR_FP_ENVIRONMENT_H

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QUASIDIR_FP_MXCSR 1
#include <xmmintrin.h>
#elif defined(__aarch64__) || defined(_M_ARM64)
#define QUASIDIR_FP_FPCR 1
#include <cstdint>
#else
#include <cfenv>
#endif

namespace quasidir::fp {

// Keeps the compiler from moving memory accesses across a mode switch.
inline void barrier()
{
#if defined(__GNUC__) || defined(__clang__)
    __asm__ __volatile__("" ::: "memory");
#endif
}

#if defined(QUASIDIR_FP_MXCSR)

// MXCSR: flags in bits 0-5, DAZ in 6, masks in 7-12, rounding in 13-14,
// FTZ in 15. Doubles are computed in SSE registers (FLT_EVAL_METHOD == 0 is
// enforced), so the x87 control word plays no part.
constexpr unsigned kFlags = 0x003Fu;
constexpr unsigned kOurs = 0x1F80u;  // every exception masked, round to nearest

struct Saved {
    unsigned csr;
};

inline Saved enter()
{
    const Saved saved{_mm_getcsr()};
    // The common case costs one read: the caller already runs in our mode.
    if ((saved.csr & ~kFlags) != kOurs) {
        _mm_setcsr((saved.csr & kFlags) | kOurs);
    }
    barrier();
    return saved;
}

inline void leave(Saved saved)
{
    barrier();
    if (_mm_getcsr() != saved.csr) {
        _mm_setcsr(saved.csr);
    }
}

#elif defined(QUASIDIR_FP_FPCR)

// FPCR: AH (bit 1), FIZ (0) and NEP (2) of FEAT_AFP, the trap enables
// (8-12, 15), FZ16 (19), RMode (22-23), FZ (24) and DN (25) are all cleared:
// IEEE behaviour, round to nearest, no flushing, no traps, NaNs propagated.
// The flags live in FPSR, saved and restored beside it.
constexpr std::uint64_t kChanged = 0x0000000003C89F07ull;

struct Saved {
    std::uint64_t fpcr;
    std::uint64_t fpsr;
};

inline std::uint64_t readFpcr()
{
    std::uint64_t value;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return value;
}

inline void writeFpcr(std::uint64_t value)
{
    __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory");
}

inline std::uint64_t readFpsr()
{
    std::uint64_t value;
    __asm__ __volatile__("mrs %0, fpsr" : "=r"(value));
    return value;
}

inline void writeFpsr(std::uint64_t value)
{
    __asm__ __volatile__("msr fpsr, %0" : : "r"(value) : "memory");
}

inline Saved enter()
{
    const Saved saved{readFpcr(), readFpsr()};
    if ((saved.fpcr & kChanged) != 0) {
        writeFpcr(saved.fpcr & ~kChanged);
    }
    barrier();
    return saved;
}

inline void leave(Saved saved)
{
    barrier();
    if ((saved.fpcr & kChanged) != 0) {
        writeFpcr(saved.fpcr);
    }
    writeFpsr(saved.fpsr);
}

#else

// Portable fallback: <cfenv> sets round to nearest and non-stop mode, and
// puts the whole environment back. It cannot reach non-standard controls
// such as flush-to-zero, which a target with them needs a branch of its own
// for.
struct Saved {
    std::fenv_t env;
};

inline Saved enter()
{
    Saved saved;
    std::feholdexcept(&saved.env);
    std::fesetround(FE_TONEAREST);
    barrier();
    return saved;
}

inline void leave(Saved saved)
{
    barrier();
    std::fesetenv(&saved.env);
}

#endif

}  // namespace quasidir::fp

#endif
