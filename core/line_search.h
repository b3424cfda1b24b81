// The minimiser's line search, a unit of its own: a step along a descent
// direction that meets the strong Wolfe conditions (Nocedal and Wright,
// Numerical Optimization, 2nd ed., section 3.5).
#ifndef QUASIDIR_LINE_SEARCH_H
#define QUASIDIR_LINE_SEARCH_H

namespace quasidir::line {

// A point along the line: its step t, f, the slope f'(t) = g'd, whether f
// and g are finite, and where its g is kept (null for a point that was
// never finite; the search only compares these addresses).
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
};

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
// Returns the status.
Status search(Line& line, const Point& p0, double budget, Point& p, double& used);

// The minimiser of the cubic through (a, fa) and (b, fb) with slopes da
// and db there, if it lies at least a tenth of the interval from both
// ends; otherwise (or when the cubic has no minimiser, or fb is not
// finite) the midpoint, so that each step cuts the bracket (equation 3.59).
double cubicStep(double a, double fa, double da, double b, double fb, double db);

}  // namespace quasidir::line

#endif
