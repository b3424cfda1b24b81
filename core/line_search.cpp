#include "line_search.h"

#include <cfloat>
#include <cmath>

#include "fp_rules.h"

// Vectors of 128 bits at most, as in two_loop.cpp, which says why.
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma GCC target("prefer-vector-width=128")
#endif

namespace quasidir::line {
namespace {

constexpr double kEps = DBL_EPSILON;
// The strong Wolfe constants (Nocedal and Wright, section 3.1).
constexpr double kC1 = 1e-4;
constexpr double kC2 = 0.9;
// Most trials of one search.
constexpr double kMostTrials = 30;

// The change in f, and the change that the slope predicts, both within
// the rounding of f(0).
bool atNoise(const Point& p, const Point& p0)
{
    const double noise = 4 * kEps * std::fabs(p0.f);
    return std::fabs(p.f - p0.f) <= noise && std::fabs(p.t * p0.dg) <= noise;
}

}  // namespace

double cubicStep(double a, double fa, double da, double b, double fb, double db)
{
    double t = (a + b) / 2;
    if (!std::isfinite(fb)) {
        return t;
    }
    const double d1 = da + db - 3 * (fa - fb) / (a - b);
    const double d1sq = d1 * d1;
    const double dadb = da * db;
    const double disc = d1sq - dadb;
    if (disc >= 0) {
        const double ba = b - a;
        const double sign = ba > 0 ? 1.0 : (ba < 0 ? -1.0 : 0.0);
        const double d2 = sign * std::sqrt(disc);
        const double num = ba * (db + d2 - d1);
        const double twod2 = 2 * d2;
        const double c = b - num / (db - da + twod2);
        const double lo = a < b ? a : b;
        const double hi = a < b ? b : a;
        const double margin = 0.1 * (hi - lo);
        if (std::isfinite(c) && c >= lo + margin && c <= hi - margin) {
            t = c;
        }
    }
    return t;
}

Status search(Line& line, const Point& p0, double budget, Point& p, double& used)
{
    const double most = budget < kMostTrials ? budget : kMostTrials;
    used = 0;
    Status status = Status::kFailed;
    bool seenFinite = false;
    Point best = p0;
    Point prev = p0;
    Point lo;
    Point hi;
    bool bracket = false;
    const double slope = p0.dg;
    const double curvature = -kC2 * slope;
    // The sufficient decrease condition, f(t) <= f(0) + c1 t f'(0).
    const auto decreasesEnough = [&p0, slope](const Point& q) {
        const double c1t = kC1 * q.t;
        return q.f <= p0.f + c1t * slope;
    };
    double t = 1;
    // Besides the newest trial, only the best point can be returned, so
    // only its g must be kept: the minimiser keeps three gradients, not six.
    const Point* const live[4] = {&best, &best, &best, &best};
    while (used < most) {
        if (!line.moves(t)) {
            status = Status::kStill;
            break;
        }
        const Point q = line.at(t, live);
        used += 1;
        if (!q.ok) {
            // Too far: come back towards the last good point.
            t = prev.t + (t - prev.t) / 4;
            continue;
        }
        seenFinite = true;
        if (q.f < best.f) {
            best = q;
        }
        if (atNoise(q, p0)) {
            status = Status::kNoise;
            break;
        }
        if (!decreasesEnough(q) || q.f >= p0.f || (prev.t > 0 && q.f >= prev.f)) {
            lo = prev;
            hi = q;
            bracket = true;
            break;
        }
        if (std::fabs(q.dg) <= curvature) {
            p = q;
            return Status::kOk;
        }
        if (q.dg >= 0) {
            lo = q;
            hi = prev;
            bracket = true;
            break;
        }
        prev = q;
        t = 2 * t;
    }
    // The minimiser lies between lo, the lower point of the bracket, and hi.
    while (bracket && used < most) {
        const double lt = std::fabs(lo.t);
        if (std::fabs(hi.t - lo.t) <= kEps * (1 > lt ? 1 : lt)) {
            break;
        }
        t = cubicStep(lo.t, lo.f, lo.dg, hi.t, hi.f, hi.dg);
        if (!line.moves(t)) {
            status = Status::kStill;
            break;
        }
        const Point q = line.at(t, live);
        used += 1;
        if (!q.ok) {
            hi = Point{t, HUGE_VAL, 0, false, nullptr};
            continue;
        }
        seenFinite = true;
        if (q.f < best.f) {
            best = q;
        }
        if (atNoise(q, p0)) {
            status = Status::kNoise;
            break;
        }
        if (!decreasesEnough(q) || q.f >= p0.f || q.f >= lo.f) {
            hi = q;
        } else {
            if (std::fabs(q.dg) <= curvature) {
                p = q;
                return Status::kOk;
            }
            if (q.dg * (hi.t - lo.t) >= 0) {
                hi = lo;
            }
            lo = q;
        }
    }
    // No Wolfe point: the lowest point found, if it decreases f enough.
    if (best.t > 0 && decreasesEnough(best)) {
        p = best;
        return Status::kOk;
    }
    p = p0;
    if (!seenFinite && used > 0) {
        return Status::kNonFinite;
    }
    if (status == Status::kNoise || status == Status::kStill) {
        return status;
    }
    if (used >= budget) {
        return Status::kBudget;
    }
    return status;
}

}  // namespace quasidir::line
