// twoLoopProduct as the literal recursion. The benchmark's literal
// module is the unchanged gateway linked against this in place of the core.
#include <quasidir/two_loop.h>

#include "literal_two_loop.h"

namespace quasidir {

void twoLoopProduct(int n, int m, const double* v, const double* S, const double* Y, double gamma,
                    double* rho, double* alpha, double* beta, double* Q, double* R, double* out)
{
    support::literalTwoLoop(n, m, v, S, Y, gamma, rho, alpha, beta, Q, R, out);
}

}  // namespace quasidir
