## Octave tests of the line search and its cubic step (toolbox/private), on
## functions of one variable whose steps and slopes are known: both strong
## Wolfe conditions, the bracket, a NaN region, the budget, the rounding
## floor, and cubic_step inside its safeguards.
function test_line_search ()
endfunction

%!function p = point (fun, t)
%!  ## The point at step t of a function of t: [f, slope] = fun (t).
%!  [f, dg] = fun (t);
%!  p = struct ("t", t, "f", f, "g", dg, "dg", dg, "ok", isfinite (f) && isfinite (dg));
%!endfunction

%!function [p, used, status, trials] = search (fun, budget, moves)
%!  if (nargin < 2)
%!    budget = 100;
%!  endif
%!  if (nargin < 3)
%!    moves = @(t) true;
%!  endif
%!  [p, used, status, trials] = line_search (@(t) point (fun, t), point (fun, 0), budget, moves);
%!endfunction

%!function ok = strong_wolfe (fun, p)
%!  p0 = point (fun, 0);
%!  ok = p.t > 0 && p.f <= p0.f + 1e-4 * p.t * p0.dg && abs (p.dg) <= 0.9 * abs (p0.dg);
%!endfunction

%!shared private_dir
%! private_dir = fullfile (fileparts (which ("lbfgs_minimize")), "private");
%! addpath (private_dir);

%!test  # both conditions on quadratics whose minimiser lies before, at and after t = 1
%! for tstar = [0.05 0.3 0.51 1 3 40]
%!   fun = @(t) deal ((t - tstar) ^ 2, 2 * (t - tstar));
%!   [p, used, status] = search (fun);
%!   assert (status, "ok");
%!   assert (strong_wolfe (fun, p), "t* = %g: t = %g", tstar, p.t);
%!   assert (used <= 10);
%! endfor

%!test  # strong, not weak: at t = 1 f has dropped enough but the slope is 0.96 |f'(0)| up
%! fun = @(t) deal ((t - 0.51) ^ 2, 2 * (t - 0.51));
%! [p, ~, ~, trials] = search (fun);
%! assert (trials(1), 1);
%! assert (p.t != 1);
%! assert (abs (p.dg) <= 0.9 * abs (point (fun, 0).dg));

%!test  # sufficient decrease on a kink: f falls by 1e-5 |f'(0)| and is flat from there on
%! tau = 1e-5;
%! fun = @(t) deal (-tau * (1 - exp (-t / tau)), -exp (-t / tau));
%! [p, ~, status] = search (fun);
%! assert (status, "ok");
%! assert (strong_wolfe (fun, p));
%! assert (p.t < 1);

%!test  # a local minimum between t = 1 and 2 is bracketed when f rises from t = 1 to 2
%! ## f = -t + 1.5 exp(-9 (t - 2)^2): steep at 1 and 2, f(2) > f(1), and
%! ## falling for ever after t = 2, where the curvature condition never holds.
%! fun = @(t) deal (-t + 1.5 * exp (-9 * (t - 2) ^ 2), -1 - 27 * (t - 2) * exp (-9 * (t - 2) ^ 2));
%! [p, ~, status, trials] = search (fun);
%! assert (trials(1:2), [1 2]);
%! assert (status, "ok");
%! assert (p.t > 1 && p.t < 2, "t = %g", p.t);
%! assert (strong_wolfe (fun, p));

%!test  # expansion by doubling, within the budget
%! fun = @(t) deal (-t, -1);
%! [p, used, status, trials] = search (fun, 5);
%! assert (trials, [1 2 4 8 16]);
%! assert ([used, p.t], [5, 16]);      # the lowest point, which decreases f enough
%! assert (status, "ok");

%!test  # the budget: no acceptable point and no calls left
%! wrong = @(t) deal (t ^ 2, -1);      # a slope that does not fit f
%! [p, used, status] = search (wrong, 4);
%! assert ([used, p.t], [4, 0]);
%! assert (status, "budget");
%! [p, used, status] = search (wrong, 100);
%! assert (used <= 30);
%! assert (status, "failed");

%!function f = ifelse_nan (t)
%!  f = (t - 0.3) ^ 2;
%!  if (t > 0.5)
%!    f = NaN;
%!  endif
%!endfunction

%!test  # a NaN region beyond t = 0.5: back towards the last good point
%! fun = @(t) deal (ifelse_nan (t), 2 * (t - 0.3));
%! [p, ~, status, trials] = search (fun);
%! assert (status, "ok");
%! assert (trials(1:2), [1 0.25]);
%! assert (strong_wolfe (fun, p));
%! [~, ~, status] = search (@(t) deal (NaN, NaN), 100);
%! assert (status, "nonfinite");

%!test  # the rounding floor: f and the slope's prediction within 4 eps |f(0)|
%! [p, used, status] = search (@(t) deal (1 + 2 * eps * t, -eps));
%! assert ([used, p.t], [1, 0]);
%! assert (status, "noise");
%! [~, used] = search (@(t) deal (1 + 8 * eps * t, -eps));
%! assert (used > 1);      # t = 1 was not within the rounding
%! [p, used, status] = search (@(t) deal ((t - 3) ^ 2, 2 * (t - 3)), 10, @(t) t < 0.5);
%! assert ([used, p.t], [0, 0]);
%! assert (status, "still");

%!test  # cubic_step: the cubic's minimiser inside, the midpoint near an end or without one
%! ## On a quadratic the cubic is exact: its minimiser is t*.
%! c = @(a, b, ts) cubic_step (a, (a - ts) ^ 2, 2 * (a - ts), b, (b - ts) ^ 2, 2 * (b - ts));
%! for tstar = [0.15 0.3 0.5 0.85]
%!   assert (c (0, 1, tstar), tstar, 1e-14);
%!   assert (c (1, 0, tstar), tstar, 1e-14);
%! endfor
%! for tstar = [0.01 0.09 0.91 0.99]    # within a tenth of an end
%!   assert (c (0, 1, tstar), 0.5);
%! endfor
%! assert (cubic_step (0, 0, -1, 2, Inf, 0), 1);
%! assert (cubic_step (0, 0, -1, 2, -4, -5), 1);     # no real minimiser

