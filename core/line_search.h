// The minimiser's line search, a unit of its own: a step along a descent
// direction that meets the strong Wolfe conditions (Nocedal and Wright,
// Numerical Optimization, 2nd ed., section 3.5).
#ifndef QUASIDIR_LINE_SEARCH_H
#define QUASIDIR_LINE_SEARCH_H

namespace quasidir::line {

// A point along the line: its step t, f, the slope f'(t) = g'd, whether f
// and g are finite, and where its g is kept (null for a point that was
// never finite; the search only compares these addresses). A point whose
// f alone was asked for has dg NaN and g null.
struct Point {
    double t = 0;
    double f = 0;
    double dg = 0;
    bool ok = true;
    double* g = nullptr;
};

// kNoise: f and the slope's prediction were both within the rounding of
// f(0); kStill: the steps left to try no longer change x; kBudget: the
// budget ran out; kNonFinite: no trial was finite; kFailed: none of these,
// and no step was found.
enum class Status { kOk, kNoise, kStill, kBudget, kNonFinite, kFailed };

// The function along the line.
class Line {
public:
    virtual ~Line() = default;
    // Whether the step t still changes x; always called just before at(t).
    virtual bool moves(double t) = 0;
    // The point at step t. Its g must be kept apart from the g of every
    // point in live (four of them, some with a null g, some the same),
    // which the search may still return.
    virtual Point at(double t, const Point* const live[4]) = 0;
    // Where g costs more calls than f (g by differences of f): true, and
    // the search asks valueAt for f first, then slopeAt for g only where
    // f alone does not reject the step.
    virtual bool valueFirst() const { return false; }
    // Where valueFirst: whether the slope f'(0), g'd, is known well enough
    // that f's changes alone may be judged against it (a g by differences
    // whose error is small beside it).
    virtual bool slopeTrusted(double slope) const
    {
        (void)slope;
        return true;
    }
    // f alone at step t into q (dg NaN, g null, ok if f is finite); false
    // where the budget has no call left for it. Only where valueFirst;
    // called just after moves(t), as at.
    virtual bool valueAt(double t, Point& q);
    // q's g and slope, q from valueAt; false where the budget cannot pay
    // for them (q unchanged). live as for at.
    virtual bool slopeAt(Point& q, const Point* const live[4]);
};

// noiseOf estimates the noise of f, the standard deviation of its error,
// from its values at count steps along a line (any order, count <= 32),
// by the differences of f of rising order over the shortest steps, as
// Moré and Wild, "Estimating computational noise", SIAM J. Sci. Comput.
// 33 (2011), do on equally spaced steps: the k-th divided difference over
// k + 1 steps, divided by the root of its weights' squares, is the noise
// alone once f's smooth part no longer shows in it. Three orders that
// agree within a factor 4, a change of sign among the lowest one's
// differences, every f within 8 noise levels of the others, and the
// change that the slopes predict between neighbouring steps within half
// of one say that it does not.
//   t, f, dg (input) double arrays, size count: the steps, f and f' there.
//   count  (input) int; fewer than 5 steps give 0.
// Returns the noise, or 0 where the values do not show it.
double noiseOf(const double* t, const double* f, const double* dg, int count);

// search finds a step along the line that meets f(t) <= f(0) + c1 t f'(0)
// and |f'(t)| <= c2 |f'(0)|, c1 = 1e-4, c2 = 0.9, by bracketing (t = 1, 2,
// 4, ...) and safeguarded cubic interpolation (algorithms 3.5 and 3.6),
// in at most min(budget, 30) calls of line.at.
//   line    (input) the function along the line.
//   p0      (input) the point at t = 0, p0.dg < 0.
//   budget  (input) double, most calls of line.at; may be +Inf.
//   p       (output) the point taken: p0 unless the status is kOk. With no
//           Wolfe point, the lowest point found if it decreases f enough.
//   used    (output) double, calls of line.at made.
//   noise   (input/output) double: f's noise as known before the search
//           (0: not known); on return, as this search's own trials and
//           p0 measured it (noiseOf), or unchanged where they did not.
// Returns the status.
//
// Where f stops measuring: the level is the noise, and at least 4 eps
// |f(0)|, the rounding of f(0). A trial whose f and predicted change
// t |f'(0)| are both within it ends the search (kNoise). So does a step to
// try whose predicted change is within the level (and below 4 eps, as the
// stopping tests take f's size as at least 1), or a rise to a trial that
// the quadratic through the two slopes explains, with a gain at its
// minimum that small: the search never shrinks to steps that f cannot
// measure. Three rises in a row beyond the level where the slope says f
// falls end it too (a gradient that does not fit f). A trial whose f is
// within the level of f(0), and lower, is taken when its slope meets Hager
// and Zhang's approximate Wolfe conditions, c2 f'(0) <= f'(t) <= (2 c1 - 1)
// f'(0) (SIAM J. Optim. 16 (2005), section 4): there, derivatives judge the
// step because f no longer can.
Status search(Line& line, const Point& p0, double budget, Point& p, double& used, double& noise);
// The same with f's noise not known.
Status search(Line& line, const Point& p0, double budget, Point& p, double& used);

// A trial at step t (f and slope dg there) of a search from f0 with slope
// < 0, where the slope has not turned (dg < 0) and f has not fallen:
// kContradicts, f rose beyond 4 times the level but by no more than 4 times the
// decrease the slope promised (t |slope|), a gradient whose sign is wrong;
// kUnexplained, f did not move at all, or rose by more than 4 times that,
// changes the slope cannot explain (f's own error). kOther otherwise.
enum class Trial { kOther, kContradicts, kUnexplained };
Trial trialKind(double f0, double slope, double t, double f, double dg, double level);

// The minimiser of the quadratic through (a, fa) with slope da and (b, fb),
// if it lies at least a tenth of the interval from both ends; otherwise
// the midpoint: cubicStep's step where fb's slope is not known.
double quadraticStep(double a, double fa, double da, double b, double fb);

// What the line can still gain where its slope turned between 0 and t:
// the quadratic through f'(0) = slope < 0 and f'(t) = dg > 0 has its
// minimum at t* = t |slope| / (dg - slope), t* |slope| / 2 below f(0). Only
// where that quadratic fits f, its change t (slope + dg) / 2 within a tenth
// (and the noise level) of f - f0; +Inf otherwise.
double quadraticGain(double f0, double slope, double t, double f, double dg, double level);

// The minimiser of the cubic through (a, fa) and (b, fb) with slopes da
// and db there, if it lies at least a tenth of the interval from both
// ends; otherwise (or when the cubic has no minimiser, or fb is not
// finite) the midpoint, so that each step cuts the bracket (equation 3.59).
double cubicStep(double a, double fa, double da, double b, double fb, double db);

}  // namespace quasidir::line

#endif
