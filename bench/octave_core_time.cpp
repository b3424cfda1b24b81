// [core, zeroing] = core_time(v, S, Y, gamma): seconds per call, medians,
// of twoLoopProduct on scratch that stays warm from call to call, and of
// memset over the same scratch bytes (what a zero-filled allocation must
// write at least). Two terms of the floor in octave_bench.m.
#include <mex.h>
#include <quasidir/two_loop.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The median of batches of calls, in seconds per call: at least 9 batches
// and 0.2 s, each batch at least 1 ms, after a warm-up batch.
template <typename F>
double medianCall(F f)
{
    int batch = 1;
    for (;;) {
        const Clock::time_point start = Clock::now();
        for (int k = 0; k < batch; ++k) {
            f();
        }
        if (std::chrono::duration<double>(Clock::now() - start).count() >= 1e-3) {
            break;
        }
        batch *= 2;
    }
    std::vector<double> perCall;
    double total = 0.0;
    while (perCall.size() < 9 || total < 0.2) {
        const Clock::time_point start = Clock::now();
        for (int k = 0; k < batch; ++k) {
            f();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        perCall.push_back(seconds / batch);
    }
    std::nth_element(perCall.begin(), perCall.begin() + perCall.size() / 2, perCall.end());
    return perCall[perCall.size() / 2];
}

// Keeps the compiler from dropping stores that nothing reads.
inline void keep(void* p)
{
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs < 4) {
        mexErrMsgIdAndTxt("core_time:inputs", "core_time(v, S, Y, gamma)");
    }
    const int n = static_cast<int>(mxGetM(prhs[1]));
    const int m = static_cast<int>(mxGetN(prhs[1]));
    const double* v = mxGetPr(prhs[0]);
    const double* S = mxGetPr(prhs[1]);
    const double* Y = mxGetPr(prhs[2]);
    const double gamma = mxGetPr(prhs[3])[0];
    const std::size_t pairs = static_cast<std::size_t>(m);
    const std::size_t cols = static_cast<std::size_t>(n) * (pairs + 1);
    std::vector<double> rho(pairs), alpha(pairs), beta(pairs), Q(cols), R(cols), out(n);

    const double core = medianCall([&] {
        quasidir::twoLoopProduct(n, m, v, S, Y, gamma, rho.data(), alpha.data(), beta.data(),
                                 Q.data(), R.data(), out.data());
        keep(out.data());
    });
    const double zeroing = medianCall([&] {
        std::memset(rho.data(), 0, pairs * sizeof(double));
        std::memset(alpha.data(), 0, pairs * sizeof(double));
        std::memset(beta.data(), 0, pairs * sizeof(double));
        std::memset(Q.data(), 0, cols * sizeof(double));
        std::memset(R.data(), 0, cols * sizeof(double));
        keep(rho.data());
        keep(alpha.data());
        keep(beta.data());
        keep(Q.data());
        keep(R.data());
    });
    plhs[0] = mxCreateDoubleScalar(core);
    if (nlhs > 1) {
        plhs[1] = mxCreateDoubleScalar(zeroing);
    }
}
