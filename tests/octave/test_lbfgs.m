## Octave tests of lbfgs_minimize: the known minima of the standard test
## problems, every exit flag, the evaluation budget, row x0, options and
## the output function. Run with build/octave (the module and the staged
## toolbox) and tests/support/ on the path.
function test_lbfgs ()
endfunction

%!test  # every test problem at the defaults: solved (f - f* <= 1e-8 max(1, |f*|)), a positive flag
%! for p = mgh_problems ()'
%!   [x, f, flag, out] = lbfgs_minimize (p.fun, p.x0, "Display", "off");
%!   assert (flag > 0, p.name);
%!   assert (solved (p, f), "%s: f - f* = %g", p.name, f - p.fstar);
%! endfor

%!function [f, g] = traced (fun, x)
%!  ## fun, with every f it returns kept; traced ("get") returns them and starts again.
%!  persistent seen
%!  if (ischar (fun))
%!    f = seen;
%!    seen = [];
%!    return;
%!  endif
%!  [f, g] = fun (x);
%!  seen(end + 1) = f;
%!endfunction

%!function [f, g] = rosen_scaled (x, c)
%!  p = mgh_problems ();
%!  [f, g] = p(1).fun (x);
%!  f = c * f;
%!  g = c * g;
%!endfunction

%!test  # stopping rules: convergence only near the minimum, a clean end at the floor
%! quad = @(x) deal (0.5 * sum ([1; 100] .* x .^ 2), [1; 100] .* x);   # BLAS-free
%! trig = mgh_problems ()(6);
%! ## name, fun, x0, options, and what must hold: x within xtol of xstar
%! ## (empty: not checked), a positive flag, at most 30 calls after the best f.
%! ## Where |f| < 1 the tolerances are absolute, as fminunc's: f scaled by
%! ## 1e-8 needs a TolFun 1e-8 times the default for the same x.
%! cases = {
%!   "tiny |f| at x0",   quad, 1.5e-4 * [1; 1], {}, [0; 0], 1e-12
%!   "large g0",         @(x) rosen_scaled (x, 1), [-12; 10], {}, [1; 1], 1e-6
%!   "f scaled by 1e-8", @(x) rosen_scaled (x, 1e-8), [-1.2; 1], {"TolFun", 1e-20}, [1; 1], 1e-6
%!   "f scaled by 1e8",  @(x) rosen_scaled (x, 1e8), [-1.2; 1], {}, [1; 1], 1e-6
%!   "floor, f* > 0",    trig.fun, trig.x0, {"TolFun", 0, "TolX", 0}, [], []
%!   "floor, f* = 0",    @(x) rosen_scaled (x, 1), [-1.2; 1], {"TolFun", 0, "TolX", 0}, [1; 1], 1e-8
%! };
%! for k = 1:rows (cases)
%!   [name, fun, x0, opts, xstar, xtol] = cases{k, :};
%!   traced ("get");
%!   [x, f, flag, out] = lbfgs_minimize (@(x) traced (fun, x), x0, "Display", "off", opts{:});
%!   seen = traced ("get");
%!   [~, best] = min (seen);
%!   assert (flag > 0, "%s: flag %d", name, flag);
%!   assert (numel (seen), out.funcCount);
%!   assert (numel (seen) - best <= 30, "%s: %d calls after the best f", name, numel (seen) - best);
%!   if (! isempty (xstar))
%!     assert (norm (x - xstar, Inf) <= xtol, "%s: max |x - x*| = %g", name, norm (x - xstar, Inf));
%!   endif
%! endfor
%! [~, ~, flag, out] = lbfgs_minimize (trig.fun, trig.x0, "Display", "off", "TolFun", 0, "TolX", 0);
%! assert (flag, 4);
%! assert (! isempty (strfind (out.message, "precision of the arithmetic")));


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

%!test  # MATLAB strings as option names and text values (a stand-in class where there are none)
%! here = fileparts (which ("test_lbfgs"));
%! if (! exist ("string"))
%!   addpath (fullfile (here, "stand_ins"));
%!   unwind_protect
%!     [~, ~, flag, out] = lbfgs_minimize (@bowl, [1; 2], string ("MaxIter"), 1, ...
%!                                         string ("Display"), string ("off"));
%!   unwind_protect_cleanup
%!     rmpath (fullfile (here, "stand_ins"));
%!   end_unwind_protect
%! else
%!   [~, ~, flag, out] = lbfgs_minimize (@bowl, [1; 2], string ("MaxIter"), 1, ...
%!                                       string ("Display"), string ("off"));
%! endif
%! assert (out.iterations, 1);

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

%!function [f, g] = wide_bowl (x)
%!  ## BLAS-free: elementwise products and an in-order sum.
%!  w = [1; 100];
%!  f = sum (w .* x .^ 2);
%!  g = 2 * w .* x;
%!endfunction

%!function [f, g] = wrong_slope (x)
%!  f = sum (x .^ 2);
%!  g = -2 * x;
%!endfunction

%!test  # every exit flag on a small BLAS-free problem, with its message
%! p = mgh_problems ();
%! rosen = p(1);
%! trig = p(6);
%! cliff = @(x) deal (ifelse_inf (x), 2 * x);
%! stop3 = @(x, v, state) v.iteration >= 3;
%! ## fun, x0, options, flag, a part of the message
%! cases = {
%!   @wide_bowl, [1; 1], {"TolFun", 1e-3, "TolX", 0}, 1, "OptimalityTolerance (TolFun) = 0.001"
%!   @bowl, [0; 0], {}, 1, "first-order optimality, 0,"
%!   @wide_bowl, [1; 1], {"TolFun", 0, "TolX", 1e-2}, 2, "StepTolerance (TolX) = 0.01"
%!   rosen.fun, rosen.x0, {"OptimalityTolerance", 0, "FunctionTolerance", 1e-10, "TolX", 0}, 3, ...
%!     "FunctionTolerance (TolFun) = 1e-10"
%!   trig.fun, trig.x0, {"TolFun", 0, "TolX", 0}, 4, "precision of the arithmetic"
%!   rosen.fun, rosen.x0, {"OptimalityTolerance", 0, "FunctionTolerance", 1e-20, "TolX", 0}, 5, ...
%!     "predicted decrease"
%!   rosen.fun, rosen.x0, {"MaxIter", 5}, 0, "MaxIterations (MaxIter) = 5"
%!   rosen.fun, rosen.x0, {"MaxFunEvals", 7}, 0, "MaxFunctionEvaluations (MaxFunEvals) = 7"
%!   rosen.fun, rosen.x0, {"OutputFcn", stop3}, -1, "output function"
%!   @wrong_slope, [1; 2], {}, -2, "no step that decreases f"
%!   cliff, [1; 2], {}, -2, "not finite"
%!   @bowl, [1; 2], {"ObjectiveLimit", 1}, -3, "ObjectiveLimit = 1"
%! };
%! for k = 1:rows (cases)
%!   [fun, x0, opts, want, text] = cases{k, :};
%!   [~, ~, flag, out] = lbfgs_minimize (fun, x0, "Display", "off", opts{:});
%!   assert (flag == want, "case %d: flag %d, %s", k, flag, out.message);
%!   assert (! isempty (strfind (out.message, text)), "case %d: %s", k, out.message);
%! endfor
%! ## and these are the flags of the help's table, no more and no fewer
%! help_text = help ("lbfgs_minimize");
%! table = help_text(strfind (help_text, "Exit flags"):strfind (help_text, "output.message says"));
%! listed = regexp (table, '^ +(-?\d)  \S', "tokens", "lineanchors");
%! assert (sort (cellfun (@(t) str2double (t{1}), listed)), unique ([cases{:, 4}]));

%!test  # firstorderopt is max |g| * max (1, max |x|) at x, and the fifth output g at x, in x0's shape
%! p = mgh_problems ();
%! [x, ~, ~, out, grad] = lbfgs_minimize (p(1).fun, p(1).x0', "MaxIter", 4, "Display", "off");
%! [~, g] = p(1).fun (x');
%! assert (out.firstorderopt, max (abs (g)) * max (1, max (abs (x))));
%! assert (grad, g');

%!test  # Memory = 1 keeps one pair: each direction from the last pair alone
%! quad = @(x) deal (0.5 * sum ((1:5)' .* x .^ 2), (1:5)' .* x);
%! output_recorder ();
%! lbfgs_minimize (quad, ones (5, 1), "Memory", 1, "MaxIter", 4, "OutputFcn", @output_recorder, ...
%!                 "Display", "off");
%! calls = output_recorder ();
%! v = calls(2:end, 2);  # iter 0..4, done
%! for k = 3:4
%!   s = v{k}.lssteplength * v{k}.searchdirection;
%!   y = v{k}.gradient - v{k - 1}.gradient;
%!   d = -quasidir (v{k}.gradient, s, y, (s' * y) / (y' * y));
%!   assert (v{k + 1}.searchdirection, d, 1e-12 * norm (d));
%! endfor

%!test  # a pair with s'y <= 0 is not stored: the next direction is -g scaled as at x0
%! ## On the concave f = -x^2 no step meets the curvature condition, so the
%! ## line search takes its best point (t = 2^29) and s'y < 0. With no pair
%! ## stored, the second direction is -g / max|g0|; a stored pair would
%! ## give an ascent direction and the restart's -g / max|g|.
%! output_recorder ();
%! lbfgs_minimize (@(x) deal (-x^2, -2 * x), 1, "MaxIter", 2, "OutputFcn", @output_recorder, ...
%!                 "Display", "off");
%! calls = output_recorder ();
%! v = calls(2:end, 2);  # iter 0, iter 1, iter 2, done
%! s = v{2}.lssteplength * v{2}.searchdirection;
%! assert (s * (v{2}.gradient - v{1}.gradient) < 0);
%! assert (v{3}.searchdirection, -v{2}.gradient / 2);

%!test  # exit flag 0: the iteration limit, said in the message and printed by 'notify'
%! p = mgh_problems ();
%! text = evalc ("[x, f, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, 'MaxIter', 5);");
%! assert (flag, 0);
%! assert (out.iterations, 5);
%! assert (! isempty (strfind (out.message, "MaxIter) = 5")));
%! assert (! isempty (strfind (text, out.message)));

%!test  # exit flag 0: MaxFunEvals is a hard budget, in the line search too
%! p = mgh_problems ();
%! for budget = [1 2 7 20]
%!   [x, f, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "MaxFunEvals", budget, "Display", "off");
%!   assert (flag, 0);
%!   assert (out.funcCount <= budget);
%! endfor

%!test  # exit flag -1: the output function stops the run, at 'init' too; its arguments
%! p = mgh_problems ();
%! stopper = @(x, v, state) v.iteration >= 3;
%! [x, f, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "OutputFcn", stopper, "Display", "off");
%! assert (flag, -1);
%! assert (out.iterations, 3);
%! [~, ~, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "OutputFcn", ...
%!                                     @(x, v, state) strcmp (state, "init"), "Display", "off");
%! assert ([flag, out.iterations, out.funcCount], [-1, 0, 1]);
%! output_recorder ();
%! lbfgs_minimize (p(1).fun, p(1).x0', "OutputFcn", @output_recorder, "MaxIter", 2, "Display", "off");
%! calls = output_recorder ();
%! assert (calls(:, 3)', {"init", "iter", "iter", "iter", "done"});
%! assert ([calls{2, 2}.iteration, calls{2, 1}], [0, p(1).x0']);   # the history holds x0
%! assert ({calls{2, 2}.searchdirection, calls{2, 2}.lssteplength}, {[], []});
%! for k = 1:rows (calls)
%!   assert (size (calls{k, 1}), [1 2]);
%!   assert (all (isfield (calls{k, 2}, {"iteration", "funccount", "fval", "firstorderopt", ...
%!     "stepsize", "gradient", "searchdirection", "lssteplength"})));
%! endfor

%!test  # exit flag -2: a gradient that does not fit f, so no step decreases f
%! wrong = @(x) deal (sum (x .^ 2), -2 * x);
%! [x, f, flag, out] = lbfgs_minimize (wrong, [1; 2], "Display", "off");
%! assert (flag, -2);
%! assert (out.funcCount < 80);
%! assert (x, [1; 2]);


%!test  # optimset's full struct: empty fields are unset, unused names ignored
%! opts = optimset ("MaxIter", 2, "GradObj", "on", "Display", "off", "TolX", []);
%! [~, ~, flag, out] = lbfgs_minimize (@bowl, [1; 2; 3], opts);
%! assert (out.iterations <= 2);
%! [~, ~, ~, out] = lbfgs_minimize (@bowl, [1; 2], "maxiter", 1, "DISPLAY", "off");
%! assert (out.iterations, 1);

%!test  # the m-code direction is retired: refused, with a word of where the comparison went
%! try
%!   lbfgs_minimize (@bowl, 1, "Direction", "mcode");
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "lbfgs_minimize:badOption");
%!   assert (! isempty (strfind (err.message, "quasidir_demo")), err.message);
%! end_try_catch
%! [~, ~, ~, out] = lbfgs_minimize (@bowl, 1, "Direction", "QuasiDir", "Display", "off");
%! assert (out.algorithm, "L-BFGS, memory m = 10, directions from quasidir");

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

%!function [f, g] = counted (fun, x)
%!  ## fun, counting its calls; counted ("get") returns the count and the
%!  ## x of every call, and starts again.
%!  persistent calls xs
%!  if (ischar (fun) && strcmp (fun, "peek"))
%!    f = calls;
%!    return;
%!  elseif (ischar (fun))
%!    f = calls;
%!    g = xs;
%!    calls = 0;
%!    xs = {};
%!    return;
%!  endif
%!  calls += 1;
%!  xs{end + 1} = x;
%!  [f, g] = fun (x);
%!endfunction

%!function stop = checker (x, v, state, fun)
%!  ## At each call: funccount against the counting wrapper, fval and the
%!  ## gradient against fun at x, and each step against both strong Wolfe
%!  ## conditions from the previous point. checker () returns the failures.
%!  persistent prev bad
%!  stop = false;
%!  if (nargin == 0)
%!    stop = bad;
%!    bad = {};
%!    prev = [];
%!    return;
%!  endif
%!  calls = counted ("peek");
%!  [f, g] = fun (x);
%!  if (v.funccount != calls || v.fval != f || ! isequal (v.gradient, g) ...
%!      || v.firstorderopt != max (abs (g(:))) * max (1, max (abs (x(:)))))
%!    bad{end + 1} = sprintf ("%s %d: optimValues do not match", state, v.iteration);
%!  endif
%!  if (strcmp (state, "iter") && v.iteration > 0)
%!    d = v.searchdirection;
%!    t = v.lssteplength;
%!    dg0 = sum (prev.g(:) .* d);
%!    dg = sum (g(:) .* d);
%!    if (! (f <= prev.f + 1e-4 * t * dg0 && abs (dg) <= 0.9 * abs (dg0)))
%!      bad{end + 1} = sprintf ("iteration %d: t = %g is not a strong Wolfe step", v.iteration, t);
%!    endif
%!    if (! isequal (x(:), prev.x(:) + t * d))
%!      bad{end + 1} = sprintf ("iteration %d: x is not x + t d", v.iteration);
%!    endif
%!  endif
%!  prev = struct ("x", x, "f", f, "g", g);
%!endfunction

%!test  # optimValues against a counting wrapper and f(x); every step strong Wolfe
%! p = mgh_problems ();
%! for k = [1 3 4 5 8]
%!   counted ("get");
%!   checker ();
%!   fun = @(x) counted (p(k).fun, x);
%!   [~, ~, ~, out] = lbfgs_minimize (fun, p(k).x0, "Display", "off", ...
%!                                    "OutputFcn", @(x, v, s) checker (x, v, s, p(k).fun));
%!   bad = checker ();
%!   assert (isempty (bad), "%s: %s", p(k).name, strjoin (bad, "; "));
%!   assert (out.funcCount, counted ("get"));
%! endfor

%!test  # output functions in a cell array: each is called, any true stop ends the run
%! p = mgh_problems ();
%! never = @(x, v, state) false;
%! at3 = @(x, v, state) v.iteration >= 3;
%! for fns = {{at3, never}, {never, at3}, {never, at3, never}}
%!   output_recorder ();
%!   [~, ~, flag, out] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", ...
%!                                       "OutputFcn", [fns{1}, {@output_recorder}]);
%!   assert ([flag, out.iterations], [-1, 3]);
%!   assert (rows (output_recorder ()), 6);     # init, iteration 0, 3 iterations, done
%! endfor

%!test  # the first direction, as each after the pairs are dropped, is -g / max|g|
%! p = mgh_problems ();
%! output_recorder ();
%! lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", "OutputFcn", @output_recorder, "MaxIter", 1);
%! calls = output_recorder ();
%! g0 = calls{1, 2}.gradient;
%! assert (calls{3, 2}.searchdirection, -g0 / max (abs (g0)));

%!test  # far from the minimum no positive flag: Rosenbrock from (-1200, 1000)
%! p = mgh_problems ();
%! for opts = {{}, {"TolFun", 1e-6, "TolX", 1e-6}, {"TolFun", 1e-8, "TolX", 1e-8}, ...
%!             {"TolFun", 1e-10, "TolX", 1e-10}, {"MaxFunEvals", 5000}}
%!   [x, f, flag] = lbfgs_minimize (p(1).fun, [-1200; 1000], "Display", "off", opts{1}{:});
%!   assert (flag <= 0 || norm (x - [1; 1], Inf) <= 1e-3, "flag %d at f = %g", flag, f);
%! endfor
%! [x, f, flag] = lbfgs_minimize (p(1).fun, [-1200; 1000], "Display", "off", "MaxFunEvals", 5000);
%! assert (flag > 0);

%!test  # flags 2 and 3 only near a minimum: a loose TolX, and a plateau
%! p = mgh_problems ();
%! for tolx = [0.5 0.1 1e-2]
%!   [x, f, flag] = lbfgs_minimize (p(1).fun, p(1).x0, "Display", "off", "TolX", tolx, "TolFun", 0);
%!   assert (flag != 2 || f <= 1e-6, "TolX = %g: flag 2 at f = %g", tolx, f);
%! endfor
%! ## sum atan (x)^2 from 1e3: f changes by little per step, far from 0.
%! plateau = @(x) deal (sum (atan (x) .^ 2), 2 * atan (x) ./ (1 + x .^ 2));
%! for tolfun = [1e-2 1e-4 1e-6]
%!   [x, f, flag] = lbfgs_minimize (plateau, [1e3; 2e3], "Display", "off", "FunctionTolerance", tolfun, ...
%!                                  "OptimalityTolerance", 0, "MaxIter", 200);
%!   assert (flag != 3 || f <= 1e-3, "TolFun = %g: flag 3 at f = %g", tolfun, f);
%! endfor
