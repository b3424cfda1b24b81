/* mex_host.h compiles as C99. */
#include "mex_host.h"

int quasidir_host_header_is_c;
