// The minimiser's line search and cubic step, on functions of one variable
// whose steps and slopes are known: both strong Wolfe conditions, the
// bracket, a region that is not finite, the budget, the rounding floor.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "line_search.h"

namespace {

using quasidir::line::cubicStep;
using quasidir::line::Point;
using quasidir::line::Status;

constexpr double kEps = DBL_EPSILON;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// f and its slope at t.
using Phi = std::function<void(double t, double& f, double& dg)>;

// The line of a function of t: every trial recorded, each point's g a
// slot apart from the live points' (the search may return any of them).
class Line : public quasidir::line::Line {
public:
    explicit Line(Phi phi, std::function<bool(double)> moves = nullptr)
        : phi_(std::move(phi)), moves_(std::move(moves))
    {
    }
    bool moves(double t) override { return moves_ == nullptr || moves_(t); }
    Point at(double t, const Point* const live[4]) override
    {
        trials.push_back(t);
        Point p;
        p.t = t;
        phi_(t, p.f, p.dg);
        p.ok = std::isfinite(p.f) && std::isfinite(p.dg);
        int distinct = 0;
        for (int i = 0; i < 4; ++i) {
            bool repeated = live[i]->g == nullptr || live[i]->g == &origin_;
            for (int j = 0; j < i && !repeated; ++j) {
                repeated = live[j]->g == live[i]->g;
            }
            distinct += repeated ? 0 : 1;
        }
        mostLive = distinct > mostLive ? distinct : mostLive;
        for (double& slot : slots_) {
            bool taken = false;
            for (int i = 0; i < 4; ++i) {
                taken = taken || live[i]->g == &slot;
            }
            if (!taken) {
                p.g = &slot;
                break;
            }
        }
        starved = starved || p.g == nullptr;
        if (!p.ok) {
            p.dg = 0;
        }
        return p;
    }
    Point origin()
    {
        Point p;
        phi_(0, p.f, p.dg);
        p.g = &origin_;
        return p;
    }
    std::vector<double> trials;
    int mostLive = 0;      // the most live points, apart from t = 0, with a g of their own
    bool starved = false;  // a trial found every slot held

private:
    Phi phi_;
    std::function<bool(double)> moves_;
    double slots_[5] = {};
    double origin_ = 0;
};

struct Found {
    Status status;
    Point p;
    double used;
    std::vector<double> trials;
    Point p0;
    int mostLive;
};

Found search(Phi phi, double budget = 100, std::function<bool(double)> moves = nullptr)
{
    Line line(std::move(phi), std::move(moves));
    Found r;
    r.p0 = line.origin();
    r.status = quasidir::line::search(line, r.p0, budget, r.p, r.used);
    r.trials = line.trials;
    r.mostLive = line.mostLive;
    EXPECT_FALSE(line.starved) << "a trial found no slot that no live point holds";
    return r;
}

bool strongWolfe(const Found& r)
{
    return r.p.t > 0 && r.p.f <= r.p0.f + 1e-4 * r.p.t * r.p0.dg &&
           std::fabs(r.p.dg) <= 0.9 * std::fabs(r.p0.dg);
}

Phi quadratic(double tstar)
{
    return [tstar](double t, double& f, double& dg) {
        f = (t - tstar) * (t - tstar);
        dg = 2 * (t - tstar);
    };
}

TEST(LineSearch, BothConditionsWhereverTheMinimiserLies)
{
    for (double tstar : {0.05, 0.3, 0.51, 1.0, 3.0, 40.0}) {
        const Found r = search(quadratic(tstar));
        EXPECT_EQ(r.status, Status::kOk) << tstar;
        EXPECT_TRUE(strongWolfe(r)) << "t* = " << tstar << ": t = " << r.p.t;
        EXPECT_LE(r.used, 10);
    }
}

TEST(LineSearch, StrongNotWeak)
{
    // At t = 1 f has dropped enough, but the slope is 0.96 |f'(0)|, upwards.
    const Found r = search(quadratic(0.51));
    EXPECT_EQ(r.trials.front(), 1);
    EXPECT_NE(r.p.t, 1);
    EXPECT_LE(std::fabs(r.p.dg), 0.9 * std::fabs(r.p0.dg));
}

TEST(LineSearch, SufficientDecreaseOnAKink)
{
    // f falls by 1e-5 |f'(0)| and is flat from there on; t = 1 is flat but
    // decreases f too little to be taken without the Armijo term.
    const double tau = 1e-5;
    const Found r = search([tau](double t, double& f, double& dg) {
        f = -tau * (1 - std::exp(-t / tau));
        dg = -std::exp(-t / tau);
    });
    EXPECT_EQ(r.status, Status::kOk);
    EXPECT_TRUE(strongWolfe(r));
    EXPECT_LT(r.p.t, 1);
}

TEST(LineSearch, BracketsAMinimumWhenFRisesFromOneToTwo)
{
    // Steep at 1 and 2, f(2) > f(1), falling for ever after 2, where the
    // curvature condition never holds.
    const Found r = search([](double t, double& f, double& dg) {
        const double e = std::exp(-9 * (t - 2) * (t - 2));
        f = -t + 1.5 * e;
        dg = -1 - 27 * (t - 2) * e;
    });
    ASSERT_GE(r.trials.size(), 2U);
    EXPECT_EQ(r.trials[0], 1);
    EXPECT_EQ(r.trials[1], 2);
    EXPECT_EQ(r.status, Status::kOk);
    EXPECT_GT(r.p.t, 1);
    EXPECT_LT(r.p.t, 2);
    EXPECT_TRUE(strongWolfe(r));
}

TEST(LineSearch, DoublesWithinTheBudgetAndTakesTheLowestPoint)
{
    const Found r = search(
        [](double t, double& f, double& dg) {
            f = -t;
            dg = -1;
        },
        5);
    EXPECT_EQ(r.trials, (std::vector<double>{1, 2, 4, 8, 16}));
    EXPECT_EQ(r.used, 5);
    EXPECT_EQ(r.p.t, 16);
    EXPECT_EQ(r.status, Status::kOk);
}

TEST(LineSearch, BudgetAndFailure)
{
    // A slope that does not fit f: no acceptable point.
    const Phi wrong = [](double t, double& f, double& dg) {
        f = t * t;
        dg = -1;
    };
    Found r = search(wrong, 2);
    EXPECT_EQ(r.used, 2);
    EXPECT_EQ(r.p.t, 0);
    EXPECT_EQ(r.status, Status::kBudget);
    // f rises with the step where the slope says it falls: three such
    // trials end the search, for shorter steps will not mend it.
    r = search(wrong, 100);
    EXPECT_EQ(r.used, 3);
    EXPECT_EQ(r.status, Status::kFailed);
}

TEST(LineSearch, NoPointThatDecreasesFTooLittle)
{
    // Every trial lowers f, but by less than c1 t |f'(0)|: not even the
    // lowest of them is taken.
    const Found r = search([](double t, double& f, double& dg) {
        f = -1e-6 * t;
        dg = t == 0 ? -1 : -1e-6;
    });
    EXPECT_EQ(r.status, Status::kFailed);
    EXPECT_EQ(r.p.t, 0);
    EXPECT_GT(r.used, 1);
}

TEST(LineSearch, BacksOffANonFiniteRegion)
{
    const Found r = search([](double t, double& f, double& dg) {
        f = t > 0.5 ? kNaN : (t - 0.3) * (t - 0.3);
        dg = 2 * (t - 0.3);
    });
    EXPECT_EQ(r.status, Status::kOk);
    ASSERT_GE(r.trials.size(), 2U);
    EXPECT_EQ(r.trials[0], 1);
    EXPECT_EQ(r.trials[1], 0.25);
    EXPECT_TRUE(strongWolfe(r));
    // Nothing finite but t = 0: every trial is one.
    Line line([](double t, double& f, double& dg) {
        f = t == 0 ? 1 : kNaN;
        dg = t == 0 ? -1 : kNaN;
    });
    Point p;
    double used = 0;
    EXPECT_EQ(quasidir::line::search(line, line.origin(), 100, p, used), Status::kNonFinite);
}

TEST(LineSearch, StopsAtTheRoundingFloor)
{
    // f and the slope's prediction within 4 eps |f(0)|.
    Found r = search([](double t, double& f, double& dg) {
        f = 1 + 2 * kEps * t;
        dg = -kEps;
    });
    EXPECT_EQ(r.used, 1);
    EXPECT_EQ(r.p.t, 0);
    EXPECT_EQ(r.status, Status::kNoise);
    // f at t = 1 beyond the rounding, but the slope promises less than
    // that even there: shorter steps cannot be measured, so none is tried.
    r = search([](double t, double& f, double& dg) {
        f = 1 + 8 * kEps * t;
        dg = -kEps;
    });
    EXPECT_EQ(r.used, 1);
    EXPECT_EQ(r.status, Status::kNoise);
    // A slope whose promise stays measurable: the search goes on.
    r = search([](double t, double& f, double& dg) {
        f = 1 + 8 * kEps * t;
        dg = -1e-10;
    });
    EXPECT_GT(r.used, 1);
    // Steps that no longer change x.
    r = search(quadratic(3), 10, [](double t) { return t < 0.5; });
    EXPECT_EQ(r.used, 0);
    EXPECT_EQ(r.p.t, 0);
    EXPECT_EQ(r.status, Status::kStill);
}

// A scripted line: (f, f') at the steps given, (rest, 0) elsewhere.
Phi scripted(std::vector<std::array<double, 3>> points, double rest)
{
    return [points, rest](double t, double& f, double& dg) {
        f = rest;
        dg = 0;
        for (const auto& p : points) {
            if (p[0] == t) {
                f = p[1];
                dg = p[2];
            }
        }
    };
}

TEST(LineSearch, BracketsOnAnFThatDoesNotFallBelowTheLastOrTheFirst)
{
    // f(2) = f(1): no lower than the last point, so [1, 2] is the bracket
    // and the next trial lies inside it, not at 4.
    Found r = search(scripted({{0, 0, -1}, {1, -1, -1}, {2, -1, -0.95}}, -1.1));
    ASSERT_GE(r.trials.size(), 3U);
    EXPECT_GT(r.trials[2], 1);
    EXPECT_LT(r.trials[2], 2);
    // f(1) = f(0), where the sufficient decrease that the slope asks for
    // is below the rounding of f: still the bracket [0, 1].
    r = search(scripted({{0, 1, -1e-13}, {1, 1, -1e-13}}, 0.5));
    ASSERT_GE(r.trials.size(), 2U);
    EXPECT_GT(r.trials[1], 0);
    EXPECT_LT(r.trials[1], 1);
    // In the bracket [1, 2], a trial that equals f(lo) becomes hi.
    r = search(scripted({{0, 0, -1}, {1, -1, -1}, {2, 1, 1}}, -1.1));
    ASSERT_GE(r.trials.size(), 3U);
    const double t3 = r.trials[2];
    r = search(scripted({{0, 0, -1}, {1, -1, -1}, {2, 1, 1}, {t3, -1, -0.95}}, -1.1));
    ASSERT_GE(r.trials.size(), 4U);
    EXPECT_GT(r.trials[3], 1);
    EXPECT_LT(r.trials[3], t3) << "the bracket is [1, " << t3 << "]";
}

// A line in turns: call k (k = 0 at t = 0) gives the k-th (f, f') at
// whatever t the search asks for; turns beyond the list give (rest, 0).
Phi inTurn(std::vector<Phi> turns, double rest = 1)
{
    auto next = std::make_shared<std::size_t>(0);
    return [turns, rest, next](double t, double& f, double& dg) {
        const std::size_t k = (*next)++;
        if (k < turns.size()) {
            turns[k](t, f, dg);
        } else {
            f = rest;
            dg = 0;
        }
    };
}

Phi fixed(double fv, double dgv)
{
    return [fv, dgv](double, double& f, double& dg) {
        f = fv;
        dg = dgv;
    };
}

// f on the sufficient decrease line through (0, 0) with slope -1, as the
// search computes it, and slope dgv.
Phi onTheLine(double dgv)
{
    return [dgv](double t, double& f, double& dg) {
        const double c1t = 1e-4 * t;
        f = 0 + c1t * -1;
        dg = dgv;
    };
}

TEST(LineSearch, TakesAPointOnTheBoundOfEachWolfeCondition)
{
    // f(0) = 0, f'(0) = -1: |f'(t)| = 0.9 and f(t) = -1e-4 t meet the
    // conditions with equality, and are taken, at t = 1 and inside a
    // bracket; so is the lowest point, on the line, when the budget ends.
    const Phi start = fixed(0, -1);
    const Phi above = fixed(1, 2);  // t = 1 above f(0): the bracket [0, 1]
    const struct {
        const char* name;
        std::vector<Phi> turns;
        double budget;
        double used;
    } cases[] = {
        {"f'(1) = -0.9", {start, fixed(-0.5, -0.9)}, 100, 1},
        {"f'(1) = 0.9", {start, fixed(-0.5, 0.9)}, 100, 1},
        {"f(1) on the line", {start, onTheLine(-0.5)}, 100, 1},
        {"f' = -0.9 in the bracket", {start, above, fixed(-0.5, -0.9)}, 100, 2},
        {"f' = 0.9 in the bracket", {start, above, fixed(-0.5, 0.9)}, 100, 2},
        {"f on the line in the bracket", {start, above, onTheLine(0.5)}, 100, 2},
        {"the lowest point on the line", {start, onTheLine(-1)}, 1, 1},
        {"the lowest point in the bracket on the line", {start, above, onTheLine(-1)}, 2, 2},
    };
    for (const auto& c : cases) {
        const Found r = search(inTurn(c.turns), c.budget);
        EXPECT_EQ(r.status, Status::kOk) << c.name;
        EXPECT_EQ(r.used, c.used) << c.name;
        ASSERT_FALSE(r.trials.empty()) << c.name;
        EXPECT_EQ(r.p.t, r.trials.back()) << c.name;
    }
}

TEST(LineSearch, ANonFinitePointInsideTheBracketBecomesItsUpperEnd)
{
    // The bracket [0, 1]; its first inner trial t2 is not finite, so the
    // next trial is the midpoint of [0, t2], whose point decreases f but
    // is too steep for a Wolfe point. The budget ends there: the lowest
    // finite point is taken, never the non-finite one.
    const double inf = HUGE_VAL;
    const struct {
        const char* name;
        double f, dg;
    } cases[] = {{"f NaN", kNaN, -1},
                 {"f +Inf", inf, -1},
                 {"f -Inf", -inf, -1},
                 {"f' NaN", -2, kNaN},
                 {"f' -Inf", -2, -inf}};
    for (const auto& c : cases) {
        const Found r =
            search(inTurn({fixed(0, -1), fixed(1, 2), fixed(c.f, c.dg), fixed(-0.1, -5)}), 3);
        ASSERT_EQ(r.trials.size(), 3U) << c.name;
        EXPECT_GT(r.trials[1], 0) << c.name;
        EXPECT_LT(r.trials[1], 1) << c.name;
        EXPECT_EQ(r.trials[2], r.trials[1] / 2) << c.name;
        EXPECT_EQ(r.status, Status::kOk) << c.name;
        EXPECT_EQ(r.p.t, r.trials[2]) << c.name;
        EXPECT_EQ(r.p.f, -0.1) << c.name;
    }
}

TEST(LineSearch, NoiseOnTheLastCallOfTheBudgetIsNoiseNotTheBudget)
{
    // f(0) = 1, f'(0) = -eps: a trial with f within 4 eps of 1 is at the
    // rounding of f, also when it is the last call the budget allows.
    const Phi start = fixed(1, -kEps);
    const struct {
        const char* name;
        std::vector<Phi> turns;
        double budget;
    } cases[] = {
        {"at t = 1, budget 1", {start, fixed(1 + kEps, -kEps)}, 1},
        {"at t = 1, budget 30", {start, fixed(1 + kEps, -kEps)}, 30},
        // A rise that the two slopes' quadratic explains, whose least
        // value is within the rounding: no trial inside the bracket.
        {"a rise, budget 2", {start, fixed(2, 1)}, 2},
        {"a rise, budget 30", {start, fixed(2, 1)}, 30},
    };
    for (const auto& c : cases) {
        const Found r = search(inTurn(c.turns), c.budget);
        EXPECT_EQ(r.status, Status::kNoise) << c.name;
        EXPECT_EQ(r.used, static_cast<double>(c.turns.size() - 1)) << c.name;
        EXPECT_EQ(r.p.t, 0) << c.name;
    }
}

// f(0) = 0, f'(0) = -1. t = 1 decreases f enough; t = 2 lower still, but
// not enough: the bracket [1, 2], with the lowest point at 2. Inside it,
// along f = -1e-4 t - 1e-8, a steep trial moves lo up, and a trial that
// rises moves hi to the old lo: the last point of the doubling (t = 1),
// the lowest (t = 2), lo and hi are then four points apart. Of them the
// search hands at() only the lowest, the one point besides the newest
// trial that it may return, so that three gradient buffers (the current
// point's, that one and the trial's) are enough.
std::vector<Phi> fourLivePoints()
{
    const auto below = [](double dgv) {
        return [dgv](double t, double& f, double& dg) {
            f = -1e-4 * t - 1e-8;
            dg = dgv;
        };
    };
    return {fixed(0, -1), fixed(-1.0001e-4, -1), fixed(-1.9999e-4, -1), below(-1),
            below(1),     fixed(-1.995e-4, 0)};
}

TEST(LineSearch, FourPointsApartAndOnlyTheLowestHeldForTheTrial)
{
    const Found r = search(inTurn(fourLivePoints()));
    ASSERT_EQ(r.trials.size(), 5U);
    EXPECT_EQ(r.trials[0], 1);
    EXPECT_EQ(r.trials[1], 2);
    EXPECT_EQ(r.mostLive, 1) << "at() must be handed only the point the search may return";
    EXPECT_EQ(r.status, Status::kOk);
    EXPECT_EQ(r.p.t, r.trials[4]);
    EXPECT_EQ(r.p.f, -1.995e-4);
}

// The line of a function whose g costs more than its f: f first, and the
// slope asked for separately, each request recorded; `calls` of f and g
// together at most, as the run's budget.
class ValueFirstLine : public Line {
public:
    ValueFirstLine(Phi phi, int calls) : Line(phi), phi_(std::move(phi)), calls_(calls) {}
    bool valueFirst() const override { return true; }
    bool valueAt(double t, Point& q) override
    {
        if (calls_ < 1) {
            return false;
        }
        --calls_;
        values.push_back(t);
        double dg = 0;
        q = Point();
        q.t = t;
        phi_(t, q.f, dg);
        q.dg = kNaN;
        q.ok = std::isfinite(q.f);
        return true;
    }
    bool slopeAt(Point& q, const Point* const live[4]) override
    {
        if (calls_ < 1) {
            return false;
        }
        --calls_;
        slopes.push_back(q.t);
        const Point full = at(q.t, live);
        q = full;
        return true;
    }
    std::vector<double> values, slopes;

private:
    Phi phi_;
    int calls_;
};

TEST(LineSearch, WhereGCostsMoreAStepThatFRejectsGetsNoSlope)
{
    // (t - 0.2)^2: t = 1 rises above f(0), which f alone shows; the
    // quadratic through f(0), f'(0) and f(1) then lands on 0.2, whose slope
    // (0) is asked for and taken.
    ValueFirstLine line(quadratic(0.2), 100);
    const Point p0 = line.origin();
    Point p;
    double used = 0;
    EXPECT_EQ(quasidir::line::search(line, p0, 100, p, used), Status::kOk);
    EXPECT_EQ(line.values, (std::vector<double>{1, 0.2}));
    EXPECT_EQ(line.slopes, (std::vector<double>{0.2}));
    EXPECT_EQ(p.t, 0.2);
    EXPECT_FALSE(line.starved);
    // No call left for f, or for the slope of a step that f does not reject.
    for (int calls : {0, 1}) {
        ValueFirstLine poor(quadratic(2), calls);
        EXPECT_EQ(quasidir::line::search(poor, poor.origin(), 100, p, used), Status::kBudget);
        EXPECT_TRUE(poor.slopes.empty());
    }
}

TEST(LineSearch, WhereGCostsMoreFAloneDecidesToExtrapolate)
{
    // (t - 30)^2: f(0) = 900, f'(0) = -60. At 1 and 2 the quadratic through
    // f(0), f'(0) and f says the slope is still below 0.9 f'(0), so the step
    // doubles for f alone; at 4 it says -52, within the curvature condition,
    // and only 4 gets its slope, which meets both conditions.
    ValueFirstLine line(quadratic(30), 100);
    const Point p0 = line.origin();
    Point p;
    double used = 0;
    EXPECT_EQ(quasidir::line::search(line, p0, 100, p, used), Status::kOk);
    EXPECT_EQ(line.values, (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(line.slopes, (std::vector<double>{4}));
    EXPECT_EQ(p.t, 4);
    EXPECT_EQ(used, 3);
    EXPECT_LE(std::fabs(p.dg), 0.9 * std::fabs(p0.dg));
    // No call left for the slope after f alone at 1 and 2: the budget's end,
    // never a search that met no finite point.
    ValueFirstLine poor(quadratic(30), 2);
    EXPECT_EQ(quasidir::line::search(poor, poor.origin(), 100, p, used), Status::kBudget);
    EXPECT_EQ(poor.values, (std::vector<double>{1, 2}));
    // A doubled step that f alone rejects is the bracket's upper end when
    // the slope says the step is too short: f is never asked there again.
    // -t, rising steeply beyond 1.5: f(2) = 0.5 is above f(1) = -1.
    ValueFirstLine kink(
        [](double t, double& f, double& dg) {
            const double over = t > 1.5 ? t - 1.5 : 0;
            f = -t + 10 * over * over;
            dg = -1 + 20 * over;
        },
        100);
    const Point k0 = kink.origin();
    EXPECT_EQ(quasidir::line::search(kink, k0, 100, p, used), Status::kOk);
    ASSERT_GE(kink.values.size(), 3U);
    EXPECT_EQ(kink.values[0], 1);
    EXPECT_EQ(kink.values[1], 2);
    for (std::size_t i = 2; i < kink.values.size(); ++i) {
        EXPECT_GT(kink.values[i], 1);
        EXPECT_LT(kink.values[i], 2);
    }
    EXPECT_EQ(kink.slopes.front(), 1);
    EXPECT_EQ(p.t, kink.slopes.back());
    EXPECT_LE(p.f, k0.f + 1e-4 * p.t * k0.dg);
    EXPECT_LE(std::fabs(p.dg), 0.9 * std::fabs(k0.dg));
    EXPECT_FALSE(kink.starved);
}

TEST(CubicStep, InsideItsSafeguards)
{
    // On a quadratic the cubic is exact: its minimiser is t*.
    const auto c = [](double a, double b, double ts) {
        return cubicStep(a, (a - ts) * (a - ts), 2 * (a - ts), b, (b - ts) * (b - ts),
                         2 * (b - ts));
    };
    for (double tstar : {0.15, 0.3, 0.5, 0.85}) {
        EXPECT_NEAR(c(0, 1, tstar), tstar, 1e-14);
        EXPECT_NEAR(c(1, 0, tstar), tstar, 1e-14);
    }
    // Within a tenth of an end: the midpoint.
    for (double tstar : {0.01, 0.09, 0.91, 0.99}) {
        EXPECT_EQ(c(0, 1, tstar), 0.5);
    }
    EXPECT_EQ(cubicStep(0, 0, -1, 2, HUGE_VAL, 0), 1);
    EXPECT_EQ(cubicStep(0, 0, -1, 2, -4, -5), 1);  // no real minimiser
}

}  // namespace

TEST(NoiseOf, MeasuresNoiseAndNotASmoothF)
{
    // f = 1 + sigma u at 8 steps, u of deviation 1 (a fixed draw), on
    // equal and on halving steps: the estimate is within a factor 3 of sigma.
    const double u[8] = {0.31, -1.42, 0.87, 1.65, -0.54, -1.21, 0.12, 1.08};
    const double sigma = 1e-9;
    for (bool halving : {false, true}) {
        double t[8], f[8], dg[8];
        for (int i = 0; i < 8; ++i) {
            t[i] = halving ? (i == 0 ? 0 : std::ldexp(1e-6, i - 8)) : 1e-9 * i;
            f[i] = 1 + sigma * u[i];
            dg[i] = -1e-9;
        }
        const double noise = quasidir::line::noiseOf(t, f, dg, 8);
        EXPECT_LE(noise, 3 * sigma) << halving;
        EXPECT_GE(noise, sigma / 3) << halving;
    }
    // A smooth quartic along doubling steps, and noise with a slope that
    // explains f's changes: no noise.
    double t[8], f[8], dg[8];
    for (int i = 0; i < 8; ++i) {
        t[i] = i == 0 ? 0 : std::ldexp(1, i - 1);
        const double s = t[i] - 3;
        f[i] = s * s * s * s;
        dg[i] = 4 * s * s * s;
    }
    EXPECT_EQ(quasidir::line::noiseOf(t, f, dg, 8), 0);
    for (int i = 0; i < 8; ++i) {
        t[i] = 1e-9 * i;
        f[i] = 1 + sigma * u[i];
        dg[i] = -1;
    }
    EXPECT_EQ(quasidir::line::noiseOf(t, f, dg, 8), 0);
    EXPECT_EQ(quasidir::line::noiseOf(t, f, dg, 4), 0) << "fewer than 5 steps";
}
