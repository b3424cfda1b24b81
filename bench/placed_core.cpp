// The core as the linker might place it: this object's code starts on a
// 64-byte line, and the core follows QUASIDIR_PLACE bytes of padding, so
// every loop sits that much further along the lines. The build compiles
// it once per compiler, flags and placement, each in a namespace of its
// own (-Dquasidir=...), for bench_placement.cpp.
#define QUASIDIR_STRING2(x) #x
#define QUASIDIR_STRING(x) QUASIDIR_STRING2(x)
// Functions and loops are aligned to 16 bytes at most, so a multiple of 16
// moves the whole core without changing its own layout.
#if QUASIDIR_PLACE > 0
asm(".pushsection .text\n.p2align 6\n.skip " QUASIDIR_STRING(QUASIDIR_PLACE) ", 0xcc\n.popsection");
#else
asm(".pushsection .text\n.p2align 6\n.popsection");
#endif

#include "two_loop.cpp"
