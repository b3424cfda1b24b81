## Octave tests of the demo's figure (examples/private/convergence_figure)
## on two made-up histories: each quantity on its own axes, named as it is,
## ticks over the whole range of the data, the legend in plain text beside
## the curves. Run with build/octave and build/octave/examples on the path;
## without a graphics toolkit the tests say so and pass.
function test_demo_figure ()
endfunction

## Rows [iteration, f-count, f, first-order optimality] of iterations 0 to
## 6: f from 1e3 down to 1e-25, and the optimality down to 1e-10, with a
## zero at the end; the second history ends at iteration 4, 1.5 times the
## first. f* = 2^-100, whose subtraction shows at 1e-25.
%!function [hist, hist_m, fstar] = histories ()
%!  k = (0:6)';
%!  hist = [k, k + 1, 10 .^ [3; 1; -2; -6; -11; -18; -25], [10 .^ -(0:2:10)'; 0]];
%!  hist_m = hist(1:5, :);
%!  hist_m(:, 3:4) = hist_m(:, 3:4) * 1.5;
%!  fstar = 2^-100;
%!endfunction

%!test
%! if (isempty (available_graphics_toolkits ()))
%!   warning ("no graphics toolkit: the demo's figure is not tested");
%!   return;
%! endif
%! addpath (fullfile (fileparts (which ("quasidir_demo")), "private"));
%! quiet = warning ("off", "Octave:gnuplot-graphics");
%! unwind_protect
%!   [hist, hist_m, fstar] = histories ();
%!   fig = convergence_figure (hist, hist_m, fstar, "A_title");
%!   assert (get (fig, "visible"), "off");
%!   all_axes = findobj (fig, "type", "axes");
%!   legends = findobj (fig, "type", "axes", "tag", "legend");
%!   plots = setdiff (all_axes, legends);
%!   assert ([numel(plots), numel(legends)], [2, 2]);
%!   ## top to bottom: the name, the values drawn, the decades they span
%!   [~, order] = sort (cellfun (@(p) p(2), get (plots, "position")), "descend");
%!   plots = plots(order);
%!   cases = {"first-order optimality", -(0:2:10)', log10(1.5)
%!            "f - f*", log10(10 .^ [3; 1; -2; -6; -11; -18; -25] - fstar), log10(1.5e3)};
%!   for q = 1:2
%!     ax = plots(q);
%!     [name, drawn, top] = cases{q, :};
%!     assert (get (get (ax, "ylabel"), "string"), name);
%!     lines = get (ax, "children");
%!     assert (numel (lines), 2);
%!     ## the first history's line is the longer, its style solid
%!     [~, first] = max (cellfun (@numel, get (lines, "xdata")));
%!     mine = get (lines(first), "ydata")(:);
%!     assert (mine(isfinite (mine)), drawn, 1e-12);
%!     assert (get (lines(first), "linestyle"), "-");
%!     assert (sum (isfinite (get (lines(3 - first), "ydata"))), 5);
%!     ## the axis and its ticks span the data, from the lowest decade
%!     ## (-10 or -25, the first history's) to the highest, the second's
%!     ticks = get (ax, "ytick");
%!     step = ticks(2) - ticks(1);
%!     assert (get (ax, "ylim"), ticks([1, end]));
%!     assert (ticks(1) <= min (drawn) && ticks(1) > min (drawn) - step);
%!     assert (ticks(end) >= top && ticks(end) < top + 1);
%!     assert (diff (ticks), repmat (step, 1, numel (ticks) - 1));
%!     assert (get (ax, "yticklabel")(end), {sprintf("10^{%d}", ticks(end))});
%!     assert (numel (ticks) >= 5 && numel (ticks) <= 11);
%!   endfor
%!   assert (get (get (plots(1), "title"), "string"), "A_title");
%!   assert (get (get (plots(1), "title"), "interpreter"), "none");
%!   assert (get (get (plots(2), "xlabel"), "string"), "iteration");
%!   for l = legends(:)'
%!     assert (get (l, "interpreter"), "none");
%!     assert (get (l, "location"), "eastoutside");
%!     assert (get (l, "string"), {"lbfgs_minimize", "m-code loop and two-loop"});
%!   endfor
%! unwind_protect_cleanup
%!   close all;
%!   warning (quiet);
%! end_unwind_protect
