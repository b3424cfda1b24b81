// The chain floor of one call, shared by the sweep and the placement
// benchmark: 2m sums of n dependent additions from +0.0; each sum's first
// term waits for the previous coefficient through a multiply (by rho), an
// update (x - y*a) and a product, as Q_i waits for alpha[i].
#ifndef QUASIDIR_BENCH_CHAIN_FLOOR_H
#define QUASIDIR_BENCH_CHAIN_FLOOR_H

// n, m (input): the product's shape. step, rho (input): values the
// compiler cannot see. coefficient (input): the last call's result, so
// that calls do not overlap. Returns this call's last coefficient. n = 0
// gives 2m multiplies of +0.0 alone.
inline double chainFloor(long long n, long long m, double step, double rho, double coefficient)
{
    for (long long i = 0; i < 2 * m; ++i) {
        double sum = 0.0;
        if (n > 0) {
            const double scaled = step * coefficient;
            const double q = step - scaled;
            const double t = q * step;
            sum += t;
        }
        // Eight adds a turn, so that the loop's own branch never slows
        // the chain, wherever the linker puts it.
        long long j = 1;
        for (; j + 8 <= n; j += 8) {
            sum += step;
            sum += step;
            sum += step;
            sum += step;
            sum += step;
            sum += step;
            sum += step;
            sum += step;
        }
        for (; j < n; ++j) {
            sum += step;
        }
        coefficient = sum * rho;
    }
    return coefficient;
}

#endif
