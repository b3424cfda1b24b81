## Octave tests of lbfgs_minimize's front end: what it makes of a fun with
## or without a gradient, plot and output functions by name, what comes
## back after an error, the calls it counts and the messages of options it
## cannot use. Run with build/octave and tests/support/ on the path.
function test_lbfgs_frontend ()
endfunction

%!function [f, g] = rosen (x)
%!  f = 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%!  g = [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); 200 * (x(2) - x(1)^2)];
%!endfunction

%!function f = rosen_f (x)
%!  f = rosen (x);
%!endfunction

## Counts its calls and the outputs asked for: tally ("reset"), tally ("get")
## gives [calls, calls with two outputs]; tally ("reset", k) makes call k fail.
%!function [f, g] = tally (x, fail_at)
%!  persistent calls pairs failing
%!  if (ischar (x))
%!    f = [calls, pairs];
%!    if (strcmp (x, "reset"))
%!      calls = 0;
%!      pairs = 0;
%!      failing = 0;
%!      if (nargin > 1)
%!        failing = fail_at;
%!      endif
%!    endif
%!    return;
%!  endif
%!  calls += 1;
%!  pairs += nargout > 1;
%!  if (calls == failing)
%!    error ("my:first", "fails at call %d", calls);
%!  endif
%!  [f, g] = rosen (x);
%!endfunction

%!test  # no gradient given: fun's own where it gives one, else forward differences, said so
%! common = {"Display", "off", "MaxIter", 12};
%! [~, ~, ~, off] = lbfgs_minimize (@rosen_f, [-1.2; 1], common{:}, "GradObj", "off");
%! [~, ~, ~, on] = lbfgs_minimize (@rosen, [-1.2; 1], common{:}, "GradObj", "on");
%! said = "forward differences: fun gives f alone";
%! ## fun, its calls against GradObj off's (the first call of an anonymous fun
%! ## with two outputs tells), whether the message says so, and the run's iterations
%! cases = {
%!   @rosen_f, off.funcCount, true, off.iterations
%!   @(x) rosen_f (x), off.funcCount + 1, true, off.iterations
%!   @(x) sum ((x - 1) .^ 2) * 10 + rosen_f (x), NaN, true, NaN
%!   @rosen, on.funcCount, false, on.iterations
%!   @(x) rosen (x), on.funcCount, false, on.iterations
%!   @sumsq, NaN, true, NaN
%! };
%! for k = 1:rows (cases)
%!   [fun, calls, differenced, iterations] = cases{k, :};
%!   [x, ~, flag, out] = lbfgs_minimize (fun, [-1.2; 1], common{:});
%!   assert (! isempty (strfind (out.message, said)) == differenced, "case %d: %s", k, out.message);
%!   if (! isnan (calls))
%!     assert (isequal ([out.funcCount, out.iterations], [calls, iterations]), ...
%!             "case %d: %d calls, %d iterations", k, out.funcCount, out.iterations);
%!   endif
%! endfor
%! ## central when FiniteDifferenceType says so
%! [~, ~, ~, out] = lbfgs_minimize (@(x) rosen_f (x), [-1.2; 1], "Display", "off", ...
%!                                  "FiniteDifferenceType", "central");
%! assert (! isempty (strfind (out.message, "central differences")), out.message);

%!test  # a fun said to give a gradient that gives none is told so, after one call
%! for fun = {@(x) sum (x .^ 2), @rosen_f}
%!   try
%!     lbfgs_minimize (fun{1}, [1; 2], "Display", "off", "SpecifyObjectiveGradient", true);
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, "lbfgs_minimize:noGradient");
%!     assert (! isempty (strfind (err.message, "must return [f, g]")), err.message);
%!   end_try_catch
%! endfor

%!test  # the user's error at x0 stays the user's, and fun is called once
%! for opts = {{}, {"GradObj", "on"}, {"CheckGradients", true}}
%!   tally ("reset", 1);
%!   try
%!     lbfgs_minimize (@tally, [-1.2; 1], "Display", "off", opts{1}{:});
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, "my:first");
%!   end_try_catch
%!   assert (tally ("get"), [1, 1]);
%!   try
%!     lbfgs_minimize ("interrupted");
%!     error ("a run was kept");
%!   catch err
%!     assert (err.identifier, "lbfgs_minimize:noInterruptedRun");
%!   end_try_catch
%! endfor

%!test  # a run that fun ends counts the failing call, in every batch of differences
%! for type = {"forward", "central"}
%!   for at = [2 4 5 8 9 10 12]
%!     tally ("reset", at);
%!     try
%!       lbfgs_minimize (@tally, [-1.2; 1], "Display", "off", "GradObj", "off", ...
%!                       "FiniteDifferenceType", type{1});
%!     end_try_catch
%!     if (at > 1 + 2 * (1 + strcmp (type{1}, "central")))   # after f and g at x0
%!       [~, ~, ~, out] = lbfgs_minimize ("interrupted");
%!       assert (out.funcCount == at, "%s, call %d: %d", type{1}, at, out.funcCount);
%!       assert (out.error.identifier, "my:first");
%!       ## the count travels with the error, and is gone from what the user sees
%!       assert (! any (strcmp ({out.error.stack.name}, "lbfgs_minimize>calls of fun")));
%!     endif
%!   endfor
%! endfor

%!test  # CheckGradients' calls count in funcCount and against MaxFunEvals
%! for budget = [20 Inf]
%!   tally ("reset");
%!   [~, ~, flag, out] = lbfgs_minimize (@tally, [-1.2; 1], "Display", "off", ...
%!                                       "CheckGradients", true, "MaxFunEvals", budget);
%!   seen = tally ("get");
%!   assert (out.funcCount, seen(1));
%!   assert (out.funcCount <= budget);
%! endfor
%! assert (flag > 0 && out.funcCount > 20);

%!test  # difference steps of 0 are refused, naming the option that makes them
%! cases = {
%!   [0; 1], {"TypicalX", [0; 1]}, "TypicalX"
%!   [1; 1], {"FiniteDifferenceStepSize", 1e-300}, "FiniteDifferenceStepSize"
%!   [0; 1], {"TypicalX", 0, "FiniteDifferenceType", "central"}, "TypicalX"
%!   [0; 1], {"TypicalX", [0; 1], "CheckGradients", true, "GradObj", "on"}, "TypicalX"
%! };
%! for k = 1:rows (cases)
%!   [x0, opts, name] = cases{k, :};
%!   fun = merge (numel (opts) > 4, @rosen, @rosen_f);
%!   try
%!     lbfgs_minimize (fun, x0, "Display", "off", "GradObj", "off", opts{:});
%!     error ("case %d: no error", k);
%!   catch err
%!     assert (strcmp (err.identifier, "lbfgs_minimize:badOption"), "case %d: %s", k, err.message);
%!     assert (! isempty (strfind (err.message, name)), "case %d: %s", k, err.message);
%!   end_try_catch
%! endfor

%!test  # the messages of options that cannot be used name them as the help does
%! cases = {
%!   {"TypicalX", [1 2 3]}, "lbfgs_minimize:badOption", "TypicalX must have 1 or numel(x0) = 2"
%!   {"typicalx", [1 2 3]}, "lbfgs_minimize:badOption", "TypicalX must have"
%!   {"FinDiffRelStep", [1 2 3]}, "lbfgs_minimize:badOption", "FiniteDifferenceStepSize must have"
%!   {"HessUpdate", {"lbfgs", 0}}, "lbfgs_minimize:unsupportedOption", "m, the number of stored pairs (Memory), must be an integer >= 1; it was given 0"
%!   {"HessUpdate", {"lbfgs", 2, 3}}, "lbfgs_minimize:unsupportedOption", "has 2 elements"
%!   {"HessUpdate", "bfgs"}, "lbfgs_minimize:unsupportedOption", "no other update; it was given 'bfgs'"
%!   {"Algorithm", "trust-region"}, "lbfgs_minimize:unsupportedOption", "must be 'quasi-newton'"
%!   {"PlotFcn", "no_such_plot_function"}, "lbfgs_minimize:badOption", "no function named no_such_plot_function"
%!   {"OutputFcn", {"no_such_output_function"}}, "lbfgs_minimize:badOption", "OutputFcn: there is no function"
%! };
%! for k = 1:rows (cases)
%!   try
%!     lbfgs_minimize (@rosen, [1; 2], "Display", "off", cases{k, 1}{:});
%!     error ("case %d: no error", k);
%!   catch err
%!     assert (strcmp (err.identifier, cases{k, 2}), "case %d: %s", k, err.message);
%!     assert (! isempty (strfind (err.message, cases{k, 3})), "case %d: %s", k, err.message);
%!   end_try_catch
%! endfor

%!test  # Algorithm 'quasi-newton', as optimoptions sets it, is taken without a word
%! lastwarn ("");
%! [~, ~, flag] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "Algorithm", "quasi-newton");
%! [~, ~, flag2] = lbfgs_minimize (@rosen, [-1.2; 1], optimset ("Display", "off"), ...
%!                                 "algorithm", "Quasi-Newton");
%! assert ([flag, flag2] > 0);
%! assert (lastwarn (), "");

## Records every call: recorder () gives the calls and forgets them.
%!function stop = recorder (x, v, state)
%!  persistent calls
%!  if (nargin == 0)
%!    stop = calls;
%!    calls = {};
%!    return;
%!  endif
%!  calls(end + 1, :) = {v.iteration, state};
%!  stop = false;
%!endfunction

%!test  # output and plot functions by name: char, string, a cell of names, or handles
%! if (isempty (available_graphics_toolkits ()))
%!   warning ("no graphics toolkit: the plot functions' test is skipped");
%!   return;
%! endif
%! set (0, "defaultfigurevisible", "off");
%! quiet = warning ("off", "Octave:gnuplot-graphics");
%! unwind_protect
%!   for outfun = {"recorder", {"recorder"}, @recorder}
%!     recorder ();
%!     lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "MaxIter", 3, "OutputFcn", outfun{1});
%!     assert (rows (recorder ()), 6);
%!   endfor
%!   ## optimplotfval and the others: Octave has none, so ours draw
%!   names = {"optimplotfval", "optimplotx", "optimplotfirstorderopt", "optimplotstepsize"};
%!   for plots = {"optimplotfval", {"optimplotfval", "optimplotstepsize"}, @optimplotfval, names}
%!     [~, ~, flag, out] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "MaxIter", 4, ...
%!                                         "PlotFcns", plots{1});
%!     assert ([flag, out.iterations], [0, 4]);
%!     run = findobj (0, "type", "figure", "name", "lbfgs_minimize");
%!     curve = findobj (run(1), "Tag", "plot_fval");
%!     assert (get (curve, "XData"), 0:4);
%!     close all;
%!   endfor
%! unwind_protect_cleanup
%!   close all;
%!   warning (quiet);
%! end_unwind_protect

%!test  # the help: call forms and options first, under 80 lines, the rest in docs/fminunc.md
%! text = strsplit (help ("lbfgs_minimize"), "\n");
%! assert (numel (text) <= 80, "%d lines", numel (text));
%! assert (! isempty (strfind (strjoin (text, "\n"), "docs/fminunc.md")));
%! assert (strfind (strjoin (text, "\n"), "Options") < strfind (strjoin (text, "\n"), "Exit flags"));

%!test  # clear all or clear functions inside fun changes nothing for the running run
%! ## Last in this file: the clears take its functions too.
%! fun = @(x) clearing (x, "unset_name");
%! runs = cell (2, 4);
%! for k = 1:2
%!   opts = merge (k == 1, {{}}, {{"GradObj", "off"}}){1};
%!   [runs{k, :}] = lbfgs_minimize (fun, [-1.2; 1], "Display", "off", "MaxIter", 30, opts{:});
%! endfor
%! for k = 1:2
%!   opts = merge (k == 1, {{}}, {{"GradObj", "off"}}){1};
%!   for what = {"all", "functions"}
%!     [x, f, flag, out] = lbfgs_minimize (@(x) clearing (x, what{1}), [-1.2; 1], ...
%!                                         "Display", "off", "MaxIter", 30, opts{:});
%!     assert ({x, f, flag, out.funcCount}, {runs{k, 1:3}, runs{k, 4}.funcCount});
%!   endfor
%! endfor

%!test  # Display 'progress': iteration 0, the last iteration with its calls, then the message
%! fun = @(x) deal (100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, ...
%!                [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); 200 * (x(2) - x(1)^2)]);
%! text = evalc ("[~, ~, ~, out] = lbfgs_minimize (fun, [-1.2; 1], 'Display', 'progress');");
%! lines = strsplit (strtrim (strrep (text, "\r", "\n")), "\n");
%! lines = lines(! cellfun ("isempty", lines));
%! assert (strncmp (lines{1}, "iter 0  calls 1  f 2.420000e+01", 31), lines{1});
%! last = sprintf ("iter %d  calls %d  f ", out.iterations, out.funcCount);
%! assert (strncmp (lines{end - 1}, last, numel (last)), lines{end - 1});
%! assert (lines{end}, ["lbfgs_minimize: " out.message]);
%! assert (isempty (strfind (text, "f-count")));   # not the iteration table
