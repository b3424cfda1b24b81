## Octave tests of lbfgs_minimize through its compiled loop (private/lbfgs_driver):
## the module's defaults against the option table, several output functions
## and what each one's stop means, the optimValues that the loop hands on,
## the default budget, ObjectiveLimit at equality, and the kept run of a
## run that fails inside another one's fun. Run with build/octave and
## tests/support on the path.
function test_lbfgs_driver ()
endfunction

%!shared private_dir
%! private_dir = fullfile (fileparts (which ("lbfgs_minimize")), "private");

%!test  # the option table's defaults are the compiled loop's (MinimizeOptions)
%! here = pwd ();
%! cd (private_dir);
%! unwind_protect
%!   rows_ = option_table ();
%!   defaults = lbfgs_driver (0);
%! unwind_protect_cleanup
%!   cd (here);
%! end_unwind_protect
%! names = {"MaxIterations", "MaxFunctionEvaluations", "OptimalityTolerance", ...
%!          "FunctionTolerance", "StepTolerance", "ObjectiveLimit", "Memory"};
%! for k = 1:numel (names)
%!   table = rows_{strcmp (rows_(:, 1), names{k}), 3};
%!   if (ischar (table))
%!     ## '100*numberofvariables', which the core writes as 0
%!     assert (strcmp (table, "100*numberofvariables") && defaults(k) == 0, names{k});
%!   else
%!     assert (num2hex (table), num2hex (defaults(k)), names{k});
%!   endif
%! endfor

%!test  # several output functions: any one's true stop ends the run, a stop array only if all true
%! p = mgh_problems ();
%! never = @(x, v, state) false;
%! mixed = @(x, v, state) [v.iteration >= 3, false];
%! both = @(x, v, state) [v.iteration >= 4, true];
%! empty = @(x, v, state) [];
%! cases = {
%!   {never, both}, 4
%!   {both, never, empty}, 4
%!   {mixed, both}, 4
%!   {mixed, never}, -1
%!   {empty, never}, -1
%! };
%! for k = 1:rows (cases)
%!   [~, ~, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", ...
%!                                       "OutputFcn", cases{k, 1}, "MaxIter", 20);
%!   want = [-1, cases{k, 2}];
%!   if (cases{k, 2} < 0)
%!     want = [0, 20];
%!   endif
%!   assert (isequal ([flag, out.iterations], want), "case %d: flag %d after %d iterations", ...
%!           k, flag, out.iterations);
%! endfor

%!test  # optimValues: stepsize the length of t*d, lssteplength t, the gradient in x0's shape
%! p = mgh_problems ();
%! output_recorder ();
%! [~, ~, ~, out] = lbfgs_minimize (p(1).fun, p(1).x0', "Display", "off", "MaxIter", 6, ...
%!                                  "OutputFcn", @output_recorder);
%! calls = output_recorder ();
%! assert (calls(:, 3)', {"init", "iter", "iter", "iter", "iter", "iter", "iter", "iter", "done"});
%! for k = 1:rows (calls)
%!   [x, v, state] = calls{k, :};
%!   [~, g] = p(1).fun (x');
%!   assert (size (v.gradient), [1 2]);
%!   assert (v.gradient, g');
%!   if (strcmp (state, "iter") && v.iteration > 0)
%!     step = v.lssteplength * v.searchdirection;
%!     assert (size (v.searchdirection), [2 1]);
%!     assert (x(:), calls{k - 1, 1}(:) + step);
%!     assert (abs (v.stepsize - norm (step)) <= 4 * eps * norm (step));
%!     assert (v.lssteplength > 0 && v.lssteplength != v.stepsize);
%!   else
%!     assert ({v.searchdirection, v.lssteplength}, {[], []});
%!   endif
%! endfor
%! assert (calls{1, 2}.stepsize, 0);
%! assert (calls{end, 2}.stepsize, out.stepsize);
%! assert (out.lssteplength, calls{end - 1, 2}.lssteplength);

%!test  # MaxFunEvals' default is 100 * numel(x0), a hard budget
%! p = mgh_problems ();
%! runs = {p(1).fun, [-1200, 1000], {}
%!         p(1).fun, [-1200, 1000, -1200, 1000], {"Memory", 1, "TolFun", 0, "TolX", 0}};
%! for k = 1:rows (runs)
%!   [~, ~, flag, out] = lbfgs_minimize (runs{k, 1}, runs{k, 2}, "Display", "off", runs{k, 3}{:});
%!   budget = 100 * numel (runs{k, 2});
%!   assert ([flag, out.funcCount], [0, budget]);
%!   assert (! isempty (strfind (out.message, sprintf ("(MaxFunEvals) = %d", budget))), out.message);
%! endfor

%!test  # ObjectiveLimit: f at the limit ends the run with flag -3
%! ## From 1 the first step, -g / max|g| with t = 1, lands on x = 0, f = 0.
%! bowl1 = @(x) deal (x ^ 2, 2 * x);
%! [x, f, flag] = lbfgs_minimize (bowl1, 1, "Display", "off", "ObjectiveLimit", 0);
%! assert ([x, f, flag], [0, 0, -3]);
%! [~, ~, flag] = lbfgs_minimize (bowl1, 1, "Display", "off", "ObjectiveLimit", -eps);
%! assert (flag, 1);

%!function [f, g] = failing_inner (x)
%!  ## An f whose evaluation runs a failing lbfgs_minimize of its own and
%!  ## goes on when that one fails: Rosenbrock.
%!  try
%!    lbfgs_minimize (@(y) error ("inner:failure", "inner run failed"), [1; 2], "Display", "off");
%!  catch
%!  end_try_catch
%!  try
%!    p = mgh_problems ();
%!    lbfgs_minimize (@(y) ifelse_fail (y), p(1).x0, "Display", "off");
%!  catch
%!  end_try_catch
%!  p = mgh_problems ();
%!  [f, g] = p(1).fun (x);
%!endfunction

%!function [f, g] = ifelse_fail (x)
%!  ## Rosenbrock until x(1) > -1.1, then an error: a run with a point to keep.
%!  if (x(1) > -1.1)
%!    error ("inner:late", "inner run failed late");
%!  endif
%!  p = mgh_problems ();
%!  [f, g] = p(1).fun (x);
%!endfunction

%!function stop = ifelse_stop (yes)
%!  stop = false;
%!  if (yes)
%!    error ("outer:failure", "the outer run's output function failed");
%!  endif
%!endfunction

%!test  # a run that fails inside another one's fun does not come back when the outer run ends well
%! p = mgh_problems ();
%! [~, ~, flag] = lbfgs_minimize (@failing_inner, p(1).x0, "Display", "off", "MaxIter", 3);
%! assert (flag, 0);
%! fail ("lbfgs_minimize ('interrupted')", "No run");
%! ## When the outer run fails too, its run is the one kept.
%! try
%!   lbfgs_minimize (@failing_inner, p(1).x0, "Display", "off", "OutputFcn", ...
%!                   @(x, v, s) ifelse_stop (v.iteration == 2));
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "outer:failure");
%! end_try_catch
%! [x, ~, flag, out] = lbfgs_minimize ("interrupted");
%! assert ({flag, out.iterations, out.error.identifier}, {[], 2, "outer:failure"});

%!test  # the error of fun keeps its identifier, message and stack through the loop
%! try
%!   lbfgs_minimize (@(x) error ("my:deep", "deep %d", 7), 1, "Display", "off");
%!   error ("no error");
%! catch err
%!   assert ({err.identifier, err.message}, {"my:deep", "deep 7"});
%! end_try_catch
%! p = mgh_problems ();
%! try
%!   lbfgs_minimize (@(x) ifelse_fail (x), p(1).x0, "Display", "off");
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "inner:late");
%!   assert (any (strcmp ({err.stack.name}, "ifelse_fail")), "the stack names fun");
%! end_try_catch
%! [~, ~, ~, out] = lbfgs_minimize ("interrupted");
%! assert (out.error.message, "inner run failed late");

%!function [f, g] = keeping_fun (x)
%!  ## Keeps x as it came, and reshaped (which shares its data), beside a
%!  ## copy of its values made now.
%!  global kept_by_fun
%!  kept_by_fun(end + 1, :) = {x, reshape(x, 1, []), x + 0};
%!  p = mgh_problems ();
%!  [f, g] = p(1).fun (x);
%!endfunction

%!function stop = keeping_output (x, v, state)
%!  global kept_by_output
%!  kept_by_output(end + 1, :) = {x, v.gradient, x + 0, v.gradient + 0};
%!  stop = false;
%!endfunction

%!test  # an x (or g) that fun or an output function keeps is never written again by the run
%! global kept_by_fun kept_by_output
%! kept_by_fun = cell (0, 3);
%! kept_by_output = cell (0, 4);
%! x0 = repmat ([-1.2; 1], 20, 1);
%! lbfgs_minimize (@keeping_fun, x0, "Display", "off", "MaxIter", 8, ...
%!                 "OutputFcn", @keeping_output);
%! assert (rows (kept_by_fun) > 8);
%! assert (rows (kept_by_output) > 8);
%! for k = 1:rows (kept_by_fun)
%!   assert (kept_by_fun{k, 1}, kept_by_fun{k, 3});
%!   assert (kept_by_fun{k, 2}, kept_by_fun{k, 3}');
%! endfor
%! for k = 1:rows (kept_by_output)
%!   assert (kept_by_output{k, 1}, kept_by_output{k, 3});
%!   assert (kept_by_output{k, 2}, kept_by_output{k, 4});
%! endfor
%! assert (! isequal (kept_by_fun{1, 1}, kept_by_fun{end, 1}));
%! clear -global kept_by_fun kept_by_output
