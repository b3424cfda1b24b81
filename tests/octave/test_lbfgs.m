## Octave tests of lbfgs_minimize: the known minima of the standard test
## problems, every exit flag, the evaluation budget, row x0, options and
## the output function. Run with build/octave (the module and the staged
## toolbox) and testing/ on the path.
function test_lbfgs ()
endfunction

%!test  # every test problem: its known minimum, with a positive exit flag
%! for p = mgh_problems ()'
%!   [x, f, flag, out] = lbfgs_minimize (p.fun, p.x0, "TolFun", 1e-12, "TolX", 1e-14, ...
%!                                       "MaxIter", 5000, "MaxFunEvals", 20000, "Display", "off");
%!   assert (flag > 0, p.name);
%!   assert (abs (f - p.fstar) <= p.ftol, sprintf ("%s: f - f* = %g", p.name, f - p.fstar));
%!   assert (out.funcCount <= 20000);
%! endfor

%!function [f, g] = mgh_first (x)
%!  p = mgh_problems ();
%!  [f, g] = p(1).fun (x);
%!endfunction

%!function f = ifelse_inf (x)
%!  if all (x == [1; 2])
%!    f = 5;
%!  else
%!    f = Inf;
%!  endif
%!endfunction

%!function [f, g] = bowl (x)
%!  f = sum (x(:) .^ 2);
%!  g = 2 * x;
%!endfunction

%!test  # x comes back in the shape of x0
%! x = lbfgs_minimize (@bowl, [1, 2, 3], "Display", "off");
%! assert (size (x), [1 3]);
%! x = lbfgs_minimize (@bowl, ones (2, 3), "Display", "off");
%! assert (size (x), [2 3]);
%! assert (x, zeros (2, 3), 1e-8);

%!test  # exit flag 1: the gradient at x0 is zero
%! [x, f, flag, out] = lbfgs_minimize (@bowl, [0; 0], "Display", "off");
%! assert (flag, 1);
%! assert (out.iterations, 0);

%!test  # exit flags 1, 2 and 3 as their tolerances decide
%! quad = @(x) deal (0.5 * x' * diag ([1 100]) * x, diag ([1 100]) * x);
%! [~, ~, flag] = lbfgs_minimize (quad, [1; 1], "TolFun", 1e-3, "TolX", 0, "Display", "off");
%! assert (flag, 1);
%! [~, ~, flag] = lbfgs_minimize (quad, [1; 1], "TolFun", 0, "TolX", 1e-2, "Display", "off");
%! assert (flag, 2);
%! [~, ~, flag, out] = lbfgs_minimize (@mgh_first, [-1.2; 1], "TolFun", 1e-3, "TolX", 0, "Display", "off");
%! assert (flag, 3);
%! assert (out.firstorderopt > 1e-3 * max (1, norm ([-215.6; -88], Inf)));

%!test  # exit flag 0: the iteration limit, said in the message and printed by 'notify'
%! p = mgh_problems ();
%! text = evalc ("[x, f, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, 'MaxIter', 5);");
%! assert (flag, 0);
%! assert (out.iterations, 5);
%! assert (! isempty (strfind (out.message, "MaxIter = 5")));
%! assert (! isempty (strfind (text, out.message)));

%!test  # exit flag 0: MaxFunEvals is a hard budget, in the line search too
%! p = mgh_problems ();
%! for budget = [1 2 7 20]
%!   [x, f, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "MaxFunEvals", budget, "Display", "off");
%!   assert (flag, 0);
%!   assert (out.funcCount <= budget);
%! endfor

%!test  # exit flag -1: the output function stops the run; its arguments
%! seen = {};
%! p = mgh_problems ();
%! stopper = @(x, v, state) v.iteration >= 3;
%! [x, f, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "OutputFcn", stopper, "Display", "off");
%! assert (flag, -1);
%! assert (out.iterations, 3);
%! check = @(x, v, state) isequal (size (x), [1 2]) && all (isfield (v, {"iteration", ...
%!   "funccount", "fval", "firstorderopt"})) && any (strcmp (state, {"init", "iter", "done"})) ...
%!   && error ("checked");
%! try
%!   lbfgs_minimize (p(1).fun, p(1).x0', "OutputFcn", check, "Display", "off");
%! catch err
%!   assert (err.message, "checked");
%! end_try_catch

%!test  # exit flag -2: a gradient that does not fit f, so no step decreases f
%! wrong = @(x) deal (sum (x .^ 2), -2 * x);
%! [x, f, flag, out] = lbfgs_minimize (wrong, [1; 2], "Display", "off");
%! assert (flag, -2);
%! assert (out.funcCount < 80);
%! assert (x, [1; 2]);

%!test  # exit flag -3: f is not finite at x0, or everywhere the line search looks
%! [~, ~, flag] = lbfgs_minimize (@(x) deal (NaN, x), [1; 2], "Display", "off");
%! assert (flag, -3);
%! cliff = @(x) deal (ifelse_inf (x), 2 * x);
%! [~, ~, flag] = lbfgs_minimize (cliff, [1; 2], "Display", "off");
%! assert (flag, -3);

%!test  # optimset's full struct: empty fields are unset, unused names ignored
%! opts = optimset ("MaxIter", 2, "GradObj", "on", "Display", "off", "TolX", []);
%! [~, ~, flag, out] = lbfgs_minimize (@bowl, [1; 2; 3], opts);
%! assert (out.iterations <= 2);
%! [~, ~, ~, out] = lbfgs_minimize (@bowl, [1; 2], "maxiter", 1, "DISPLAY", "off");
%! assert (out.iterations, 1);

%!test  # the m-code direction follows the same path to the same point
%! p = mgh_problems ();
%! [x1, ~, ~, o1] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", "Memory", 5);
%! [x2, ~, ~, o2] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", "Memory", 5, ...
%!                                  "Direction", "mcode");
%! assert (x1, x2, 1e-6);
%! assert (! isempty (strfind (o1.algorithm, "memory m = 5")));

%!error id=lbfgs_minimize:unknownOption lbfgs_minimize (@bowl, 1, "Tolfunction", 1)
%!error id=lbfgs_minimize:unknownOption lbfgs_minimize (@bowl, 1, struct ("MaxIters", 1))
%!error id=lbfgs_minimize:badOption lbfgs_minimize (@bowl, 1, "MaxIter", -1)
%!error id=lbfgs_minimize:badOption lbfgs_minimize (@bowl, 1, "MaxIter", 2.5)
%!error id=lbfgs_minimize:badOption lbfgs_minimize (@bowl, 1, "Memory", 0)
%!error id=lbfgs_minimize:badOption lbfgs_minimize (@bowl, 1, "OutputFcn", 3)
%!error id=lbfgs_minimize:badOption lbfgs_minimize (@bowl, 1, "Display")
%!error id=lbfgs_minimize:badInput lbfgs_minimize (@bowl, "x")
%!error id=lbfgs_minimize:badInput lbfgs_minimize (@bowl)
%!error id=lbfgs_minimize:badFunction lbfgs_minimize (@(x) deal (1, [1; 2; 3]), [1; 2])
