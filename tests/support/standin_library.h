// The stand-in libmx and libmex shared libraries (DLLs on Windows) are
// thin: each listed function forwards to the stand-in host compiled into the
// test program, which connects itself through standinConnect once the
// module, and with it the two libraries, is loaded.
#ifndef QUASIDIR_STANDIN_LIBRARY_H
#define QUASIDIR_STANDIN_LIBRARY_H

#include "standin_host.h"

// Exported by both stand-in libraries.
extern "C" {
typedef void (*StandinConnect)(const quasidir::standin::HostTable*);
}

#endif
