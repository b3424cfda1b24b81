#include <quasidir/minimize.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "fp_environment.h"
#include "fp_rules.h"
#include "line_search.h"
#include "option_names.h"
#include "two_loop_listed.h"

// Vectors of 128 bits at most, as in two_loop.cpp, which says why.
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma GCC target("prefer-vector-width=128")
#endif

namespace quasidir {
namespace {

using line::Point;
using line::Status;

constexpr double kEps = DBL_EPSILON;

// The run's arrays. The pairs live in a ring of columns, and g in one of
// kPoints buffers, the first of them the caller's g: a new pair is written
// into the columns that are free (x + t*d's and y's) and changes places
// with the slot it takes, and a trial point becomes the current one, by an
// exchange of pointers, so no column moves or is copied.
constexpr int kPoints = 3;  // g, the line search's best point and its trial

// The ring starts with room for this many pairs (or m, if fewer) and
// doubles, up to m, when a pair arrives to find it full: a run's memory is
// at most twice what it stores, and the ring grows (allocates) inside the
// loop at most log2(m / kFirstPairs) + 1 times, never once it holds m.
constexpr std::size_t kFirstPairs = 16;
constexpr int kMostChunks = 64;

struct Workspace {
    // chunks[0] holds two gradients, d, x + t*d and y, then the ring's first
    // columns: one allocation, which the C library's heap can keep for the
    // next run where several would more likely be given back and faulted in
    // again.
    std::unique_ptr<double[]> chunks[kMostChunks];
    int chunkCount = 0;
    std::unique_ptr<double*[]> ring;            // the ring's columns
    std::unique_ptr<const double*[]> pointers;  // the product's lists
    std::unique_ptr<double[]> scalars;          // rho by slot, rho oldest first, alpha
    double* grad[kPoints] = {};
    double* d = nullptr;
    double* xt = nullptr;      // the trial point x + t*d, then the trial's s
    double* y = nullptr;       // the trial's y
    double** ringS = nullptr;  // capacity columns each, by slot
    double** ringY = nullptr;
    const double** listS = nullptr;  // the stored pairs, oldest first, for the product
    const double** listY = nullptr;
    double* rhoRing = nullptr;  // 1 / (y . s) of each slot's pair
    double* rho = nullptr;      // the same, oldest first
    double* alpha = nullptr;
    const std::size_t n;
    const std::size_t m;
    std::size_t capacity = 0;

    // g: the caller's array, whose pages are most likely touched already.
    Workspace(std::size_t n_, std::size_t m_, double* g) : n(n_), m(m_)
    {
        // Not zero-filled: every element read has been written, and pages
        // are touched only as the pairs fill them.
        const std::size_t own = n * (kPoints + 2);
        grow(m < kFirstPairs ? m : kFirstPairs, own);
        double* p = chunks[0].get();
        grad[0] = g;
        for (int i = 1; i < kPoints; ++i) {
            grad[i] = p;
            p += n;
        }
        d = p;
        xt = p + n;
        y = p + 2 * n;
    }

    // Room for `pairs` pairs (capacity < pairs <= m), in a chunk whose first
    // `before` doubles are for other use. Everything is taken before
    // anything changes, so std::bad_alloc leaves the ring as it was.
    void grow(std::size_t pairs, std::size_t before = 0)
    {
        const std::size_t added = pairs - capacity;
        std::unique_ptr<double[]> columns(new double[before + 2 * n * added]);
        std::unique_ptr<double*[]> table(new double*[2 * pairs]);
        std::unique_ptr<const double*[]> lists(new const double*[2 * pairs]);
        std::unique_ptr<double[]> values(new double[3 * pairs]);
        double** newS = table.get();
        double** newY = newS + pairs;
        for (std::size_t i = 0; i < capacity; ++i) {
            newS[i] = ringS[i];
            newY[i] = ringY[i];
            values[i] = rhoRing[i];
        }
        for (std::size_t i = capacity; i < pairs; ++i) {
            newS[i] = columns.get() + before + 2 * n * (i - capacity);
            newY[i] = newS[i] + n;
        }
        chunks[chunkCount++] = std::move(columns);
        ring = std::move(table);
        pointers = std::move(lists);
        scalars = std::move(values);
        ringS = newS;
        ringY = newY;
        listS = pointers.get();
        listY = listS + pairs;
        rhoRing = scalars.get();
        rho = rhoRing + pairs;
        alpha = rho + pairs;
        capacity = pairs;
    }
};

// max |a[j]| and max |b[j]| (b may be null), NaN where an element is not
// finite, so that a gradient with a NaN in it is never optimal: v - v is 0
// for a finite v and NaN otherwise, and its sum marks the maximum. A
// maximum is exact in any order, so two lanes each keep the loop off one
// chain of compares (two: the vectors stay within 128 bits, as
// two_loop.cpp says).
void maxAbs(std::ptrdiff_t n, const double* a, const double* b, double& ma, double& mb)
{
    double ra[2] = {0, 0};
    double rb[2] = {0, 0};
    double na[2] = {0, 0};
    double nb[2] = {0, 0};
    std::ptrdiff_t j = 0;
    for (; j + 2 <= n; j += 2) {
        for (int k = 0; k < 2; ++k) {
            const double v = std::fabs(a[j + k]);
            ra[k] = v > ra[k] ? v : ra[k];
            na[k] += v - v;
            if (b != nullptr) {
                const double w = std::fabs(b[j + k]);
                rb[k] = w > rb[k] ? w : rb[k];
                nb[k] += w - w;
            }
        }
    }
    for (; j < n; ++j) {
        const double v = std::fabs(a[j]);
        ra[0] = v > ra[0] ? v : ra[0];
        na[0] += v - v;
        if (b != nullptr) {
            const double w = std::fabs(b[j]);
            rb[0] = w > rb[0] ? w : rb[0];
            nb[0] += w - w;
        }
    }
    const double marka = na[0] + na[1];
    const double markb = nb[0] + nb[1];
    ma = (ra[0] > ra[1] ? ra[0] : ra[1]) + marka;
    mb = (rb[0] > rb[1] ? rb[0] : rb[1]) + markb;
}

double maxAbs(std::ptrdiff_t n, const double* a)
{
    double ma = 0;
    double unused = 0;
    maxAbs(n, a, nullptr, ma, unused);
    return ma;
}

// max |x[j]| and max |g[j]|, as maxAbs gives them, and whether every g[j]
// is finite: the first point's checks in one pass.
bool sizedIfFinite(std::ptrdiff_t n, const double* x, const double* g, double& bigx, double& bigg)
{
    double ra = 0;
    double rb = 0;
    bool finite = true;
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        const double v = std::fabs(x[j]);
        const double w = std::fabs(g[j]);
        ra = v > ra ? v : ra;
        rb = w > rb ? w : rb;
        finite = finite && std::isfinite(g[j]);
    }
    bigx = ra;
    bigg = rb;
    return finite;
}

// The loops below each make one pass where the m-code made several: every
// inner product still has an accumulator of its own, summed in row order
// from +0.0 with each product rounded first, so the bits are fixedDot's.

// Where d's elements are: in an array, or scale * v[j], formed where they
// are read (the same bits), so that a steepest descent direction needs no
// array written before the line search's first call of f.
struct Stored {
    const double* d;
    double operator[](std::ptrdiff_t j) const { return d[j]; }
};

struct Scaled {
    const double* v;
    double scale;
    double operator[](std::ptrdiff_t j) const { return scale * v[j]; }
};

// d = scale * v (into d unless it is null), and -(g . d): the direction
// and its predicted decrease; with them the line search's first trial xd =
// x + d (t = 1: t * d is d), whether it differs from x, and max |d|.
double direction(std::ptrdiff_t n, const double* g, const double* v, double scale, double* d,
                 const double* x, double* xd, bool& moved, double& dmax)
{
    double gd = 0;
    double big = 0;
    unsigned differs = 0;
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        const double dj = scale * v[j];
        if (d != nullptr) {
            d[j] = dj;
        }
        const double p = g[j] * dj;
        gd += p;
        const double to = x[j] + dj;
        xd[j] = to;
        differs |= static_cast<unsigned>(to != x[j]);
        const double ad = std::fabs(dj);
        big = ad > big ? ad : big;
    }
    moved = differs != 0;
    dmax = big;
    return -gd;
}

// a . b, from +0.0 in row order.
double dot(std::ptrdiff_t n, const double* a, const double* b)
{
    double ab = 0;
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        const double p = a[j] * b[j];
        ab += p;
    }
    return ab;
}

// g . d if every g[j] is finite; ok says whether they are.
template <typename D>
double slopeIfFinite(std::ptrdiff_t n, const double* g, const D d, bool& ok)
{
    double gd = 0;
    bool finite = true;
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        const double p = g[j] * d[j];
        gd += p;
        finite = finite && std::isfinite(g[j]);
    }
    ok = finite;
    return gd;
}

// What a step s = t*d to x + s, with gradient gt there, gives the pair
// (s, y = gt - g) and the stopping tests: the sums of the pair, gt . s,
// max |x + s|, max |gt| (NaN where an element of gt is not finite, as
// maxAbs) and max |s|.
struct Step {
    double ss = 0;
    double sy = 0;
    double yy = 0;
    double gs = 0;
    double bigx = 0;
    double bigg = 0;
    double bigs = 0;
};

// The trial at x + t*d, whose point is in xs and its gradient in gt: the
// slope gt . d, and, before the search has taken the trial, all that the
// step to it would give (Step), with s over the point in xs and y in y.
// Every sum has an accumulator of its own, in row order from +0.0, so each
// has the bits of a pass of its own. Returns the slope; finite says
// whether every gt[j] is.
template <typename D>
double trial(std::ptrdiff_t n, double t, const D d, double dmax, const double* g, const double* gt,
             double* xs, double* y, Step& step, bool& finite)
{
    double gd = 0;
    double ss = 0;
    double sy = 0;
    double yy = 0;
    double gs = 0;
    double bigx = 0;
    double bigg = 0;
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        const double dj = d[j];
        const double gj = gt[j];
        const double p = gj * dj;
        gd += p;
        const double xj = xs[j];  // x[j] + t * d[j], as the trial's point
        const double sj = t * dj;
        const double yj = gj - g[j];
        xs[j] = sj;
        y[j] = yj;
        const double a = sj * sj;
        const double b = sj * yj;
        const double c = yj * yj;
        const double e = gj * sj;
        ss += a;
        sy += b;
        yy += c;
        gs += e;
        const double ax = std::fabs(xj);
        const double ag = std::fabs(gj);
        bigx = ax > bigx ? ax : bigx;
        bigg = ag > bigg ? ag : bigg;
    }
    // An element of gt that is not finite makes its term of gd Inf or NaN,
    // and every partial sum after it: a finite gd says that all of gt is
    // finite, and only where it is not does a pass of its own look.
    double nong = 0;  // 0 while every gt[j] is finite: |v| - |v| is NaN otherwise
    if (!std::isfinite(gd)) {
        for (std::ptrdiff_t j = 0; j < n; ++j) {
            const double ag = std::fabs(gt[j]);
            nong += ag - ag;
        }
    }
    // max |t d[j]| is t max |d[j]| (t > 0): a product rounds the same for
    // either sign, and rounding keeps the order of its operands.
    const double bigs = t * dmax;
    step.ss = ss;
    step.sy = sy;
    step.yy = yy;
    step.gs = gs;
    step.bigx = bigx;
    step.bigg = bigg + nong;
    step.bigs = bigs;
    finite = nong == 0;
    return gd;
}

// The step s = t*d from x to x + s, whose gradient is gt: s and y = gt - g
// into s and y, x + s into x, and the Step, in one pass.
template <typename D>
void takeStep(std::ptrdiff_t n, double t, const D d, const double* g, const double* gt, double* x,
              double* s, double* y, Step& step)
{
    double ss = 0;
    double sy = 0;
    double yy = 0;
    double gs = 0;
    double bigx = 0;
    double bigg = 0;
    double bigs = 0;
    double nong = 0;  // 0 while every gt[j] is finite
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        const double sj = t * d[j];
        const double gj = gt[j];
        const double yj = gj - g[j];
        s[j] = sj;
        y[j] = yj;
        const double xj = x[j] + sj;
        x[j] = xj;
        const double a = sj * sj;
        const double b = sj * yj;
        const double c = yj * yj;
        const double e = gj * sj;
        ss += a;
        sy += b;
        yy += c;
        gs += e;
        const double ax = std::fabs(xj);
        const double ag = std::fabs(gj);
        const double as = std::fabs(sj);
        bigx = ax > bigx ? ax : bigx;
        bigg = ag > bigg ? ag : bigg;
        bigs = as > bigs ? as : bigs;
        nong += ag - ag;
    }
    step.ss = ss;
    step.sy = sy;
    step.yy = yy;
    step.gs = gs;
    step.bigx = bigx;
    step.bigg = bigg + nong;  // NaN if gt is not finite, as maxAbs
    step.bigs = bigs;
}

// One run's state and its arithmetic. The arithmetic runs in the core's
// floating-point mode; every call out (objective, observer) runs in the
// caller's.
class Run : public line::Line {
public:
    Run(Objective& objective, Observer* observer, int n, double* x, double* g,
        const MinimizeOptions& options, double budget, std::size_t m, MinimizeSummary& summary)
        : objective_(objective),
          observer_(observer),
          n_(n),
          x_(x),
          options_(options),
          budget_(budget),
          m_(m),
          w_(static_cast<std::size_t>(n), m, g),
          summary_(summary)
    {
        g_ = w_.grad[0];
        if (options.gradientDifferences != 0) {
            curvatures_.reset(new double[3 * m]);
        }
    }

    // Runs in the core's mode, entered by the caller with saved; leaves in
    // it, or in the caller's mode when an exception leaves (see inside()).
    void run(fp::Saved& saved);
    // After an exception: the account of the last accepted point.
    void account();
    const double* g() const { return g_; }
    bool inside() const { return inside_; }
    bool evaluated() const { return evaluated_; }
    bool finished() const { return finished_; }

private:
    // The line x + t*d, for the line search.
    bool moves(double t) override;
    bool trialPoint(double t);
    template <typename D>
    bool trialPoint(double t, const D d);
    double trialAlong(double t, const double* gt, bool& finite);
    double slopeAlong(const double* gt, bool& finite) const;
    void storeDirection();
    Point at(double t, const Point* const live[4]) override;
    bool valueFirst() const override { return options_.gradientDifferences != 0; }
    bool valueAt(double t, Point& q) override;
    bool slopeTrusted(double slope) const override;
    bool slopeAt(Point& q, const Point* const live[4]) override;
    double* freeBuffer(const Point* const live[4]) const;
    double stepOf(std::ptrdiff_t j, double xj, const double rule[4]) const;
    bool differences(double* x, double f, double* g);
    void freezeRule();
    double curvature() const;
    bool evaluate(fp::Saved& saved, const double* at, double& f, double* g);
    bool observe(fp::Saved& saved, RunState state, const double* d, double t);
    double restart();
    void dropPairs(double big);
    double scaledRestart();
    void updateLevel();
    bool withinDifferenceError();
    double differenceError(std::ptrdiff_t j, double curvature) const;
    bool stationaryAlong(const Point& p0);
    double pairsCredit(std::size_t stored, double xx, double fx) const;
    line::Trial kindOf(const Point& p0, int i) const;
    void slopeOfShortest();
    bool redifference();
    // The first-order optimality that the stopping tests use.
    double optimality() const;
    void finish(Termination termination, double detail);

    Objective& objective_;
    Observer* observer_;
    const std::ptrdiff_t n_;
    double* x_;
    const MinimizeOptions& options_;
    const double budget_;
    const std::size_t m_;
    Workspace w_;
    MinimizeSummary& summary_;

    double* g_ = nullptr;
    double f_ = 0;
    double calls_ = 0;
    double iteration_ = 0;
    double stepsize_ = 0;
    double t_ = 0;
    double gamma_ = 0;
    std::size_t k_ = 0;      // pairs stored
    std::size_t first_ = 0;  // the ring slot of the oldest
    // f's noise as the line searches last measured it (0: not yet), and
    // the level that the last flag-4 test used.
    double noise_ = 0;
    double level_ = 0;
    // Where a differenced g ended the run: the largest error of its elements.
    double differenceError_ = 0;
    // The difference steps' rule, {delta, L, measured, rounding}: f's noise
    // level, its curvature (0: not known), whether delta was measured, and
    // f's rounding, eps max(1, |f|). rule_ makes this iteration's
    // gradients, made_ made g_.
    double rule_[4] = {};
    double made_[4] = {};
    // Where g comes from differences, for each stored pair by slot: y'y /
    // s'y, max |y(j)| and the shortest difference step of its newer g.
    std::unique_ptr<double[]> curvatures_;
    // x + d, the search's first trial, is in w_.xt already, as the
    // direction's last pass left it; and whether it differs from x.
    bool prepared_ = false;
    bool preparedMoved_ = false;
    // d is scale_ * scaledV_[j], not in w_.d (until storeDirection).
    bool scaled_ = false;
    const double* scaledV_ = nullptr;
    double scale_ = 0;
    double dmax_ = 0;  // max |d[j]|
    // The last trial's step (Step), its s in w_.xt and y in w_.y: the
    // gradient buffer and t that it is for.
    Step step_;
    const double* stepG_ = nullptr;
    double stepT_ = 0;
    // The current search's finite trials that moved x: t, f and f'(t).
    static constexpr int kMostSeen = 32;
    double seenT_[kMostSeen] = {};
    double seenF_[kMostSeen] = {};
    double seenD_[kMostSeen] = {};
    int seen_ = 0;
    fp::Saved* saved_ = nullptr;  // the caller's mode, while the run runs
    bool inside_ = true;          // in the core's floating-point mode
    bool finished_ = false;
    bool evaluated_ = false;  // x0's f and g exist: x, f_ and g_ are a point of the run
    bool usable_ = false;     // and they are finite
};

bool Run::evaluate(fp::Saved& saved, const double* at, double& f, double* g)
{
    calls_ += 1;
    fp::leave(saved);
    inside_ = false;
    const bool ok = objective_.evaluate(at, f, g);
    saved = fp::enter();
    inside_ = true;
    return ok;
}

bool Run::observe(fp::Saved& saved, RunState state, const double* d, double t)
{
    if (observer_ == nullptr) {
        return false;
    }
    Progress progress;
    progress.iteration = iteration_;
    progress.funcCount = calls_;
    progress.f = f_;
    progress.x = x_;
    progress.g = g_;
    progress.firstOrderOptimality = optimality();
    progress.stepSize = stepsize_;
    progress.direction = d;
    progress.stepLength = t;
    fp::leave(saved);
    inside_ = false;
    const bool stop = observer_->observe(state, progress);
    saved = fp::enter();
    inside_ = true;
    return stop;
}

void Run::account()
{
    // Before x0's f and g exist there is nothing to report but NaN.
    const double none = std::numeric_limits<double>::quiet_NaN();
    summary_.usable = usable_;
    summary_.f = evaluated_ ? f_ : none;
    summary_.iterations = iteration_;
    summary_.funcCount = calls_;
    summary_.firstOrderOptimality = evaluated_ ? optimality() : none;
    summary_.stepSize = stepsize_;
    summary_.stepLength = t_;
    summary_.memory = static_cast<int>(m_);
    summary_.n = static_cast<int>(n_);
    summary_.options = options_;
    summary_.options.maxFunctionEvaluations = budget_;
    summary_.noise = noise_;
    if (!finished_) {
        summary_.termination = Termination::kInterrupted;
        summary_.exitFlag = exitFlag(Termination::kInterrupted);
        summary_.message = evaluated_ ? "The run was interrupted."
                                      : "The run was interrupted before f and g at x0 existed.";
    }
}

double Run::optimality() const
{
    double bigx = 0;
    double bigg = 0;
    maxAbs(n_, x_, g_, bigx, bigg);
    return bigg * (1 > bigx ? 1 : bigx);
}

// The pairs dropped: the steepest descent direction, a unit step in
// max(abs(x)). Gives pred = -g'd.
double Run::restart()
{
    dropPairs(maxAbs(n_, g_));
    prepared_ = true;
    scaled_ = false;
    return direction(n_, g_, g_, -gamma_, w_.d, x_, w_.xt, preparedMoved_, dmax_);
}

// No pairs, and H = gamma I with gamma = 1 / max |g| (big).
void Run::dropPairs(double big)
{
    k_ = 0;
    gamma_ = 1 / (big > DBL_MIN ? big : DBL_MIN);
}

// Whether x + t*d differs from x anywhere; leaves x + t*d in w_.xt for the
// trial that follows. At t = 1 the direction's pass has done it already.
bool Run::moves(double t)
{
    if (prepared_ && t == 1) {
        prepared_ = false;
        return preparedMoved_;
    }
    prepared_ = false;
    return trialPoint(t);
}

bool Run::trialPoint(double t)
{
    return scaled_ ? trialPoint(t, Scaled{scaledV_, scale_}) : trialPoint(t, Stored{w_.d});
}

template <typename D>
bool Run::trialPoint(double t, const D d)
{
    double* const xt = w_.xt;
    bool moved = false;
    for (std::ptrdiff_t j = 0; j < n_; ++j) {
        const double step = t * d[j];
        const double to = x_[j] + step;
        xt[j] = to;
        moved |= to != x_[j];
    }
    return moved;
}

// The trial's pass (trial()) along d, wherever it is.
double Run::trialAlong(double t, const double* gt, bool& finite)
{
    return scaled_
               ? trial(n_, t, Scaled{scaledV_, scale_}, dmax_, g_, gt, w_.xt, w_.y, step_, finite)
               : trial(n_, t, Stored{w_.d}, dmax_, g_, gt, w_.xt, w_.y, step_, finite);
}

// g'd for a gradient buffer, d wherever it is; finite as slopeIfFinite.
double Run::slopeAlong(const double* gt, bool& finite) const
{
    return scaled_ ? slopeIfFinite(n_, gt, Scaled{scaledV_, scale_}, finite)
                   : slopeIfFinite(n_, gt, Stored{w_.d}, finite);
}

// d into w_.d, for the observer. The array it is formed from still holds
// the g it had (only a trial's call of f writes a gradient buffer).
void Run::storeDirection()
{
    double* const d = w_.d;
    for (std::ptrdiff_t j = 0; j < n_; ++j) {
        d[j] = scale_ * scaledV_[j];
    }
    scaled_ = false;
}

// f and g at x + t*d (in w_.xt), g into a buffer that no live point holds.
// The search keeps at most one earlier point that it may return, so of the
// three buffers one is always free.
double* Run::freeBuffer(const Point* const live[4]) const
{
    for (double* b : w_.grad) {
        bool taken = b == g_;
        for (int i = 0; i < 4 && !taken; ++i) {
            taken = live[i]->g == b;
        }
        if (!taken) {
            return b;
        }
    }
    throw std::logic_error("quasidir::minimize: the line search holds every gradient buffer");
}

Point Run::at(double t, const Point* const live[4])
{
    double* const buffer = freeBuffer(live);
    Point p;
    p.t = t;
    p.g = buffer;
    double f = 0;
    if (!evaluate(*saved_, w_.xt, f, buffer)) {
        throw Termination::kObjectiveFailed;
    }
    p.f = f;
    bool finite = false;
    double dg = 0;
    if (t == 1 && f < f_) {
        // The first trial, which is the one mostly taken, where it may be
        // (every step taken lowers f): its pass forms the step too. Later
        // trials, mostly passed over, form only their slope.
        dg = trialAlong(t, buffer, finite);
        stepG_ = buffer;
        stepT_ = t;
    } else {
        dg = slopeAlong(buffer, finite);
        stepG_ = nullptr;
    }
    p.ok = std::isfinite(f) && finite;
    p.dg = p.ok ? dg : 0;
    if (p.ok && seen_ < kMostSeen) {
        seenT_[seen_] = t;
        seenF_[seen_] = f;
        seenD_[seen_] = dg;
        ++seen_;
    }
    return p;
}

// f alone at x + t*d (in w_.xt), where g comes from differences.
bool Run::valueAt(double t, Point& q)
{
    if (calls_ + 1 > budget_) {
        return false;
    }
    double f = 0;
    if (!evaluate(*saved_, w_.xt, f, nullptr)) {
        throw Termination::kObjectiveFailed;
    }
    q = Point();
    q.t = t;
    q.f = f;
    q.dg = std::numeric_limits<double>::quiet_NaN();
    q.ok = std::isfinite(f);
    // Kept for the tests of a failed search with its slope not known (NaN),
    // until slopeAt gives it.
    if (q.ok && seen_ < kMostSeen) {
        seenT_[seen_] = t;
        seenF_[seen_] = f;
        seenD_[seen_] = q.dg;
        ++seen_;
    }
    return true;
}

// Whether g'd = slope is known to a tenth at least: the errors of the
// differenced g's elements, as withinDifferenceError bounds them, along d.
// Without a pair kept f's curvature is not known, and far from a minimum
// g is far above its error: trusted.
bool Run::slopeTrusted(double slope) const
{
    const int kind = options_.gradientDifferences;
    const double curvature = kind == 0 ? 0 : this->curvature();
    if (!(curvature > 0)) {
        return true;
    }
    double bound = 0;
    for (std::ptrdiff_t j = 0; j < n_; ++j) {
        const double err = differenceError(j, curvature);
        const double dj = scaled_ ? scale_ * scaledV_[j] : w_.d[j];
        const double e = err * std::fabs(dj);
        bound += e;
    }
    return 10 * bound <= std::fabs(slope);
}

// The differenced g at x + t*d for q, from valueAt, and its slope.
bool Run::slopeAt(Point& q, const Point* const live[4])
{
    const double cost = static_cast<double>(n_) * options_.gradientDifferences;
    if (calls_ + cost > budget_) {
        return false;
    }
    double* const buffer = freeBuffer(live);
    if (!differences(w_.xt, q.f, buffer)) {
        throw Termination::kObjectiveFailed;
    }
    bool finite = false;
    const double dg = slopeAlong(buffer, finite);
    q.g = buffer;
    q.ok = finite;
    q.dg = finite ? dg : 0;
    // valueAt kept q, if it had room: last, or before the longer steps
    // that f alone was asked for after it.
    int kept = seen_ - 1;
    while (kept >= 0 && !(seenT_[kept] == q.t && std::isnan(seenD_[kept]))) {
        --kept;
    }
    if (kept >= 0) {
        if (finite) {
            seenD_[kept] = dg;
        } else {
            for (int i = kept + 1; i < seen_; ++i) {
                seenT_[i - 1] = seenT_[i];
                seenF_[i - 1] = seenF_[i];
                seenD_[i - 1] = seenD_[i];
            }
            seen_ -= 1;
        }
    }
    return true;
}

// v^(1/3) for a finite v > 0 by Newton's steps from a power of two above
// it: the C library's cbrt need not round alike everywhere, + - * / do.
double cubeRoot(double v)
{
    int e = 0;
    std::frexp(v, &e);
    double y = std::ldexp(1.0, e >= 0 ? (e + 2) / 3 : -((-e) / 3));
    for (int i = 0; i < 8; ++i) {
        const double yy = y * y;
        const double twice = 2 * y;
        y = (twice + v / yy) / 3;
    }
    return y;
}

// The difference step for x(j) = xj, signed and rounded: see
// MinimizeOptions. The run's own step for noise delta and curvature L
// makes the error bound of withinDifferenceError least.
double Run::stepOf(std::ptrdiff_t j, double xj, const double rule[4]) const
{
    const MinimizeOptions& o = options_;
    const bool forward = o.gradientDifferences == 1;
    const double typical = o.typicalX != nullptr ? std::fabs(o.typicalX[j]) : 1;
    const double ax = std::fabs(xj);
    const double size = ax > typical ? ax : typical;
    double r = o.differenceSteps != nullptr ? o.differenceSteps[j] : 0;
    r = r > 0 ? r : o.differenceStep;
    double h = 0;
    if (r > 0) {
        h = r * size;
    } else {
        // fminunc's: sqrt(eps), and eps^(1/3) as a constant.
        const double fminunc = (forward ? std::sqrt(kEps) : 0x1.965fea53d6e41p-18) * size;
        h = fminunc;
        const double delta = rule[0];
        const double curvature = rule[1];
        if (curvature > 0) {
            const double ratio = delta / curvature;
            const double least = forward ? 2 * std::sqrt(ratio) : cubeRoot(3 * ratio * size);
            if (std::isfinite(least) && least > 0 && (rule[2] != 0 || least < fminunc)) {
                h = least;
            }
        } else if (rule[2] != 0) {
            // Noise measured, curvature not known: fminunc's step takes f's
            // noise for its rounding; its optimum grows as the root (cube
            // root) of the noise.
            const double ratio = delta / rule[3];
            const double scale = forward ? std::sqrt(ratio) : cubeRoot(ratio);
            h = std::isfinite(scale) && scale > 1 ? fminunc * scale : fminunc;
        }
    }
    const double signed_ = xj >= 0 ? h : -h;
    double step = (xj + signed_) - xj;
    if (step == 0 || !std::isfinite(step)) {
        // Too short to move x(j): the spacing of the doubles there.
        const double to = std::nextafter(xj, xj >= 0 ? HUGE_VAL : -HUGE_VAL);
        step = to - xj;
    }
    return step;
}

// g at x (f there) by differences of f with rule_'s steps; x(j) moves for
// its calls and is put back. False where the objective ended the run.
bool Run::differences(double* x, double f, double* g)
{
    const bool forward = options_.gradientDifferences == 1;
    for (std::ptrdiff_t j = 0; j < n_; ++j) {
        const double xj = x[j];
        const double h = stepOf(j, xj, rule_);
        const double up = xj + h;
        x[j] = up;
        double fu = 0;
        const bool ok = evaluate(*saved_, x, fu, nullptr);
        x[j] = xj;
        if (!ok) {
            return false;
        }
        if (forward) {
            g[j] = (fu - f) / h;
            continue;
        }
        const double down = xj - h;
        x[j] = down;
        double fd = 0;
        const bool okDown = evaluate(*saved_, x, fd, nullptr);
        x[j] = xj;
        if (!okDown) {
            return false;
        }
        const double width = up - down;
        g[j] = (fu - fd) / width;
    }
    return true;
}

// f's curvature for the difference steps and their error: the largest
// y'y / s'y of the stored pairs, each at most the largest eigenvalue of
// the Hessian of a quadratic, so that the stiffest x(j) is not missed; 0
// where no pair is kept.
double Run::curvature() const
{
    double most = 0;
    if (!curvatures_) {
        return most;
    }
    // A pair whose y is within 4 times the error that f's noise (as now
    // known) puts into a difference over its shortest step says nothing of
    // f's curvature: y is the differences' error.
    const double fx = 1 > std::fabs(f_) ? 1 : std::fabs(f_);
    const double rounding = kEps * fx;
    const double level = noise_ > rounding ? noise_ : rounding;
    const double c = options_.gradientDifferences == 1 ? 2 : 1;
    for (std::size_t i = 0; i < k_; ++i) {
        const double* pair = curvatures_.get() + 3 * ((first_ + i) % m_);
        const double error = c * level / pair[2];
        if (pair[1] > 4 * error) {
            most = pair[0] > most ? pair[0] : most;
        }
    }
    return most;
}

// This iteration's steps: f's noise as measured, or its rounding, and
// f's curvature where a pair is kept.
void Run::freezeRule()
{
    const double fx = 1 > std::fabs(f_) ? 1 : std::fabs(f_);
    const double rounding = kEps * fx;
    const bool measured = noise_ > rounding;
    rule_[0] = measured ? noise_ : rounding;
    rule_[1] = curvature();
    rule_[2] = measured ? 1 : 0;
    rule_[3] = rounding;
}

// The steepest descent direction scaled by max(1, |x|), the pairs
// dropped: d(j) = -g(j) s(j)^2 / max(|g| s), s = max(1, |x|), so that each
// x(j) moves by at most s(j) at t = 1. Where -g itself cannot progress
// (variables of very different sizes), this step can. Gives pred = -g'd.
double Run::scaledRestart()
{
    dropPairs(maxAbs(n_, g_));
    prepared_ = false;
    scaled_ = false;
    double big = 0;
    for (std::ptrdiff_t j = 0; j < n_; ++j) {
        const double ax = std::fabs(x_[j]);
        const double a = std::fabs(g_[j]) * (1 > ax ? 1 : ax);
        big = a > big ? a : big;
    }
    big = big > DBL_MIN ? big : DBL_MIN;
    double* const d = w_.d;
    double gd = 0;
    double dmax = 0;
    for (std::ptrdiff_t j = 0; j < n_; ++j) {
        const double ax = std::fabs(x_[j]);
        const double sj = 1 > ax ? 1 : ax;
        const double gs = g_[j] * sj;
        const double dj = -gs * (sj / big);
        d[j] = dj;
        const double p = g_[j] * dj;
        gd += p;
        const double ad = std::fabs(dj);
        dmax = ad > dmax ? ad : dmax;
    }
    dmax_ = dmax;
    return -gd;
}

// f's noise level for the tests of a failed search: the measured noise
// (Moré and Wild), and at least the rounding of f, 4 eps max(1, |f|).
void Run::updateLevel()
{
    const double fx = 1 > std::fabs(f_) ? 1 : std::fabs(f_);
    const double rounding = 4 * kEps * fx;
    level_ = noise_ > rounding ? noise_ : rounding;
}

// Whether the last failed search, from p0, shows x stationary along its
// line to f's noise. The gradient fits f there: no trial where f rose
// beyond its noise, by about what the slope promised it would fall (that
// is a gradient that promises more than f delivers). Changes of f that the
// slope cannot explain (none at all, or far more than it promised, with
// the slope unturned) are f's own error, and raise the level to their
// size. And what the line can still gain is within the level: what the
// shortest trial promised, or where the slope had turned by then, the gain
// of the quadratic through the slopes. Only trials that changed x count: a
// step that leaves x where it is says nothing of f.
// Where the last search failed with no trial's slope known (f alone at
// each, g by differences): the slope at its shortest trial, so that the
// tests of a failed search have one, where the budget pays for it.
void Run::slopeOfShortest()
{
    int shortest = -1;
    for (int i = 0; i < seen_; ++i) {
        if (!std::isnan(seenD_[i])) {
            return;
        }
        shortest = shortest < 0 || seenT_[i] < seenT_[shortest] ? i : shortest;
    }
    const double cost = static_cast<double>(n_) * options_.gradientDifferences;
    if (shortest < 0 || calls_ + cost > budget_ || !moves(seenT_[shortest])) {
        return;
    }
    Point none;
    const Point* const live[4] = {&none, &none, &none, &none};
    double* const buffer = freeBuffer(live);
    if (!differences(w_.xt, seenF_[shortest], buffer)) {
        throw Termination::kObjectiveFailed;
    }
    bool finite = false;
    const double dg = slopeAlong(buffer, finite);
    if (finite) {
        seenD_[shortest] = dg;
    }
}

// Where a search has measured f's noise at more than 4 times the level
// that g's steps were chosen for, g is differenced again at x with steps
// for that noise, where the budget pays for it; false otherwise, or where
// the new g is not finite (g is then as it was).
bool Run::redifference()
{
    const double cost = static_cast<double>(n_) * options_.gradientDifferences;
    if (options_.gradientDifferences == 0 || !(noise_ > 4 * made_[0]) || calls_ + cost > budget_) {
        return false;
    }
    freezeRule();
    Point none;
    const Point* const live[4] = {&none, &none, &none, &none};
    double* const buffer = freeBuffer(live);
    std::copy(x_, x_ + n_, w_.xt);
    if (!differences(w_.xt, f_, buffer)) {
        throw Termination::kObjectiveFailed;
    }
    double bigx = 0;
    double bigg = 0;
    if (!sizedIfFinite(n_, x_, buffer, bigx, bigg)) {
        return false;
    }
    // g's old buffer is free now: no pair holds it.
    g_ = buffer;
    std::copy(rule_, rule_ + 4, made_);
    return true;
}

// What trial i of the last search says of f (line::trialKind); a trial
// whose slope is not known (f alone, where g comes from differences) only
// where f did not move at all, which is f's own error whatever the slope.
line::Trial Run::kindOf(const Point& p0, int i) const
{
    if (std::isnan(seenD_[i])) {
        return seenF_[i] == p0.f ? line::Trial::kUnexplained : line::Trial::kOther;
    }
    return line::trialKind(p0.f, p0.dg, seenT_[i], seenF_[i], seenD_[i], level_);
}

bool Run::stationaryAlong(const Point& p0)
{
    if (seen_ == 0) {
        return false;
    }
    int turned = -1;
    double shortest = HUGE_VAL;
    double apparent = 0;
    int unexplained = 0;
    // The two shortest trials whose rise the slope cannot explain: a rise
    // that shrinks with the step (to 0.7 or less of the longer one's) is a
    // slope of f that the gradient does not know, not f's error.
    int u1 = -1;
    int u2 = -1;
    for (int i = 0; i < seen_; ++i) {
        if (seenF_[i] > p0.f && seenD_[i] < 0 && kindOf(p0, i) == line::Trial::kUnexplained) {
            if (u1 < 0 || seenT_[i] < seenT_[u1]) {
                u2 = u1;
                u1 = i;
            } else if (u2 < 0 || seenT_[i] < seenT_[u2]) {
                u2 = i;
            }
        }
    }
    if (u2 >= 0 && seenF_[u1] - p0.f <= 0.7 * (seenF_[u2] - p0.f)) {
        return false;
    }
    for (int i = 0; i < seen_; ++i) {
        const line::Trial kind = kindOf(p0, i);
        if (kind == line::Trial::kContradicts) {
            return false;
        }
        if (kind == line::Trial::kUnexplained) {
            ++unexplained;
            const double change = seenF_[i] - p0.f;
            const double promise = seenT_[i] * -p0.dg;
            const double size = change > promise ? change : promise;
            apparent = size > apparent ? size : apparent;
        }
        if (seenD_[i] > 0 && (turned < 0 || seenT_[i] < seenT_[turned])) {
            turned = i;
        }
        shortest = seenT_[i] < shortest ? seenT_[i] : shortest;
    }
    // Apparent noise only from changes that two trials agree on, and
    // never beyond a thousandth of f's size.
    const double fx = 1 > std::fabs(f_) ? 1 : std::fabs(f_);
    if (unexplained >= 2 && apparent <= 1e-3 * fx) {
        level_ = apparent > level_ ? apparent : level_;
    }
    // Likewise where the slope had turned: f that did not move at all, at
    // x moved, misses the change t (slope + dg) / 2 that the quadratic
    // through the slopes predicts by that change, f's own error again;
    // with another trial, turned or not, where f did not move either.
    int flat = 0;
    double missed = 0;
    for (int i = 0; i < seen_; ++i) {
        if (!std::isnan(seenD_[i]) && seenF_[i] == p0.f) {
            ++flat;
        }
        if (seenD_[i] > 0 && seenF_[i] == p0.f) {
            const double mean = (p0.dg + seenD_[i]) / 2;
            const double change = std::fabs(seenT_[i] * mean);
            missed = change > missed ? change : missed;
        }
    }
    if (flat >= 2 && missed <= 1e-3 * fx) {
        level_ = missed > level_ ? missed : level_;
    }
    if (turned < 0 || seenT_[turned] > shortest) {
        // The shortest trial's slope has not turned: what it promised.
        return shortest * -p0.dg <= level_;
    }
    // The slope turned by the shortest trial: the quadratic through the
    // slopes, where it fits f, says what the line can still gain. f - f0 is
    // a difference of two values, each within the noise: as for a rise, a
    // miss of twice the level is only noise.
    return line::quadraticGain(p0.f, p0.dg, seenT_[turned], seenF_[turned], seenD_[turned],
                               4 * level_) <= level_;
}

// The factor by which the last model's pairs loosen flag 4's first-order
// test: stored pairs in the ring (those before this iteration's restarts),
// xx = max(1, max |x|), fx = max(1, |f|). Along a pair's step s, f's
// curvature is measured, s'y / s's (exactly, for a quadratic: Nocedal and
// Wright, section 6.1), so the gain that g promises along s is (g's)^2 /
// (2 s'y): where a pair promises more than the level, nothing is loosened
// (1). Otherwise the largest y'y / s'y, L, is a curvature that f has (at
// most its largest along the step), and shortens the test's relative step
// h by sqrt(L xx^2 / fx). The rest of g may lie where f is flatter, so the
// factor is at most 10: at the rounding floor, opt stays below 3e-5 fx.
double Run::pairsCredit(std::size_t stored, double xx, double fx) const
{
    double most = 0;
    for (std::size_t i = 0; i < stored; ++i) {
        const std::size_t slot = (first_ + i) % m_;
        const double* const s = w_.ringS[slot];
        const double* const y = w_.ringY[slot];
        const double gs = dot(n_, g_, s);
        if ((gs * gs) * w_.rhoRing[slot] / 2 > level_) {
            return 1;
        }
        const double curvature = dot(n_, y, y) * w_.rhoRing[slot];
        most = curvature > most ? curvature : most;
    }
    const double relative = most * (xx * xx) / fx;
    if (!(relative > 1)) {
        return 1;
    }
    return relative < 100 ? std::sqrt(relative) : 10;
}

// Whether every element of a differenced g is within its own error, so
// that g can say no more. With the steps h(j) that made g (made_'s rule)
// and f's noise delta then, forward differences err by about 2 delta / h +
// h L / 2 and central ones by delta / h + h^2 L / (6 s(j)), s(j) =
// max(|x(j)|, typicalX(j)) (Nocedal and Wright, section 8.1), where L =
// y'y / s'y, the curvature along the last step, stands for the second
// derivative (and the third times the size of x). Without a pair kept, L
// is not known: no test.
// The error bound of g(j) at x, as withinDifferenceError says, for the
// curvature L.
double Run::differenceError(std::ptrdiff_t j, double curvature) const
{
    const double typical = options_.typicalX != nullptr ? std::fabs(options_.typicalX[j]) : 1;
    const double ax = std::fabs(x_[j]);
    const double sj = ax > typical ? ax : typical;
    const double h = std::fabs(stepOf(j, x_[j], made_));
    const double delta = made_[0];
    return options_.gradientDifferences == 1 ? 2 * delta / h + h * curvature / 2
                                             : delta / h + h * h * curvature / (6 * sj);
}

bool Run::withinDifferenceError()
{
    const int kind = options_.gradientDifferences;
    const double curvature = kind == 0 ? 0 : this->curvature();
    if (!(curvature > 0) || noise_ > 4 * made_[0]) {
        // No curvature yet, or steps chosen for less noise than f has: a
        // g that is within its error then only needs better steps.
        return false;
    }
    double worst = 0;
    bool within = true;
    for (std::ptrdiff_t j = 0; j < n_; ++j) {
        const double err = differenceError(j, curvature);
        within = within && std::fabs(g_[j]) <= err;
        worst = err > worst ? err : worst;
    }
    differenceError_ = within ? worst : 0;
    return within;
}

void Run::run(fp::Saved& saved)
{
    saved_ = &saved;
    const double sqrtEps = std::sqrt(kEps);
    // x0 goes to the objective in the run's own array, as every trial does;
    // its f and g count only once the call has returned true.
    std::copy(x_, x_ + n_, w_.xt);
    double f0 = 0;
    const bool differenced = options_.gradientDifferences != 0;
    freezeRule();
    if (!evaluate(saved, w_.xt, f0, differenced ? nullptr : g_) ||
        (differenced && !differences(w_.xt, f0, g_))) {
        finish(Termination::kObjectiveFailed, 0);
        return;
    }
    std::copy(rule_, rule_ + 4, made_);
    f_ = f0;
    evaluated_ = true;
    double bigx = 0;  // max |x| and max |g|, at x0 and once the last step gave them
    double bigg = 0;
    if (!(std::isfinite(f_) && sizedIfFinite(n_, x_, g_, bigx, bigg))) {
        finish(Termination::kNotFiniteAtX0, 0);
        return;
    }
    usable_ = true;
    bool ended = false;
    Termination termination = Termination::kStopped;
    double detail = 0;  // the measure that the message quotes
    if (observe(saved, RunState::kInit, nullptr, 0)) {
        ended = true;
    }
    // The loop forms the first direction itself.
    dropPairs(bigg);
    bool stepped = false;  // whether a step was taken, and max |s| of the last
    double bigs = 0;
    double gs = 0;  // g . s of the newest pair, when the last step stored it
    bool newest = false;
    bool sized = true;
    double fold = f_;
    double* const d = w_.d;
    try {
        while (!ended) {
            const double fx = 1 > std::fabs(f_) ? 1 : std::fabs(f_);
            if (!sized) {
                maxAbs(n_, x_, g_, bigx, bigg);
            }
            sized = false;
            const double xx = 1 > bigx ? 1 : bigx;
            const double optimality = bigg * xx;
            // Before a restart below can drop the pairs that give f's curvature.
            const bool withinError = withinDifferenceError();
            double pred = 0;
            prepared_ = true;
            scaled_ = k_ == 0;
            if (scaled_) {
                // -gamma g, left unstored: it is formed where it is read.
                scaledV_ = g_;
                scale_ = -gamma_;
                pred = direction(n_, g_, g_, -gamma_, nullptr, x_, w_.xt, preparedMoved_, dmax_);
            } else {
                for (std::size_t i = 0; i < k_; ++i) {
                    const std::size_t slot = (first_ + i) % m_;
                    w_.listS[i] = w_.ringS[slot];
                    w_.listY[i] = w_.ringY[slot];
                    w_.rho[i] = w_.rhoRing[slot];
                }
                if (!newest) {
                    gs = dot(n_, g_, w_.listS[k_ - 1]);
                }
                pred = -twoLoopDirectionListed(static_cast<int>(n_), static_cast<int>(k_), g_,
                                               w_.listS, w_.listY, w_.rho, gs, gamma_, w_.alpha, d,
                                               x_, w_.xt, preparedMoved_, dmax_);
            }
            newest = false;
            bool fresh = k_ == 0;
            if (!(pred > 0) || (!fresh && pred <= 4 * kEps * std::fabs(f_))) {
                // Not a descent direction, or one that predicts no decrease
                // beyond the rounding of f: the pairs may mislead.
                pred = restart();
                fresh = true;
            }
            // The full quasi-Newton step was taken last: f confirmed H's scale.
            const bool confirmed = !fresh && t_ == 1;
            const double half = pred / 2;
            // Near a minimum at the user's tolerance: a looser FunctionTolerance
            // loosens the guard with it, never below sqrt(eps).
            const double guard =
                (options_.functionTolerance > sqrtEps ? options_.functionTolerance : sqrtEps) * fx;
            const bool near = confirmed && half <= guard && optimality <= guard;
            const double ftol = options_.functionTolerance * fx;
            if (optimality <= options_.optimalityTolerance) {
                termination = Termination::kOptimality;
                detail = optimality;
                break;
            }
            if (withinError) {
                termination = Termination::kOptimality;
                detail = optimality;
                break;
            }
            if (near && stepped && bigs <= options_.stepTolerance * xx) {
                termination = Termination::kStepTolerance;
                detail = bigs / xx;
                break;
            }
            if (near && stepped && fold - f_ <= ftol) {
                termination = Termination::kFunctionTolerance;
                detail = (fold - f_) / fx;
                break;
            }
            if (near && half <= ftol) {
                termination = Termination::kPredictedDecrease;
                detail = half / fx;
                break;
            }
            if (iteration_ >= options_.maxIterations) {
                termination = Termination::kMaxIterations;
                break;
            }
            if (calls_ >= budget_) {
                termination = Termination::kMaxFunctionEvaluations;
                break;
            }
            freezeRule();
            // The model's pairs, which a restart below drops but leaves in the ring.
            const std::size_t stored = k_;
            Point p0;
            p0.f = f_;
            p0.g = g_;
            p0.dg = -pred;
            Point p;
            double used = 0;
            seen_ = 0;
            Status status = line::search(*this, p0, budget_ - calls_, p, used, noise_);
            if (status != Status::kOk && status != Status::kBudget && redifference()) {
                // g's steps took f for less noisy than the search found it.
                continue;
            }
            // A failed search ends the run with flag 4 only at a point
            // stationary to f's noise, along d (or -g) and along -g scaled by
            // max(1, |x|); where the gradient promises more than f delivers,
            // -g and then the scaled step are tried before -2 says so. A
            // gradient at the rounding of f over relative steps of sqrt(eps)
            // is stationary too: such steps promise less than eps |f|.
            const auto failed = [](Status st) {
                return st != Status::kOk && st != Status::kBudget;
            };
            const bool atFloor = optimality <= sqrtEps * fx;
            const auto stationary = [this, &p0]() {
                if (options_.gradientDifferences != 0) {
                    slopeOfShortest();
                }
                return stationaryAlong(p0);
            };
            updateLevel();
            bool floor = failed(status) && (atFloor || stationary());
            if (failed(status) && !fresh && !floor && calls_ < budget_) {
                // No step along the quasi-Newton direction: once more from -g.
                pred = restart();
                fresh = true;
                p0.dg = -pred;
                seen_ = 0;
                status = line::search(*this, p0, budget_ - calls_, p, used, noise_);
                updateLevel();
                floor = failed(status) && (atFloor || stationary());
            }
            if (failed(status) && !atFloor && calls_ < budget_) {
                // The scaled steepest descent step, where -g cannot progress.
                const bool along = floor;
                pred = scaledRestart();
                p0.dg = -pred;
                seen_ = 0;
                status = line::search(*this, p0, budget_ - calls_, p, used, noise_);
                updateLevel();
                floor = failed(status) && along && stationary();
            }
            // And first order to the noise: over the relative step h =
            // sqrt(level / fx), where a curvature of f's own size changes f
            // by its noise, the gradient promises at most 100 times the noise,
            // opt h <= 100 level. (With the rounding of f for the level this
            // is the sqrt(eps) test of atFloor, 100 times looser.) Where the
            // pairs measured a larger curvature and no pair's step promises
            // more than the noise, h is shorter and the bound looser by
            // pairsCredit's factor. A gradient that promises more where no
            // step delivers it is -2's case.
            const double bound = 100 * std::sqrt(level_ * fx);
            floor =
                floor && (optimality <= bound || optimality <= bound * pairsCredit(stored, xx, fx));
            if (floor) {
                // Nothing measurable is left to gain: no step that changes x
                // is promised a change in f beyond its noise.
                termination = Termination::kRoundingFloor;
                detail = optimality;
                break;
            }
            if (status != Status::kOk) {
                termination = status == Status::kBudget      ? Termination::kBudgetInLineSearch
                              : status == Status::kNonFinite ? Termination::kNotFinite
                                                             : Termination::kLineSearchFailed;
                break;
            }
            // p is taken: s = t*d, y = g_new - g, in the columns that the
            // search has done with (x + t*d's and y's), the sums of the
            // pair, g_new . s for the next product and the maxima of the
            // stopping tests. The trial's own pass left them where p is a
            // first trial that was the search's last, as it mostly is; then
            // the new x is one pass.
            t_ = p.t;
            std::copy(rule_, rule_ + 4, made_);
            double* const s = w_.xt;
            double* const y = w_.y;
            if (p.g == stepG_ && p.t == stepT_) {
                for (std::ptrdiff_t j = 0; j < n_; ++j) {
                    const double xj = x_[j] + s[j];
                    x_[j] = xj;
                }
            } else {
                // A trial whose pass did not form the step, or an earlier
                // one, whose s and y a later one wrote over: one pass that
                // forms them and x.
                if (scaled_) {
                    takeStep(n_, t_, Scaled{scaledV_, scale_}, g_, p.g, x_, s, y, step_);
                } else {
                    takeStep(n_, t_, Stored{w_.d}, g_, p.g, x_, s, y, step_);
                }
            }
            const double ss = step_.ss;
            const double sy = step_.sy;
            const double yy = step_.yy;
            gs = step_.gs;
            bigx = step_.bigx;
            bigg = step_.bigg;
            bigs = step_.bigs;
            sized = true;
            stepped = true;
            fold = f_;
            f_ = p.f;
            g_ = p.g;
            iteration_ += 1;
            stepsize_ = std::sqrt(ss);
            if (sy > 0) {
                // The pair takes the next free slot of the ring, or the
                // oldest's; its columns and s, y change places, so nothing
                // is copied. Slots are used in order until the ring first
                // fills (first_ stays 0), so a slot past the ring's room is
                // the next one and the ring grows to take it.
                std::size_t slot;
                if (k_ < m_) {
                    slot = (first_ + k_) % m_;
                    if (slot >= w_.capacity) {
                        w_.grow(2 * w_.capacity < m_ ? 2 * w_.capacity : m_);
                    }
                    k_ += 1;
                } else {
                    slot = first_;
                    first_ = (first_ + 1) % m_;
                }
                w_.xt = w_.ringS[slot];
                w_.y = w_.ringY[slot];
                w_.ringS[slot] = s;
                w_.ringY[slot] = y;
                w_.rhoRing[slot] = 1.0 / sy;
                gamma_ = sy / yy;
                if (curvatures_) {
                    double* pair = curvatures_.get() + 3 * slot;
                    double shortest = HUGE_VAL;
                    for (std::ptrdiff_t j = 0; j < n_; ++j) {
                        const double h = std::fabs(stepOf(j, x_[j], made_));
                        shortest = h < shortest ? h : shortest;
                    }
                    pair[0] = yy / sy;
                    pair[1] = maxAbs(n_, y);
                    pair[2] = shortest;
                }
                newest = true;
            }
            bool limited = false;
            if (f_ <= options_.objectiveLimit) {
                termination = Termination::kObjectiveLimit;
                detail = f_;
                limited = true;
                ended = true;
            }
            if (observer_ != nullptr && scaled_) {
                storeDirection();
            }
            if (observe(saved, RunState::kIter, d, t_) && !limited) {
                termination = Termination::kStopped;
                ended = true;
            }
        }
    } catch (Termination failed) {
        termination = failed;
    }
    finish(termination, detail);
    observe(saved, RunState::kDone, nullptr, 0);
}

// Text for the messages: Inf and NaN as the m-code prints them.
std::string number(const char* format, double v)
{
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "Inf" : "-Inf";
    }
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string count(double v)
{
    return number("%.0f", v);
}

void Run::finish(Termination termination, double detail)
{
    finished_ = true;
    account();
    summary_.termination = termination;
    summary_.exitFlag = exitFlag(termination);
    const MinimizeOptions& o = options_;
    std::string& m = summary_.message;
    switch (termination) {
        case Termination::kOptimality:
            if (differenceError_ > 0) {
                m = "The gradient by finite differences is within its own error, about " +
                    number("%.3g", differenceError_) +
                    " per element, everywhere (first-order optimality " + number("%.3g", detail) +
                    ").";
                break;
            }
            m = "The first-order optimality, " + number("%.3g", detail) + ", is at most " +
                names::kOptimalityTolerance.cxx + " = " + number("%g", o.optimalityTolerance) + ".";
            break;
        case Termination::kStepTolerance:
            m = "The step, " + number("%.3g", detail) + ", is at most " +
                names::kStepTolerance.cxx + " = " + number("%g", o.stepTolerance) +
                " relative to x, near a minimum.";
            break;
        case Termination::kFunctionTolerance:
            m = "The change in f, " + number("%.3g", detail) + ", is at most " +
                names::kFunctionTolerance.cxx + " = " + number("%g", o.functionTolerance) +
                " relative to f, near a minimum.";
            break;
        case Termination::kRoundingFloor:
            m = std::string("A local minimum at the precision of the arithmetic: f's ") +
                (noise_ > 0 ? "noise, measured along the line searches, is about "
                            : "rounding is about ") +
                number("%.3g", level_) +
                ", and no step that changes x is promised a decrease beyond it (first-order "
                "optimality " +
                number("%.3g", detail) + ").";
            break;
        case Termination::kPredictedDecrease:
            m = "The predicted decrease, " + number("%.3g", detail) + ", is at most " +
                names::kFunctionTolerance.cxx + " = " + number("%g", o.functionTolerance) +
                " relative to f.";
            break;
        case Termination::kMaxIterations:
            m = std::string("The iteration limit, ") + names::kMaxIterations.cxx + " = " +
                count(o.maxIterations) + ", was reached.";
            break;
        case Termination::kMaxFunctionEvaluations:
            m = std::string("The evaluation limit, ") + names::kMaxFunctionEvaluations.cxx + " = " +
                count(budget_) + ", was reached.";
            break;
        case Termination::kBudgetInLineSearch:
            m = std::string("The evaluation limit, ") + names::kMaxFunctionEvaluations.cxx + " = " +
                count(budget_) + ", was reached in the line search.";
            break;
        case Termination::kStopped:
            m = std::string(names::kObserver.cxx) + " stopped the run.";
            break;
        case Termination::kLineSearchFailed:
            m = "The line search found no step that decreases f enough, even along -g.";
            break;
        case Termination::kNotFinite:
            m = "The line search met only points where f or its gradient is not finite.";
            break;
        case Termination::kObjectiveLimit:
            m = "f = " + number("%g", detail) + " is at most " + names::kObjectiveLimit.cxx +
                " = " + number("%g", o.objectiveLimit) + ".";
            break;
        case Termination::kNotFiniteAtX0:
            m = "f or its gradient is not finite at x0.";
            break;
        case Termination::kObjectiveFailed:
            m = evaluated_ ? "The objective ended the run."
                           : "The objective ended the run at x0, before its f and g existed.";
            break;
        case Termination::kInterrupted:
            m = "The run was interrupted.";
            break;
    }
}

bool isCount(double v, double least)
{
    return v >= least && (v == std::floor(v) || v == HUGE_VAL);
}

void check(int n, const MinimizeOptions& o)
{
    const char* bad = nullptr;
    if (n < 1) {
        bad = "n must be at least 1";
    } else if (!isCount(o.maxIterations, 0)) {
        bad = "maxIterations must be an integer >= 0, or Inf";
    } else if (!(o.maxFunctionEvaluations == 0 || isCount(o.maxFunctionEvaluations, 1))) {
        bad = "maxFunctionEvaluations must be 0 (100 per variable), an integer >= 1, or Inf";
    } else if (!(o.optimalityTolerance >= 0 && o.functionTolerance >= 0 && o.stepTolerance >= 0)) {
        bad = "the tolerances must be non-negative numbers";
    } else if (std::isnan(o.objectiveLimit)) {
        bad = "objectiveLimit must be a real number";
    } else if (o.memory < 1) {
        bad = "memory must be at least 1";
    } else if (o.gradientDifferences < 0 || o.gradientDifferences > 2 ||
               !(o.differenceStep >= 0 && o.differenceStep < HUGE_VAL)) {
        bad = "gradientDifferences must be 0, 1 or 2, and differenceStep a number >= 0";
    } else if (o.gradientDifferences != 0) {
        for (int j = 0; j < n && bad == nullptr; ++j) {
            if (o.typicalX != nullptr && !std::isfinite(o.typicalX[j])) {
                bad = "typicalX must hold finite numbers";
            } else if (o.differenceSteps != nullptr &&
                       !(o.differenceSteps[j] >= 0 && o.differenceSteps[j] < HUGE_VAL)) {
                bad = "differenceSteps must hold numbers >= 0";
            }
        }
    }
    if (bad != nullptr) {
        throw std::invalid_argument(std::string("quasidir::minimize: ") + bad);
    }
}

// g at the run's point, or NaN where it has none: never what an objective
// half wrote before it failed at x0.
void gradientOf(const Run& run, int n, double* g)
{
    if (run.evaluated()) {
        if (run.g() != g) {
            std::copy(run.g(), run.g() + n, g);
        }
    } else {
        std::fill(g, g + n, std::numeric_limits<double>::quiet_NaN());
    }
}

}  // namespace

int exitFlag(Termination termination)
{
    switch (termination) {
        case Termination::kOptimality:
            return 1;
        case Termination::kStepTolerance:
            return 2;
        case Termination::kFunctionTolerance:
            return 3;
        case Termination::kRoundingFloor:
            return 4;
        case Termination::kPredictedDecrease:
            return 5;
        case Termination::kStopped:
            return -1;
        case Termination::kLineSearchFailed:
        case Termination::kNotFinite:
            return -2;
        case Termination::kObjectiveLimit:
            return -3;
        case Termination::kNotFiniteAtX0:
        case Termination::kObjectiveFailed:
        case Termination::kInterrupted:
            return -4;
        default:
            return 0;
    }
}

void minimize(Objective& objective, int n, double* x, double* g, const MinimizeOptions& options,
              MinimizeSummary& summary, Observer* observer)
{
    check(n, options);
    double budget =
        options.maxFunctionEvaluations == 0 ? 100.0 * n : options.maxFunctionEvaluations;
    // With differences, f and g at x0 at least: the run needs them.
    const double first = 1 + static_cast<double>(n) * options.gradientDifferences;
    budget = budget > first ? budget : first;
    // No more pairs than iterations are ever kept.
    double most = options.maxIterations < budget ? options.maxIterations : budget;
    most = most > 1 ? most : 1;
    const std::size_t m = static_cast<double>(options.memory) < most
                              ? static_cast<std::size_t>(options.memory)
                              : static_cast<std::size_t>(most);
    summary = MinimizeSummary();
    Run run(objective, observer, n, x, g, options, budget, m, summary);
    fp::Saved saved = fp::enter();
    try {
        run.run(saved);
    } catch (...) {
        if (run.inside()) {
            fp::leave(saved);
        }
        run.account();
        gradientOf(run, n, g);
        throw;
    }
    fp::leave(saved);
    gradientOf(run, n, g);
}

}  // namespace quasidir
