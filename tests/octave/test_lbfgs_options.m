## Octave tests of lbfgs_minimize's options, its errors and a run kept after
## an error: every option name, old and new, each refusal by identifier, the
## help's option list against the option table, options objects, and what a
## wrong fun is told. Run with build/octave and testing/ on the path.
function test_lbfgs_options ()
endfunction

%!function [f, g] = bowl (x)
%!  f = sum (x(:) .^ 2);
%!  g = 2 * x;
%!endfunction

%!function out = run_out (varargin)
%!  [~, ~, ~, out] = lbfgs_minimize (@bowl, [1; 2], "Display", "off", varargin{:});
%!endfunction

%!shared rows_
%! addpath (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%! rows_ = option_table ();

%!test  # the help lists every row of the option table, with its older names and default
%! text = help ("lbfgs_minimize");
%! listed = regexp (text, '^ {5}(\w[\w ,()]*?)   (\S+)$', "tokens", "lineanchors");
%! listed = vertcat (listed{:});
%! names = regexp (listed(:, 1), '\w+', "match");
%! assert (cellfun (@(c) c{1}, names, "UniformOutput", false), rows_(:, 1));
%! for r = 1:rows (rows_)
%!   assert (isequal (names{r}(2:end), reshape (rows_{r, 2}, 1, [])), rows_{r, 1});
%!   default = rows_{r, 3};
%!   if (ischar (default))
%!     default = ["'" default "'"];
%!   elseif (iscell (default))
%!     default = "{}";
%!   elseif (islogical (default))
%!     default = merge (default, "true", "false");
%!   elseif (isempty (default))
%!     default = "[]";
%!   else
%!     assert (str2double (listed{r, 2}) == default, rows_{r, 1});
%!     continue;
%!   endif
%!   assert (strcmp (listed{r, 2}, default), rows_{r, 1});
%! endfor

%!test  # every name, old and new, in any case, sets its option
%! p = mgh_problems ();
%! for name = {"MaxIter", "MaxIterations", "maxiterations"}
%!   [~, ~, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", name{1}, 3);
%!   assert (isequal ([flag, out.iterations], [0, 3]), name{1});
%! endfor
%! for name = {"MaxFunEvals", "MaxFunctionEvaluations"}
%!   [~, ~, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", name{1}, 6);
%!   assert (flag == 0 && out.funcCount <= 6, name{1});
%! endfor
%! for name = {"TolFun", "OptimalityTolerance"}
%!   [~, ~, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", name{1}, 1e-2);
%!   assert (flag == 1, name{1});
%! endfor
%! for name = {"TolX", "StepTolerance"}
%!   [~, ~, flag] = lbfgs_minimize (@(x) deal (sum ([1; 100] .* x .^ 2), [2; 200] .* x), [1; 1], ...
%!                                  "Display", "off", "TolFun", 0, name{1}, 1e-2);
%!   assert (flag == 2, name{1});
%! endfor
%! [~, ~, flag] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", "OptimalityTolerance", 0, ...
%!                                "FunctionTolerance", 1e-20, "TolX", 0);
%! assert (flag, 5);
%! [~, ~, flag] = lbfgs_minimize (@bowl, [1; 2], "Display", "off", "ObjectiveLimit", 1);
%! assert (flag, -3);
%! for name = {"GradObj", "SpecifyObjectiveGradient"}
%!   assert (run_out (name{1}, "on").iterations > 0);
%! endfor
%! assert (run_out ("Memory", 1).algorithm, "L-BFGS, memory m = 1, directions from quasidir");
%! assert (run_out ("Direction", "quasidir").algorithm, "L-BFGS, memory m = 10, directions from quasidir");

%!test  # MaxFunEvals as optimset ('fminunc') has it: '100*numberofvariables', any case
%! p = mgh_problems ();
%! opts = optimset ("MaxFunEvals", "100*numberOfVariables", "Display", "off", "TolFun", 0, "TolX", 0);
%! [~, ~, ~, out] = lbfgs_minimize (@(x) p(1).fun (x), p(1).x0, opts);
%! assert (out.funcCount <= 200);
%! [~, ~, flag, out] = lbfgs_minimize (p(6).fun, p(6).x0, "MaxFunEvals", "100*numberofvariables", ...
%!                                     "TolFun", 0, "TolX", 0, "Memory", 1, "Display", "off");
%! assert (out.funcCount <= 1000);

%!test  # a pair given twice agrees or is refused
%! assert (run_out ("TolFun", 1e-3, "OptimalityTolerance", 1e-3).iterations > 0);
%! assert (run_out ("MaxIter", [], "MaxIterations", 0).iterations, 0);
%! pairs = {"MaxIter", "MaxIterations"; "MaxFunEvals", "MaxFunctionEvaluations"; ...
%!          "TolFun", "OptimalityTolerance"; "TolFun", "FunctionTolerance"; ...
%!          "TolX", "StepTolerance"; "GradObj", "SpecifyObjectiveGradient"};
%! values = {2, 3; 20, 30; 1e-3, 1e-4; 1e-3, 1e-4; 1e-3, 1e-4; "on", "off"};
%! for k = 1:rows (pairs)
%!   try
%!     run_out (pairs{k, 1}, values{k, 1}, pairs{k, 2}, values{k, 2});
%!     error ("no error for %s and %s", pairs{k, :});
%!   catch err
%!     assert (strcmp (err.identifier, "lbfgs_minimize:conflictingOptions"), "%s: %s", pairs{k, 1}, err.message);
%!   end_try_catch
%!   try
%!     lbfgs_minimize (@bowl, [1; 2], struct (pairs{k, 2}, values{k, 2}, pairs{k, 1}, values{k, 1}));
%!     error ("no error for %s and %s in a struct", pairs{k, :});
%!   catch err
%!     assert (strcmp (err.identifier, "lbfgs_minimize:conflictingOptions"), "%s: %s", pairs{k, 1}, err.message);
%!   end_try_catch
%! endfor

%!test  # pairs read as the same options in a struct: the usual pairs' short way agrees
%! cases = {{"MaxIterations", 0, "Display", "off"}, ...
%!          {"display", "NONE", "MaxIter", int8(3), "gradobj", "on"}, ...
%!          {"OptimalityTolerance", single(1e-3), "FiniteDifferenceType", "Central", ...
%!           "DerivativeCheck", 1, "memory", 5, "ObjectiveLimit", -3}, ...
%!          {"StepTolerance", 0, "MaxFunEvals", "100*NumberOfVariables", ...
%!           "Direction", "QUASIDIR", "SpecifyObjectiveGradient", false, "MaxIter", Inf}, ...
%!          {"TolFun", 1e-3, "Display", "iter"}, {"Display", "off", "TypicalX", [1 2]}, ...
%!          {"MaxIter", [], "FunctionTolerance", 1e-5}, {"tolfun", int32(0), "TolX", 1e-3}, ...
%!          {"Display", "off", "TolFun", 1e-3, "OptimalityTolerance", 1e-3}};
%! for c = 1:numel (cases)
%!   pairs = cases{c};
%!   assert (isequal (parse_options (pairs, 2), parse_options ({struct(pairs{:})}, 2)), ...
%!           "case %d", c);
%! endfor

%!function text = printed (fun, x0, varargin)
%!  text = evalc ("lbfgs_minimize (fun, x0, varargin{:});");
%!endfunction

%!test  # Display: each value prints what it says; 'final' is the default
%! p = mgh_problems ();
%! run = @(varargin) printed (p(1).fun, p(1).x0, varargin{:});
%! ## value, lines that must be there, of a converged run and of one cut short
%! cases = {
%!   {}, 1, 0, 1, 1
%!   {"Display", "final"}, 1, 0, 1, 1
%!   {"Display", "final-detailed"}, 2, 0, 2, 1
%!   {"Display", "notify"}, 0, 0, 1, 1
%!   {"Display", "notify-detailed"}, 0, 0, 2, 1
%!   {"Display", "iter"}, 1, 1, 1, 1
%!   {"Display", "iter-detailed"}, 2, 1, 2, 1
%!   {"Display", "off"}, 0, 0, 0, 0
%!   {"Display", "none"}, 0, 0, 0, 0
%! };
%! for k = 1:rows (cases)
%!   [opts, done_lines, table, cut_lines] = cases{k, 1:4};
%!   text = run (opts{:});
%!   assert (numel (strfind (text, "lbfgs_minimize: ")) == done_lines, "case %d", k);
%!   assert (isempty (strfind (text, "f-count")) == (table == 0), "case %d", k);
%!   text = run (opts{:}, "MaxIter", 2);
%!   assert (numel (strfind (text, "lbfgs_minimize: ")) == cut_lines, "case %d", k);
%! endfor

%!test  # the detailed line gives the first-order optimality that the stopping test used
%! ## f is 12 at the minimum, where a measure relative to f would read 12 times smaller
%! fun = @(x) deal (sum (cosh (x - 3)) + 10, sinh (x - 3));
%! text = printed (fun, [1; 2], "Display", "final-detailed", "OptimalityTolerance", 1e-2);
%! tested = regexp (text, "The first-order optimality, ([^,]+), is at most", "tokens", "once");
%! shown = regexp (text, "f = \\S+, first-order optimality ([^,]+),", "tokens", "once");
%! assert (! isempty (tested) && ! isempty (shown), text);
%! assert (shown{1}, tested{1});

%!test  # an options object is read by its properties, fminunc's defaults included
%! here = fileparts (which ("test_lbfgs_options"));
%! addpath (fullfile (here, "stand_ins"));
%! unwind_protect
%!   p = mgh_problems ();
%!   ## The object's SpecifyObjectiveGradient is false, as fminunc's: differences.
%!   ## x0's f and its n forward differences, where a gradient would be 1 call
%!   [~, ~, ~, out] = lbfgs_minimize (p(1).fun, p(1).x0, fminunc_options ("Display", "off", ...
%!                                                                         "MaxIterations", 0));
%!   assert (out.funcCount, 1 + numel (p(1).x0));
%!   with_g = @(varargin) fminunc_options ("SpecifyObjectiveGradient", true, varargin{:});
%!   [~, ~, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, with_g ("Display", "off"));
%!   assert (flag, 1);          # at OptimalityTolerance = 1e-6
%!   assert (out.firstorderopt <= 1e-6);
%!   [~, ~, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, ...
%!                                       with_g ("Display", "off", "MaxIterations", 4));
%!   assert ([flag, out.iterations], [0, 4]);
%!   [~, ~, flag] = lbfgs_minimize (p(1).fun, p(1).x0, ...
%!                                  with_g ("Display", "off", "OptimalityTolerance", 1e-20, ...
%!                                                   "FunctionTolerance", 1e-20, "StepTolerance", 1e-20));
%!   assert (flag > 0);
%! unwind_protect_cleanup
%!   rmpath (fullfile (here, "stand_ins"));
%! end_unwind_protect

%!test  # options that are refused, by identifier
%! cases = {
%!   {"Maxiterr", 3}, "lbfgs_minimize:unknownOption"
%!   {struct("MaxIters", 1)}, "lbfgs_minimize:unknownOption"
%!   {"MaxIter", -1}, "lbfgs_minimize:badOption"
%!   {"MaxIterations", 2.5}, "lbfgs_minimize:badOption"
%!   {"MaxFunEvals", 0}, "lbfgs_minimize:badOption"
%!   {"MaxFunctionEvaluations", "200*numberofvariables"}, "lbfgs_minimize:badOption"
%!   {"TolFun", "small"}, "lbfgs_minimize:badOption"
%!   {"OptimalityTolerance", -1}, "lbfgs_minimize:badOption"
%!   {"FunctionTolerance", [1 2]}, "lbfgs_minimize:badOption"
%!   {"StepTolerance", 1i}, "lbfgs_minimize:badOption"
%!   {"TolX", -1}, "lbfgs_minimize:badOption"
%!   {"ObjectiveLimit", NaN}, "lbfgs_minimize:badOption"
%!   {"Display", "loud"}, "lbfgs_minimize:badOption"
%!   {"Display"}, "lbfgs_minimize:badOption"
%!   {"OutputFcn", 3}, "lbfgs_minimize:badOption"
%!   {"OutputFcn", {@(x, v, s) false, 3}}, "lbfgs_minimize:badOption"
%!   {"GradObj", "maybe"}, "lbfgs_minimize:badOption"
%!   {"SpecifyObjectiveGradient", 2}, "lbfgs_minimize:badOption"
%!   {"Memory", 0}, "lbfgs_minimize:badOption"
%!   {"Memory", Inf}, "lbfgs_minimize:badOption"
%!   {"Direction", "blas"}, "lbfgs_minimize:badOption"
%!   {3, 4}, "lbfgs_minimize:badOption"
%!   {"TolX", 1, "StepTolerance", 2}, "lbfgs_minimize:conflictingOptions"
%!   {"HessUpdate", "bfgs"}, "lbfgs_minimize:unsupportedOption"
%!   {"HessUpdate", {"lbfgs", 0}}, "lbfgs_minimize:unsupportedOption"
%!   {"HessUpdate", {"lbfgs", 3, 3}}, "lbfgs_minimize:unsupportedOption"
%!   {"HessUpdate", {"lbfgs"}}, "lbfgs_minimize:unsupportedOption"
%!   {"TypicalX", [1 2 3]}, "lbfgs_minimize:badOption"
%!   {"FiniteDifferenceStepSize", [1e-6 1e-6 1e-6]}, "lbfgs_minimize:badOption"
%!   {"OutputFcns", @(x, v, s) false}, "lbfgs_minimize:unknownOption"
%! };
%! for k = 1:rows (cases)
%!   try
%!     lbfgs_minimize (@bowl, [1; 2], cases{k, 1}{:});
%!     error ("case %d: no error", k);
%!   catch err
%!     assert (strcmp (err.identifier, cases{k, 2}), "case %d: %s", k, err.message);
%!   end_try_catch
%! endfor

%!test  # a wrong fun: what it is told, with what it gave
%! cases = {
%!   @(x) deal ([1 2], x), "lbfgs_minimize:badFunction", "double of size 1x2"
%!   @(x) deal (1i, x), "lbfgs_minimize:badFunction", "complex"
%!   @(x) deal ("f", x), "lbfgs_minimize:badFunction", "char"
%!   @(x) deal (1, [1; 2; 3]), "lbfgs_minimize:badFunction", "size 3x1"
%!   @(x) deal (NaN, x), "lbfgs_minimize:notFiniteAtX0", "not finite at x0"
%!   @(x) deal (1, [Inf; 0]), "lbfgs_minimize:notFiniteAtX0", "1 gradient elements"
%! };
%! for k = 1:rows (cases)
%!   try
%!     lbfgs_minimize (cases{k, 1}, [1; 2], "Display", "off");
%!     error ("case %d: no error", k);
%!   catch err
%!     assert (strcmp (err.identifier, cases{k, 2}), "case %d: %s", k, err.message);
%!     assert (! isempty (strfind (err.message, cases{k, 3})), "case %d: %s", k, err.message);
%!   end_try_catch
%! endfor

%!test  # a finite f with a NaN gradient away from x0: -2 at x0, never flag 1
%! x0 = [1e-6; -2e-6];
%! off = @(x) 0 / all (x == x0);        # 0 at x0, NaN elsewhere
%! for g_of = {@(x) 2 * x + off (x), @(x) 2 * x + [0; off(x)]}
%!   [x, f, flag, out, g] = lbfgs_minimize (@(x) deal (sum (x .^ 2), g_of{1} (x)), x0, ...
%!                                          "Display", "off");
%!   assert ({x, f, flag, out.iterations, out.funcCount, g}, {x0, sumsq(x0), -2, 0, 61, 2 * x0});
%! endfor

%!test  # a sparse gradient is used as full, and gives the same run
%! [x1, f1, flag1, o1] = lbfgs_minimize (@bowl, [1; 2], "Display", "off");
%! [x2, f2, flag2, o2] = lbfgs_minimize (@(x) deal (sum (x .^ 2), sparse (2 * x)), [1; 2], ...
%!                                       "Display", "off");
%! assert ({x2, f2, flag2, o2.funcCount}, {x1, f1, flag1, o1.funcCount});
%! assert (! issparse (x2));

%!error <more than quasidir takes> lbfgs_minimize (@(x) error ("called"), 1, "Memory", 2^31 - 1)
%!test  # the size limit is checked before fun is called; n*(Memory+1) = 2^31 - 1 is allowed
%! try
%!   lbfgs_minimize (@(x) error ("my:id", "called"), [1; 2], "Memory", 2^30, "Display", "off");
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "lbfgs_minimize:tooLarge");
%! end_try_catch
%! [~, ~, flag] = lbfgs_minimize (@bowl, 1, "Memory", 2^31 - 2, "Display", "off");
%! assert (flag, 1);

%!function [f, g] = failing (x, after)
%!  ## The Rosenbrock function, which raises an error at call number after.
%!  persistent calls
%!  if (ischar (x))
%!    calls = 0;
%!    return;
%!  endif
%!  calls += 1;
%!  if (calls == after)
%!    error ("my:failure", "failed at call %d", calls);
%!  endif
%!  p = mgh_problems ();
%!  [f, g] = p(1).fun (x);
%!endfunction

%!test  # an error in fun mid-run: raised with its identifier, the run kept
%! failing ("reset");
%! p = mgh_problems ();
%! try
%!   lbfgs_minimize (@(x) failing (x, 31), p(1).x0', "Display", "off");
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "my:failure");
%!   assert (! isempty (strfind (err.message, "failed at call 31")));
%!   assert (! isempty (strfind (err.message, "lbfgs_minimize('interrupted')")));
%! end_try_catch
%! [x, fval, flag, out, grad] = lbfgs_minimize ("interrupted");
%! [f, g] = p(1).fun (x');
%! assert (size (x), [1 2]);
%! assert ([fval, grad], [f, g']);
%! assert (isempty (flag));
%! assert (out.funcCount, 31);         # the failing call too
%! assert (out.error.identifier, "my:failure");
%! ## The same run, cut off by the budget at 30 calls, ends at the same point.
%! failing ("reset");
%! [x30, f30] = lbfgs_minimize (@(x) failing (x, Inf), p(1).x0', "MaxFunEvals", 30, "Display", "off");
%! assert ({x30, f30}, {x, fval});
%! ## A new run forgets it.
%! lbfgs_minimize (@bowl, 1, "Display", "off");
%! fail ("lbfgs_minimize ('interrupted')", "No run");

%!test  # a call that fails before its run starts forgets the kept run too
%! p = mgh_problems ();
%! refused = {{@bowl, [1; 2], "MaxIter", -1}, {@bowl, [1; 2], "Memory", 2^31 - 1}, ...
%!            {@bowl, []}, {@bowl}, {"no_such_function_here", [1; 2]}};
%! for k = 1:numel (refused)
%!   failing ("reset");
%!   try
%!     lbfgs_minimize (@(x) failing (x, 5), p(1).x0', "Display", "off");
%!   catch
%!   end_try_catch
%!   [~, ~, ~, out] = lbfgs_minimize ("interrupted");
%!   assert (out.funcCount, 5);
%!   try
%!     lbfgs_minimize (refused{k}{:});
%!     error ("case %d: no error", k);
%!   catch err
%!     assert (strncmp (err.identifier, "lbfgs_minimize:", 15), "case %d: %s", k, err.message);
%!   end_try_catch
%!   fail ("lbfgs_minimize ('interrupted')", "No run");
%! endfor

%!function stop = ifelse_error (yes)
%!  stop = false;
%!  if (yes)
%!    error ("my:outfun", "the output function failed");
%!  endif
%!endfunction

%!test  # an output function that errors, mid-run and in the 'done' state
%! p = mgh_problems ();
%! bad = @(x, v, state) ifelse_error (v.iteration == 5);
%! try
%!   lbfgs_minimize (p(1).fun, p(1).x0, "OutputFcn", bad, "Display", "off");
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "my:outfun");
%! end_try_catch
%! [~, ~, flag, out] = lbfgs_minimize ("interrupted");
%! assert ([isempty(flag), out.iterations], [true, 5]);
%! [x1, f1, flag1, out1] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off");
%! late = @(x, v, state) ifelse_error (strcmp (state, "done"));
%! try
%!   lbfgs_minimize (p(1).fun, p(1).x0, "OutputFcn", late, "Display", "off");
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "my:outfun");
%! end_try_catch
%! [x, f, flag, out] = lbfgs_minimize ("interrupted");
%! assert ({x, f, flag, out.funcCount, out.message}, {x1, f1, flag1, out1.funcCount, out1.message});

