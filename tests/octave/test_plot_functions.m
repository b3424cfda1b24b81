## Octave tests of the plot functions that lbfgs_minimize gives where the
## host has none (private/plot_fval, plot_x, plot_firstorderopt,
## plot_stepsize): what each draws in the current axes over a run, as a
## table. Run with build/octave on the path; without a graphics toolkit the
## tests say so and pass.
function test_plot_functions ()
endfunction

## The values at iteration k, x = k * [1; 2; 3].
%!function v = values (k)
%!  v = struct ("iteration", k, "funccount", k + 1, "fval", 5 - k, "firstorderopt", 10^-k, ...
%!              "stepsize", 1 / (k + 1), "gradient", [], "searchdirection", [], "lssteplength", []);
%!endfunction

## Calls fn as a run of iterations 0 to last would, in a new figure; gives
## its stops and the axes.
%!function [stops, ax] = run_of (fn, last)
%!  addpath (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%!  figure ();
%!  stops = fn ([0; 0; 0], values (0), "init");
%!  ax = gca ();
%!  assert (isempty (get (ax, "children")));    # 'init' draws nothing
%!  for k = 0:last
%!    stops(end + 1) = fn (k * [1; 2; 3], values (k), "iter");
%!  endfor
%!  stops(end + 1) = fn (last * [1; 2; 3], values (last), "done");
%!endfunction

%!function skip = no_graphics ()
%!  skip = isempty (available_graphics_toolkits ());
%!  if (skip)
%!    warning ("no graphics toolkit: the plot function tests are skipped");
%!  endif
%!  set (0, "defaultfigurevisible", "off");
%!  warning ("off", "Octave:gnuplot-graphics");   # the toolkit's advice, not ours
%!endfunction

%!test  # each line plot: one point per iteration on one line, its title and labels
%! if (no_graphics ())
%!   return;
%! endif
%! ## name, y scale, the points after iterations 0 to 3, title, y label
%! cases = {
%!   "plot_fval", "linear", 0:3, [5 4 3 2], "Current function value: 2", "Function value"
%!   "plot_firstorderopt", "log", 0:3, 10 .^ -(0:3), "First-order optimality: 0.001", ...
%!       "First-order optimality"
%!   "plot_stepsize", "log", 1:3, 1 ./ (2:4), "Step size: 0.25", "Step size"
%! };
%! unwind_protect
%!   for c = 1:rows (cases)
%!     [name, scale, xs, ys, heading, label] = cases{c, :};
%!     [stops, ax] = run_of (str2func (name), 3);
%!     assert (stops, false (1, 6));
%!     line = get (ax, "children");
%!     assert (numel (line), 1, name);
%!     assert ({get(line, "type"), get(line, "tag")}, {"line", name});
%!     assert (get (line, "xdata"), xs);
%!     assert (get (line, "ydata"), ys, 4 * eps);
%!     assert (get (ax, "yscale"), scale);
%!     assert (get (get (ax, "title"), "string"), heading);
%!     assert (get (get (ax, "xlabel"), "string"), "Iteration");
%!     assert (get (get (ax, "ylabel"), "string"), label);
%!     ## a second run in the same axes starts its line again
%!     fn = str2func (name);
%!     fn ([1; 1; 1], values (0), "iter");
%!     fn ([1; 1; 1], values (1), "iter");
%!     line = get (ax, "children");
%!     assert (numel (line), 1);
%!     assert (get (line, "xdata"), xs(xs <= 1));
%!   endfor
%! unwind_protect_cleanup
%!   close all;
%! end_unwind_protect

%!test  # plot_x: a bar per variable, updated to the current point
%! if (no_graphics ())
%!   return;
%! endif
%! unwind_protect
%!   [stops, ax] = run_of (@plot_x, 4);
%!   assert (stops, false (1, 7));
%!   bars = findobj (ax, "tag", "plot_x");
%!   assert (numel (bars), 1);
%!   assert (get (bars, "ydata"), [4 8 12]);
%!   assert (get (get (ax, "title"), "string"), "Current point, iteration 4");
%!   assert (get (get (ax, "xlabel"), "string"), "Number of variables: 3");
%! unwind_protect_cleanup
%!   close all;
%! end_unwind_protect

%!test  # a log axis leaves out a value it cannot show, and the line goes on
%! if (no_graphics ())
%!   return;
%! endif
%! addpath (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%! unwind_protect
%!   figure ();
%!   for k = 0:2
%!     v = values (k);
%!     v.firstorderopt = [1, 0, 1e-3](k + 1);
%!     plot_firstorderopt ([], v, "iter");
%!   endfor
%!   line = findobj (gca, "tag", "plot_firstorderopt");
%!   assert ({get(line, "xdata"), get(line, "ydata")}, {[0 2], [1 1e-3]});
%! unwind_protect_cleanup
%!   close all;
%! end_unwind_protect
