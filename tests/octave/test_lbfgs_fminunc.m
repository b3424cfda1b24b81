## Octave tests of lbfgs_minimize against a script written for fminunc: each
## of fminunc's conventions that lbfgs_minimize follows, as such a script
## uses it, with the identifier of each refusal and warning. Run with
## build/octave and tests/support/ on the path.
function test_lbfgs_fminunc ()
endfunction

%!function [f, g] = rosen (x)
%!  f = 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%!  g = [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); 200 * (x(2) - x(1)^2)];
%!endfunction

## f alone, counting its calls: counted_f ("reset") starts again,
## counted_f ("get") gives the count.
%!function f = counted_f (x)
%!  persistent calls
%!  if (ischar (x))
%!    f = calls;
%!    if (strcmp (x, "reset"))
%!      calls = 0;
%!    endif
%!    return;
%!  endif
%!  calls += 1;
%!  f = rosen (x);
%!endfunction

## Records every call: recorder () gives the calls and forgets them.
%!function stop = recorder (x, v, state)
%!  persistent calls
%!  stop = false;
%!  if (nargin == 0)
%!    stop = calls;
%!    calls = {};
%!    return;
%!  endif
%!  calls(end + 1, :) = {x, v, state, get(0, "currentfigure")};
%!endfunction

%!function out = run_out (varargin)
%!  [~, ~, ~, out] = lbfgs_minimize (@rosen, [-1.2; 1], varargin{:}, "Display", "off");
%!endfunction

## Options

%!test  # the last of a repeated name counts, in any case; in a struct then pairs too
%! assert (run_out ("MaxIter", 1, "MaxIter", 3).iterations, 3);
%! assert (run_out ("maxiter", 5, "MaxIter", 2).iterations, 2);
%! assert (run_out ("MaxIter", 2, "MaxIter", []).iterations > 2);   # unset again
%! opts = optimset ("MaxIter", 1, "TolFun", 1e-2);
%! out = run_out (opts, "MaxIter", 4);
%! assert (out.iterations, 4);
%! out = run_out (opts, "MaxIter", 100);          # the struct's TolFun is kept
%! assert (out.firstorderopt <= 1e-2 && out.firstorderopt > 1e-6);
%! ## the pairs override the struct's, under another name of the same option
%! assert (run_out (struct ("MaxIterations", 1), "MaxIter", 3).iterations, 3);

%!error id=lbfgs_minimize:conflictingOptions run_out ("TolX", 1e-3, "StepTolerance", 1e-4)
%!error id=lbfgs_minimize:conflictingOptions run_out ("MaxIter", 2, "MaxIterations", 3, "MaxIter", 2)
%!error id=lbfgs_minimize:badOption run_out (optimset ("MaxIter", 1), "MaxIter")
%!error id=lbfgs_minimize:badOption run_out ("MaxIter", 1, optimset ("MaxIter", 1))

%!test  # HessUpdate {'lbfgs', m} is Memory m, the same run; 'lbfgs' alone the default
%! [x3, f3, ~, o3] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "Memory", 3);
%! [x, f, ~, o] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "HessUpdate", {"lbfgs", 3});
%! assert ({x, f, o.funcCount, o.algorithm}, {x3, f3, o3.funcCount, o3.algorithm});
%! assert (! isempty (strfind (o.algorithm, "m = 3")));
%! assert (! isempty (strfind (run_out ("HessUpdate", "lbfgs").algorithm, "m = 10")));
%! assert (! isempty (strfind (run_out (struct ("HessUpdate", "lbfgs")).algorithm, "m = 10")));

%!error id=lbfgs_minimize:unsupportedOption run_out ("HessUpdate", "bfgs")
%!error id=lbfgs_minimize:unsupportedOption run_out (struct ("HessUpdate", "dfp"))
%!error id=lbfgs_minimize:unsupportedOption run_out ("HessUpdate", {"bfgs", 3})
%!error id=lbfgs_minimize:conflictingOptions run_out ("HessUpdate", {"lbfgs", 3}, "Memory", 5)

%!warning id=lbfgs_minimize:ignoredOption run_out ("DiffMaxChange", 0.1);
%!warning id=lbfgs_minimize:ignoredOption run_out (struct ("DiffMinChange", 1e-8));
%!test  # one warning per call, naming every ignored option; none for a used one
%! text = evalc ("run_out ('DiffMaxChange', 0.1, 'DiffMinChange', 1e-8, 'UseParallel', false);");
%! assert (numel (strfind (text, "does not use")), 1, text);
%! assert (! isempty (strfind (text, "DiffMaxChange")) && ! isempty (strfind (text, "UseParallel")));
%! lastwarn ("");
%! text = evalc ("run_out ('TypicalX', [1; 1], 'PlotFcn', {}, 'CheckGradients', 'off');");
%! assert ({text, lastwarn()}, {"", ""});

%!error id=lbfgs_minimize:unknownOption run_out ("OutputFcns", @(x, v, s) false)
%!error id=lbfgs_minimize:unknownOption run_out ("MaxIters", 3)

## Gradients

%!function [g, calls] = forward_by_hand (x, rel, typical)
%!  ## fminunc's forward difference at x, as a script would compute it.
%!  calls = 1 + numel (x);
%!  g = zeros (numel (x), 1);
%!  f = rosen (x);
%!  for i = 1:numel (x)
%!    h = rel * merge (x(i) >= 0, 1, -1) * max (abs (x(i)), typical);
%!    up = x;
%!    up(i) += h;
%!    g(i) = (rosen (up) - f) / (up(i) - x(i));
%!  endfor
%!endfunction

%!function g = central_by_hand (x, rel, typical)
%!  g = zeros (numel (x), 1);
%!  for i = 1:numel (x)
%!    h = rel * merge (x(i) >= 0, 1, -1) * max (abs (x(i)), typical);
%!    up = x;
%!    up(i) += h;
%!    down = x;
%!    down(i) -= (up(i) - x(i));
%!    g(i) = (rosen (up) - rosen (down)) / (up(i) - down(i));
%!  endfor
%!endfunction

%!test  # no gradient from fun: forward and central differences solve it, every call counted
%! for type = {"forward", "central"}
%!   counted_f ("reset");
%!   [x, f, flag, out] = lbfgs_minimize (@counted_f, [-1.2; 1], "SpecifyObjectiveGradient", false, ...
%!                                       "FiniteDifferenceType", type{1}, "MaxFunEvals", 2000, ...
%!                                       "TolFun", 1e-6, "Display", "off");
%!   assert (out.funcCount, counted_f ("get"));
%!   assert (flag > 0, "%s: flag %d", type{1}, flag);
%!   assert (norm (x - [1; 1], Inf) < 1e-3, type{1});
%! endfor
%! ## at the defaults, forward differences end with g within its error in
%! ## the default budget, x to 1e-6; central ones, at 5 calls a gradient,
%! ## in 250 calls (the exact gradient's run takes 40 and 8 steps of f
%! ## alone), x to 1e-8
%! for c = {{"forward", 200, 1e-6}, {"central", 250, 1e-8}}
%!   [type, budget, off] = c{1}{:};
%!   counted_f ("reset");
%!   [x, ~, flag, out] = lbfgs_minimize (@counted_f, [-1.2; 1], "SpecifyObjectiveGradient", false, ...
%!                                       "FiniteDifferenceType", type, "MaxFunEvals", budget, ...
%!                                       "Display", "off");
%!   assert (out.funcCount, counted_f ("get"));
%!   assert (flag == 1, "%s: flag %d, %s", type, flag, out.message);
%!   assert (out.funcCount <= budget, type);
%!   assert (norm (x - [1; 1], Inf) <= off, "%s: x off by %g", type, norm (x - [1; 1], Inf));
%! endfor
%! ## GradObj 'off', optimset's name, as an fminunc script gives it
%! counted_f ("reset");
%! [~, ~, ~, out] = lbfgs_minimize (@counted_f, [-1.2; 1], optimset ("GradObj", "off", "Display", "off"));
%! assert (out.funcCount, counted_f ("get"));

%!test  # MaxFunctionEvaluations bounds every call of fun, the default 100*n too
%! for budget = [1 2 3 4 25 100]
%!   for type = {"forward", "central"}
%!     counted_f ("reset");
%!     [~, ~, flag, out] = lbfgs_minimize (@counted_f, [-1.2; 1], "GradObj", "off", "Display", "off", ...
%!                                         "MaxFunEvals", budget, "FinDiffType", type{1});
%!     cost = 1 + 2 * (1 + strcmp (type{1}, "central"));
%!     assert (out.funcCount, counted_f ("get"));
%!     ## at least the f and g at x0; no more than the budget beyond that
%!     assert (out.funcCount <= max (budget, cost), "%s, budget %d: %d calls", type{1}, budget, out.funcCount);
%!     assert (flag, 0);
%!     assert (! isempty (strfind (out.message, sprintf ("(MaxFunEvals) = %d", budget))), out.message);
%!   endfor
%! endfor
%! counted_f ("reset");
%! [~, ~, flag, out] = lbfgs_minimize (@counted_f, [-1200; 1000], "GradObj", "off", "Display", "off");
%! assert (counted_f ("get"), out.funcCount);
%! assert (out.funcCount <= 200);

%!test  # the gradient seen at x0 is the difference of fminunc's steps, to the bit
%! x0 = [-1.2; 0];              # 0 takes the + step
%! ## options, the relative step forward and central, TypicalX
%! cases = {
%!   {}, sqrt(eps), eps^(1/3), 1
%!   {"FiniteDifferenceStepSize", 1e-4}, 1e-4, 1e-4, 1
%!   {"TypicalX", [100; 100]}, sqrt(eps), eps^(1/3), 100
%!   {"TypicalX", 100, "FinDiffRelStep", 1e-5}, 1e-5, 1e-5, 100
%! };
%! for k = 1:rows (cases)
%!   for type = {"forward", "central"}
%!     recorder ();
%!     lbfgs_minimize (@counted_f, x0, "GradObj", "off", "FiniteDifferenceType", type{1}, ...
%!                     "MaxIter", 0, "OutputFcn", @recorder, "Display", "off", cases{k, 1}{:});
%!     calls = recorder ();
%!     if (strcmp (type{1}, "forward"))
%!       want = forward_by_hand (x0, cases{k, 2}, cases{k, 4});
%!     else
%!       want = central_by_hand (x0, cases{k, 3}, cases{k, 4});
%!     endif
%!     assert (isequal (calls{1, 2}.gradient, want), "case %d, %s", k, type{1});
%!   endfor
%! endfor

%!function [f, g] = wrong_g (x)
%!  [f, g] = rosen (x);
%!  g(2) *= 1.01;
%!endfunction

%!error <worst relative difference is [0-9.e-]+, at element 2> lbfgs_minimize (@wrong_g, [-1.2; 1], "CheckGradients", true, "Display", "off")
%!error id=lbfgs_minimize:gradientCheckFailed lbfgs_minimize (@wrong_g, [-1.2; 1], optimset ("DerivativeCheck", "on"))
%!test  # a right gradient passes silently; the check's calls count, 2n + 1
%! [x1, f1, flag1, out1] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off");
%! lastwarn ("");
%! text = evalc ("[x, f, flag, out] = lbfgs_minimize (@rosen, [-1.2; 1], 'Display', 'off', 'CheckGradients', true);");
%! assert ({text, lastwarn(), x, f, flag}, {"", "", x1, f1, flag1});
%! assert (out.funcCount, out1.funcCount + 5);
%! ## a gradient off by less than the cut passes too
%! lbfgs_minimize (@(x) deal (rosen (x), [1 + 1e-9; 1] .* nthargout (2, @rosen, x)), [-1.2; 1], ...
%!                 "CheckGradients", "on", "Display", "off");

%!function [f, g] = counted_bowl (x)
%!  ## sum (x.^2) and its gradient, counting its calls as counted_f does.
%!  persistent calls
%!  if (ischar (x))
%!    f = calls;
%!    if (strcmp (x, "reset"))
%!      calls = 0;
%!    endif
%!    return;
%!  endif
%!  calls += 1;
%!  f = sum (x(:) .^ 2);
%!  g = 2 * x;
%!endfunction

%!test  # CheckGradients' calls are within MaxFunEvals, even where they alone would pass it
%! ## n = 12: the check is 2n + 1 = 25 calls, beyond MaxFunEvals 20; n = 2, 5 beyond 3
%! for c = {[12, 20], [2, 3], [2, 20]}
%!   [n, most] = num2cell (c{1}){:};
%!   counted_bowl ("reset");
%!   err = [];
%!   try
%!     [~, ~, ~, out] = lbfgs_minimize (@counted_bowl, (1:n)', "CheckGradients", true, ...
%!                                      "MaxFunEvals", most, "Display", "off");
%!   catch err
%!   end_try_catch
%!   if (isempty (err))
%!     assert (out.funcCount, counted_bowl ("get"));
%!   else                 # or refused, by an identifier of ours
%!     assert (strncmp (err.identifier, "lbfgs_minimize:", 15), err.message);
%!   endif
%!   assert (counted_bowl ("get") <= most, "n = %d: %d calls, MaxFunEvals %d", n, ...
%!           counted_bowl ("get"), most);
%! endfor

## Output and plot functions

%!test  # a history recorded at 'iter', as fminunc scripts keep one, starts at x0
%! recorder ();
%! [x, ~, ~, out] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "OutputFcn", @recorder);
%! calls = recorder ();
%! iters = calls(strcmp (calls(:, 3), "iter"), :);
%! assert (rows (iters), out.iterations + 1);
%! assert (iters{1, 1}, [-1.2; 1]);
%! assert (cellfun (@(v) v.iteration, iters(:, 2))', 0:out.iterations);
%! assert (iters{end, 1}, x);
%! assert (calls(:, 3)', [{"init"}, repmat({"iter"}, 1, out.iterations + 1), {"done"}]);
%! ## a stop at iteration 0 ends the run there, after one call of fun
%! [~, ~, flag, out] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "OutputFcn", ...
%!                                     @(x, v, state) strcmp (state, "iter"));
%! assert ([flag, out.iterations, out.funcCount], [-1, 0, 1]);

%!function stop = make_current (fig)
%!  set (0, "currentfigure", fig);
%!  stop = false;
%!endfunction

%!test  # PlotFcn: called as an output function, in one figure of the run's own
%! if (isempty (available_graphics_toolkits ()))
%!   warning ("no graphics toolkit: the PlotFcn test is skipped");
%!   return;
%! endif
%! set (0, "defaultfigurevisible", "off");
%! quiet = warning ("off", "Octave:gnuplot-graphics");   # the toolkit's advice, not ours
%! unwind_protect
%!   other = figure ();
%!   before = get (0, "children");
%!   recorder ();
%!   ## an output function that makes another figure current before each plot
%!   away = @(x, v, s) make_current (other);
%!   [~, ~, ~, out] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "PlotFcn", @recorder, ...
%!                                    "OutputFcn", away, "MaxIter", 5);
%!   calls = recorder ();
%!   made = setdiff (get (0, "children"), before);
%!   assert (numel (made), 1);
%!   assert (get (made, "name"), "lbfgs_minimize");
%!   assert ([calls{:, 4}], repmat (made, 1, rows (calls)));
%!   assert (calls(:, 3)', {"init", "iter", "iter", "iter", "iter", "iter", "iter", "done"});
%!   ## PlotFcns, optimset's name, with an output function beside it; a stop ends the run
%!   [~, ~, flag, out] = lbfgs_minimize (@rosen, [-1.2; 1], struct ("Display", "off", ...
%!                                       "PlotFcns", @(x, v, s) v.iteration >= 2, ...
%!                                       "OutputFcn", @(x, v, s) false));
%!   assert ([flag, out.iterations], [-1, 2]);
%!   ## a PlotFcn alone: no output function, no 'iter' display
%!   recorder ();
%!   lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off", "PlotFcn", @recorder, "MaxIter", 3);
%!   calls = recorder ();
%!   assert (calls(:, 3)', {"init", "iter", "iter", "iter", "iter", "done"});
%! unwind_protect_cleanup
%!   close all;
%!   warning (quiet);
%! end_unwind_protect

## Call forms

%!test  # the problem struct, as fminunc takes it: the same run
%! [x1, f1, flag1, out1] = lbfgs_minimize (@rosen, [-1.2; 1], optimset ("Display", "off", "MaxIter", 7));
%! problem = struct ("objective", @rosen, "x0", [-1.2; 1], ...
%!                   "options", optimset ("Display", "off", "MaxIter", 7), "solver", "fminunc");
%! [x, f, flag, out] = lbfgs_minimize (problem);
%! assert ({x, f, flag, out}, {x1, f1, flag1, out1});
%! assert (out.iterations, 7);
%! problem.solver = "lbfgs_minimize";
%! assert (lbfgs_minimize (problem), x1);
%! problem = rmfield (problem, "solver");
%! problem.options = [];
%! assert (! isempty (evalc ("lbfgs_minimize (problem);")));     # Display 'final', the default

%!test  # [] as the options: none, alone or before name-value pairs
%! [x1, f1, flag1, out1] = lbfgs_minimize (@rosen, [-1.2; 1], "Display", "off");
%! [x, f, flag, out] = lbfgs_minimize (@rosen, [-1.2; 1], [], "Display", "off");
%! assert ({x, f, flag, out}, {x1, f1, flag1, out1});
%! text = evalc ("[x, f, flag, out] = lbfgs_minimize (@rosen, [-1.2; 1], []);");
%! assert ({x, f, flag, out}, {x1, f1, flag1, out1});
%! assert (! isempty (strfind (text, out1.message)));   # Display 'final', the default
%! [~, ~, flag, out] = lbfgs_minimize (@rosen, [-1.2; 1], [], "MaxIter", 3, "Display", "off");
%! assert ([flag, out.iterations], [0, 3]);

%!error id=lbfgs_minimize:badSolver lbfgs_minimize (struct ("objective", @rosen, "x0", [1; 1], "solver", "fmincon"))
%!error id=lbfgs_minimize:badInput lbfgs_minimize (struct ("objective", @rosen))
%!error id=lbfgs_minimize:badInput lbfgs_minimize (struct ("objective", {@rosen, @rosen}, "x0", 1))

%!test  # fun as a function's name, char or string
%! here = fileparts (which ("test_lbfgs_fminunc"));
%! addpath (fullfile (here, "stand_ins"));
%! unwind_protect
%!   [x1, f1] = lbfgs_minimize (@sumsq, [3; 4], "GradObj", "off", "Display", "off");
%!   [x, f, ~, out] = lbfgs_minimize ("sumsq", [3; 4], "GradObj", "off", "Display", "off");
%!   assert ({x, f}, {x1, f1});
%!   assert (out.iterations > 0);
%!   [x, f] = lbfgs_minimize (string ("sumsq"), [3; 4], "GradObj", "off", "Display", "off");
%!   assert ({x, f}, {x1, f1});
%! unwind_protect_cleanup
%!   rmpath (fullfile (here, "stand_ins"));
%! end_unwind_protect

%!error id=lbfgs_minimize:badInput lbfgs_minimize ("no_such_function_here", [3; 4])
%!error id=lbfgs_minimize:tooManyOutputs [a, b, c, d, e, f] = lbfgs_minimize (@(x) error ("my:called", "called"), 1)

## Reporting

%!test  # one first-order optimality: the message, the 'iter' table, optimValues and output
%! ## the minimum at (30, -40), where max|g| and max|g| * max|x| differ by 40 times
%! fun = @(x) deal (sum (cosh (x - [30; -40])), sinh (x - [30; -40]));
%! recorder ();
%! text = evalc ("[x, ~, ~, out] = lbfgs_minimize (fun, [29; -41], 'Display', 'iter-detailed', 'TolFun', 1e-3, 'OutputFcn', @recorder);");
%! calls = recorder ();
%! [~, g] = fun (x);
%! assert (out.firstorderopt, max (abs (g)) * max (1, max (abs (x))));
%! assert (calls{end, 2}.firstorderopt, out.firstorderopt);
%! for k = 1:rows (calls)
%!   [~, g] = fun (calls{k, 1});
%!   assert (calls{k, 2}.firstorderopt, max (abs (g)) * max (1, max (abs (calls{k, 1}))));
%! endfor
%! tested = regexp (text, "The first-order optimality, ([^,]+), is at most", "tokens", "once");
%! shown = regexp (text, "f = \\S+, first-order optimality ([^,]+),", "tokens", "once");
%! assert (str2double ({tested{1}, shown{1}}), str2double (sprintf ("%.3g", out.firstorderopt)) * [1 1]);
%! rows_ = regexp (text, '^ +(\d+) +\d+ +\S+ +(\S+)', "tokens", "lineanchors");
%! assert (str2double (rows_{end}{2}), str2double (sprintf ("%.4e", out.firstorderopt)));

%!test  # the 'iter' table's stepsize column is optimValues.stepsize, not the step's t
%! recorder ();
%! text = evalc ("[~, ~, ~, out] = lbfgs_minimize (@rosen, [-1.2; 1], 'Display', 'iter', 'MaxIter', 8, 'OutputFcn', @recorder);");
%! calls = recorder ();
%! iters = calls(strcmp (calls(:, 3), "iter"), :);
%! shown = regexp (text, '^ +(\d+) +\d+ +\S+ +\S+ +(\S+)$', "tokens", "lineanchors");
%! assert (numel (shown), out.iterations);
%! differs = false;
%! for k = 1:numel (shown)
%!   v = iters{k + 1, 2};
%!   assert (str2double (shown{k}{1}), v.iteration);
%!   assert (shown{k}{2}, sprintf ("%.3e", v.stepsize));
%!   differs = differs || ! strcmp (shown{k}{2}, sprintf ("%.3e", v.lssteplength));
%! endfor
%! assert (differs, "the stepsize and lssteplength columns would look alike");
%! assert (shown{end}{2}, sprintf ("%.3e", out.stepsize));

%!function f = failing_f (x, after)
%!  ## f alone, raising an error at call number after.
%!  persistent calls
%!  if (ischar (x))
%!    calls = 0;
%!    return;
%!  endif
%!  calls += 1;
%!  if (calls == after)
%!    error ("my:failure", "failed at call %d", calls);
%!  endif
%!  f = rosen (x);
%!endfunction

%!test  # a run kept after an error counts every call of fun, the failing one too
%! for after = [4 7 20]          # after the f and g at x0, 3 calls
%!   failing_f ("reset");
%!   try
%!     lbfgs_minimize (@(x) failing_f (x, after), [-1.2; 1], "GradObj", "off", "Display", "off");
%!   catch err
%!     assert (err.identifier, "my:failure");
%!     assert (! isempty (strfind (err.message, sprintf ("after %d calls of fun", after))), err.message);
%!   end_try_catch
%!   [~, ~, ~, out] = lbfgs_minimize ("interrupted");
%!   assert (out.funcCount, after);
%! endfor
