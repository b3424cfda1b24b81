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
// f's noise level.
bool atNoise(const Point& p, const Point& p0, double level)
{
    return std::fabs(p.f - p0.f) <= level && std::fabs(p.t * p0.dg) <= level;
}

// The k-th divided difference of f over t[0..k], divided by the root of
// the sum of its weights' squares: for independent errors of deviation
// sigma in f, an error of deviation sigma (for equal spacing, Moré and
// Wild's gamma_k = (k!)^2 / (2k)! scaling). The steps are first scaled to
// the widest, so that the weights neither overflow nor underflow.
double normalisedDifference(const double* t, const double* f, int k)
{
    const double base = t[0];
    const double width = t[k] - base;
    double sum = 0;
    double squares = 0;
    for (int i = 0; i <= k; ++i) {
        double w = 1;
        for (int j = 0; j <= k; ++j) {
            if (j != i) {
                const double gap = ((t[i] - base) - (t[j] - base)) / width;
                w = w * gap;
            }
        }
        const double wi = 1 / w;
        const double term = wi * f[i];
        sum += term;
        const double sq = wi * wi;
        squares += sq;
    }
    return sum / std::sqrt(squares);
}

// Most steps that noiseOf looks at, the shortest: Moré and Wild use 8.
constexpr int kNoiseSteps = 8;
// The lowest order of difference looked at: a first difference is mostly
// f's slope.
constexpr int kLowestOrder = 2;

// The noise over the m steps ts (in order), with f and f' there, or 0.
double noiseOver(const double* ts, const double* fs, const double* ds, int m)
{
    // f's changes over the steps within its noise, and the changes that
    // the slopes predict between them too: the steps are short enough that
    // f's smooth part cannot pass for noise. And, as Moré and Wild's own
    // check that the steps are short enough, f's range at most a tenth of
    // its size (here of max(1, |f|)).
    double fmin = fs[0];
    double fmax = fs[0];
    double predicted = 0;
    for (int i = 1; i < m; ++i) {
        fmin = fs[i] < fmin ? fs[i] : fmin;
        fmax = fs[i] > fmax ? fs[i] : fmax;
        const double mean = (ds[i] + ds[i - 1]) / 2;
        const double change = std::fabs((ts[i] - ts[i - 1]) * mean);
        predicted = change > predicted ? change : predicted;
    }
    const double big = std::fabs(fmax) > std::fabs(fmin) ? std::fabs(fmax) : std::fabs(fmin);
    const double size = 1 > big ? 1 : big;
    if (!(fmax - fmin <= 0.1 * size)) {
        return 0;
    }
    // sigma_k for k = 2, 3, ...: the root mean square of the windows'
    // normalised differences; the first three consecutive orders that agree,
    // with a change of sign among the lowest's, give the noise.
    double sigma[kNoiseSteps] = {};
    bool signChange[kNoiseSteps] = {};
    for (int k = kLowestOrder; k < m; ++k) {
        double squares = 0;
        int windows = 0;
        double previous = 0;
        for (int i = 0; i + k < m; ++i) {
            const double v = normalisedDifference(ts + i, fs + i, k);
            const double sq = v * v;
            squares += sq;
            signChange[k] = signChange[k] || (windows > 0 && v * previous < 0);
            previous = v;
            ++windows;
        }
        sigma[k] = std::sqrt(squares / windows);
        if (!std::isfinite(sigma[k])) {
            return 0;
        }
    }
    for (int k = kLowestOrder; k + 2 < m; ++k) {
        double lo = sigma[k];
        double hi = sigma[k];
        for (int j = k + 1; j <= k + 2; ++j) {
            lo = sigma[j] < lo ? sigma[j] : lo;
            hi = sigma[j] > hi ? sigma[j] : hi;
        }
        if (lo > 0 && hi <= 4 * lo && signChange[k] && fmax - fmin <= 8 * sigma[k] &&
            2 * predicted <= sigma[k]) {
            return sigma[k];
        }
    }
    return 0;
}

}  // namespace

double noiseOf(const double* t, const double* f, const double* dg, int count)
{
    if (count < 5) {
        return 0;
    }
    // The shortest steps, in order, with distinct t.
    double ts[kNoiseSteps];
    double fs[kNoiseSteps];
    double ds[kNoiseSteps];
    int m = 0;
    double last = -HUGE_VAL;
    for (; m < kNoiseSteps; ++m) {
        int pick = -1;
        for (int i = 0; i < count; ++i) {
            if (t[i] > last && (pick < 0 || t[i] < t[pick])) {
                pick = i;
            }
        }
        if (pick < 0) {
            break;
        }
        last = t[pick];
        ts[m] = t[pick];
        fs[m] = f[pick];
        ds[m] = dg[pick];
    }
    // The shortest 8 steps, or fewer where the longer ones are beyond
    // the noise regime.
    for (; m >= 5; --m) {
        const double sigma = noiseOver(ts, fs, ds, m);
        if (sigma > 0) {
            return sigma;
        }
    }
    return 0;
}

Trial trialKind(double f0, double slope, double t, double f, double dg, double level)
{
    const double rise = f - f0;
    const double promise = t * -slope;
    if (dg >= 0 || rise < 0) {
        return Trial::kOther;
    }
    if (rise == 0 || rise > 4 * promise) {
        return Trial::kUnexplained;
    }
    // Beyond the noise by a margin: a rise of twice the noise is only noise.
    return rise > 4 * level ? Trial::kContradicts : Trial::kOther;
}

double quadraticGain(double f0, double slope, double t, double f, double dg, double level)
{
    if (!(slope < 0 && dg > 0 && t > 0)) {
        return HUGE_VAL;
    }
    const double mean = (slope + dg) / 2;
    const double trapezoid = t * mean;
    const double miss = std::fabs((f - f0) - trapezoid);
    if (miss > 0.1 * std::fabs(trapezoid) + level) {
        return HUGE_VAL;
    }
    const double tstar = t * (-slope / (dg - slope));
    return tstar * -slope / 2;
}

double quadraticStep(double a, double fa, double da, double b, double fb)
{
    double t = (a + b) / 2;
    if (!std::isfinite(fb)) {
        return t;
    }
    // q(s) = fa + da (s - a) + C (s - a)^2 with C (b - a)^2 = bend.
    const double ba = b - a;
    const double lin = da * ba;
    const double bend = (fb - fa) - lin;
    if (bend > 0) {
        const double reach = lin * ba;
        const double c = a - reach / (2 * bend);
        const double lo = a < b ? a : b;
        const double hi = a < b ? b : a;
        const double margin = 0.1 * (hi - lo);
        if (std::isfinite(c) && c >= lo + margin && c <= hi - margin) {
            t = c;
        }
    }
    return t;
}

bool Line::valueAt(double, Point&)
{
    return false;
}

bool Line::slopeAt(Point&, const Point* const[4])
{
    return false;
}

double cubicStep(double a, double fa, double da, double b, double fb, double db)
{
    double t = (a + b) / 2;
    if (!std::isfinite(fb)) {
        return t;
    }
    // For f = 2t^2 - t on [0, 1], the inputs 0, 0, -1 and 1, 1, 3 give d1 = -1, disc = 4, d2 = 2
    // and c = 1 - 6/8 = 0.25, inside [0.1, 0.9], so it is kept.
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
    double noise = 0;
    return search(line, p0, budget, p, used, noise);
}

Status search(Line& line, const Point& p0, double budget, Point& p, double& used, double& noise)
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
    // f's noise level: the rounding of f(0) at least, and what this
    // search's own trials measure of f's noise once they show it.
    const double rounding = 4 * kEps * std::fabs(p0.f);
    double level = noise > rounding ? noise : rounding;
    // What a step must change f by to be measured at all: the level, and at
    // least 4 eps, as the stopping tests take f's size as at least 1.
    const double unit = 4 * kEps;
    double measurable = level > unit ? level : unit;
    constexpr int kSamples = static_cast<int>(kMostTrials) + 1;
    double sampleT[kSamples] = {0};
    double sampleF[kSamples] = {p0.f};
    double sampleD[kSamples] = {slope};
    int samples = 1;
    const auto measure = [&](const Point& q) {
        if (samples < kSamples) {
            sampleT[samples] = q.t;
            sampleF[samples] = q.f;
            sampleD[samples] = q.dg;
            ++samples;
        }
        const double measured = noiseOf(sampleT, sampleF, sampleD, samples);
        if (measured > 0) {
            noise = measured;
            level = measured > rounding ? measured : rounding;
            measurable = level > unit ? level : unit;
        }
    };
    // The approximate Wolfe conditions, for f within its noise of f(0);
    // f must still be lower than f(0), if only by its noise: a step that
    // does not lower f at all is no progress to take.
    const auto approximateWolfe = [&p0, slope](const Point& q) {
        const double upper = (2 * kC1 - 1) * slope;
        const double lower = kC2 * slope;
        return q.f < p0.f && q.dg >= lower && q.dg <= upper;
    };
    double t = 1;
    // Besides the newest trial, only the best point can be returned, so
    // only its g must be kept: the minimiser keeps three gradients, not six.
    const Point* const live[4] = {&best, &best, &best, &best};
    // Where g costs more than f: f first, and g only for a step that f
    // alone does not reject (one that f says is not lower than f(0), than
    // the bracket's lower end `below`, or enough lower), or whose f is
    // within the level, where the approximate Wolfe test reads the slope.
    // A step without g can never be returned: it does not decrease f
    // enough, or it is above a point that does.
    const bool valueFirst = line.valueFirst();
    bool outOfBudget = false;
    const auto rejected = [&](const Point& q, double below) {
        return !decreasesEnough(q) || q.f >= p0.f || q.f >= below;
    };
    // q's g where the step needs it; false where the budget has no room.
    const auto slopeIfNeeded = [&](Point& q, double below) {
        const bool flat = std::fabs(q.f - p0.f) <= level && q.f < p0.f;
        if (q.ok && (!rejected(q, below) || flat) && !line.slopeAt(q, live)) {
            outOfBudget = true;
            return false;
        }
        return true;
    };
    const auto trial = [&](double at, Point& q, double below) {
        if (!line.valueAt(at, q)) {
            outOfBudget = true;
            return false;
        }
        return slopeIfNeeded(q, below);
    };
    // Extrapolation by f alone, where g costs more than f: a step that f
    // accepts but whose slope, as the quadratic through the last slope
    // known (at base) and f there predicts it, is still below c2 f'(0), is
    // doubled for f alone, as long as f keeps falling enough, and only the
    // last of these gets its g. This only picks the steps tried (Nocedal
    // and Wright's algorithm 3.5 leaves that free): the step taken still
    // meets the Wolfe conditions. before is the step halved, if f alone
    // passed there; ahead the doubled step that f rejected.
    const bool trusted = valueFirst && line.slopeTrusted(slope);
    const auto steep = [&](const Point& q, const Point& base, double below) {
        const bool flat = std::fabs(q.f - p0.f) <= level;
        const double rise = q.f - base.f;
        const double predicted = 2 * rise / (q.t - base.t) - base.dg;
        return q.ok && !rejected(q, below) && !flat && predicted < kC2 * slope && trusted;
    };
    Point before;
    Point ahead;
    const auto extend = [&](double at, Point& q, const Point& base) {
        before = Point();
        ahead = Point();
        const double below = base.t > 0 ? base.f : HUGE_VAL;
        if (!line.valueAt(at, q)) {
            outOfBudget = true;
            return false;
        }
        bool moved = false;
        while (used + 1 < most && steep(q, base, below) && line.moves(2 * q.t)) {
            moved = true;
            seenFinite = true;  // q, which steep() found finite
            Point a;
            if (!line.valueAt(2 * q.t, a)) {
                break;
            }
            used += 1;
            if (!a.ok) {
                ahead = Point{a.t, HUGE_VAL, 0, false, nullptr};
                break;
            }
            if (!decreasesEnough(a) || a.f >= q.f) {
                measure(a);
                ahead = a;
                break;
            }
            measure(q);
            before = q;
            q = a;
        }
        // x + t*d for q's own step again, where a doubled one took its place.
        if (moved && !line.moves(q.t)) {
            return false;
        }
        return slopeIfNeeded(q, below);
    };
    while (used < most) {
        if (!line.moves(t)) {
            status = Status::kStill;
            break;
        }
        Point q;
        if (!valueFirst) {
            q = line.at(t, live);
        } else if (!extend(t, q, prev)) {
            break;
        }
        t = q.t;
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
        measure(q);
        if (atNoise(q, p0, level)) {
            status = Status::kNoise;
            break;
        }
        if (std::fabs(q.f - p0.f) <= level && approximateWolfe(q)) {
            p = q;
            return Status::kOk;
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
            if (before.t > 0) {
                // f alone passed over the halved step: its slope too, for
                // the cubic over the bracket that the search would have had.
                if (!line.moves(before.t)) {
                    status = Status::kStill;
                    break;
                }
                Point known = before;
                if (!line.slopeAt(known, live)) {
                    outOfBudget = true;
                    break;
                }
                // Where its g is not finite, f alone there still bounds it.
                hi = known.ok ? known : before;
            }
            bracket = true;
            break;
        }
        if (ahead.t > 0) {
            // f alone rejected the doubled step already.
            lo = q;
            hi = ahead;
            bracket = true;
            break;
        }
        prev = q;
        t = 2 * t;
    }
    // The minimiser lies between lo, the lower point of the bracket, and hi.
    int contradictions = 0;
    int unexplained = 0;
    double lastRise = 0;
    const auto tally = [&](const Point& q) {
        // A step without its slope (f alone) tells nothing of the gradient,
        // unless f did not move at all: f's own error, whatever the slope.
        Trial kind = trialKind(p0.f, slope, q.t, q.f, q.dg, level);
        if (std::isnan(q.dg)) {
            kind = q.f == p0.f ? Trial::kUnexplained : Trial::kOther;
        }
        const double rise = q.f - p0.f;
        if (kind == Trial::kUnexplained && rise > 0 && rise <= 0.7 * lastRise) {
            // A rise that shrinks with the step is f's slope, not its
            // error: one that the gradient does not know.
            kind = Trial::kContradicts;
        }
        contradictions = kind == Trial::kContradicts ? contradictions + 1 : 0;
        unexplained = kind == Trial::kUnexplained ? unexplained + 1 : 0;
        lastRise = kind == Trial::kOther ? 0 : rise;
    };
    if (bracket && hi.ok) {
        tally(hi);
    }
    while (bracket && used < most) {
        const double lt = std::fabs(lo.t);
        if (std::fabs(hi.t - lo.t) <= kEps * (1 > lt ? 1 : lt)) {
            break;
        }
        if (lo.t == 0 && hi.ok && hi.f >= p0.f &&
            quadraticGain(p0.f, slope, hi.t, hi.f, hi.dg, level) <= measurable) {
            // f rose to hi as the quadratic through the slopes says, and
            // that quadratic gains no more than the noise: no shorter step
            // can show a gain.
            status = Status::kNoise;
            break;
        }
        if (contradictions >= 3) {
            // f rose beyond its noise three times running where the slope
            // said it falls, by about what it said: a gradient that does not
            // fit f, which shorter steps will not mend.
            break;
        }
        if (unexplained >= 3) {
            // Three times running f did not move, or moved far more than
            // the slope explains, with the slope unturned: f's changes at
            // these steps are its own error.
            status = Status::kNoise;
            break;
        }
        t = std::isnan(hi.dg) ? quadraticStep(lo.t, lo.f, lo.dg, hi.t, hi.f)
                              : cubicStep(lo.t, lo.f, lo.dg, hi.t, hi.f, hi.dg);
        if (std::fabs(t * slope) <= measurable) {
            // Shorter steps change f by less than f can show.
            status = Status::kNoise;
            break;
        }
        if (!line.moves(t)) {
            status = Status::kStill;
            break;
        }
        Point q;
        if (!valueFirst) {
            q = line.at(t, live);
        } else if (!trial(t, q, lo.f)) {
            break;
        }
        used += 1;
        if (!q.ok) {
            hi = Point{t, HUGE_VAL, 0, false, nullptr};
            continue;
        }
        seenFinite = true;
        if (q.f < best.f) {
            best = q;
        }
        measure(q);
        if (atNoise(q, p0, level)) {
            status = Status::kNoise;
            break;
        }
        if (std::fabs(q.f - p0.f) <= level && approximateWolfe(q)) {
            p = q;
            return Status::kOk;
        }
        tally(q);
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
    if (outOfBudget) {
        return Status::kBudget;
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
