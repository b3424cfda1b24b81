function fixed_cost (table, lbfgsb_file)
  ## The fixed cost of a call of lbfgs_minimize (MaxIterations 0) on
  ## Rosenbrock at n = 2, with a few usual sets of name-value pairs, and its
  ## whole run, beside SciPy's L-BFGS-B (lbfgsb_file, from
  ## fixed_cost_lbfgsb.py); then the first call in this Octave, which must
  ## be fresh, against the same call warm; then three small problems
  ## (Rosenbrock at n = 2, a quartic at n = 10, a logistic fit with 10
  ## features), the whole run and the time to the answer, the run cut off
  ## (MaxIterations) at the first iteration whose f is within 1e-8 max(1,
  ## |f*|) of f*, beside L-BFGS-B's. Writes a Markdown table to table;
  ## numbers go through sprintf.
  p = mgh_problems ();
  rosen = p(1).fun;
  x0 = p(1).x0;
  first = tic ();
  lbfgs_minimize (rosen, x0, "MaxIterations", 0, "Display", "off");
  first = toc (first);
  fid = fopen (lbfgsb_file);
  theirs = jsondecode (fgetl (fid));
  fclose (fid);
  calls = {{"MaxIterations", 0, "Display", "off"}, ...
           {"MaxIterations", 0}, ...
           {"MaxIterations", 0, "Display", "off", "OptimalityTolerance", 1e-10, ...
            "SpecifyObjectiveGradient", true}, ...
           {"MaxIter", 0, "Display", "off", "TolFun", 1e-10, "GradObj", "on"}};
  labels = {"MaxIterations 0, Display off", "MaxIterations 0 (Display final, printed)", ...
            "the first and OptimalityTolerance, SpecifyObjectiveGradient", ...
            "the same by optimset's names (TolFun sets two options)"};
  lines = {"## Fixed cost of a call: lbfgs_minimize and L-BFGS-B at n = 2", "", ...
           ["Rosenbrock from (-1.2, 1), one BLAS thread, medians of repeated calls. " ...
            "L-BFGS-B: SciPy, m = 10, gtol 1e-10, ftol 0; its fixed cost with maxiter 0. " ...
            "The whole run: lbfgs_minimize with Display off, OptimalityTolerance 1e-10."], "", ...
           "| call | us | / L-BFGS-B's |", "|---|---:|---:|"};
  for k = 1:numel (calls)
    args = calls{k};
    if (k == 2)
      t = median_time (@() printed (rosen, x0, args));
    else
      t = median_time (@() lbfgs_minimize (rosen, x0, args{:}));
    endif
    lines{end + 1} = sprintf ("| %s | %.0f | %.2f |", labels{k}, 1e6 * t, t / theirs.fixed);
  endfor
  lines{end + 1} = sprintf ("| L-BFGS-B, maxiter 0 | %.0f | 1 |", 1e6 * theirs.fixed);
  whole = median_time (@() lbfgs_minimize (rosen, x0, "Display", "off", ...
                                           "OptimalityTolerance", 1e-10));
  lines{end + 1} = sprintf ("| whole run | %.0f | %.2f |", 1e6 * whole, whole / theirs.whole);
  lines{end + 1} = sprintf ("| L-BFGS-B, whole run | %.0f | 1 |", 1e6 * theirs.whole);
  warm = median_time (@() lbfgs_minimize (rosen, x0, "MaxIterations", 0, "Display", "off"));
  lines{end + 1} = sprintf (["\nThe first call in a fresh Octave (MaxIterations 0, Display " ...
                             "off): %.2f ms, %.1f times the same call warm."], 1e3 * first, ...
                            first / warm);
  lines(end + (1:6)) = {"", "### Three small problems: lbfgs_minimize over L-BFGS-B", "", ...
                        ["Each at OptimalityTolerance 1e-10 (L-BFGS-B: gtol 1e-10, ftol 0), m = 10. " ...
                         "To the answer: the median time of the run cut off at the first " ...
                         "iteration within 1e-8 max(1, |f*|) of f*; f* the lower of the two " ...
                         "solvers' runs at the tolerances 0. Own: the whole run less its calls " ...
                         "of f, each timed alone at x0."], "", ...
                        ["| problem | ours: calls, iterations to the answer | L-BFGS-B: calls, " ...
                         "iterations to the answer | whole run, us: ours, L-BFGS-B | ratio | " ...
                         "to the answer, us: ours, L-BFGS-B | ratio | own us: ours, L-BFGS-B | ratio |"]};
  lines{end + 1} = "|---|---:|---:|---:|---:|---:|---:|---:|---:|";
  [funs, starts, names] = small_problems (rosen, x0);
  for k = 1:numel (funs)
    [fun, start, r] = deal (funs{k}, starts{k}, theirs.small(k));
    opts = {"Display", "off", "OptimalityTolerance", 1e-10};
    [~, best] = lbfgs_minimize (fun, start, "Display", "off", "OptimalityTolerance", 0, ...
                                "FunctionTolerance", 0, "StepTolerance", 0);
    fstar = min (r.fstar, best);
    global fixed_cost_values
    fixed_cost_values = [];
    [~, ~, ~, out] = lbfgs_minimize (fun, start, opts{:}, "OutputFcn", @values_of);
    iters = find (fixed_cost_values - fstar <= 1e-8 * max (1, abs (fstar)), 1) - 1;
    whole = median_time (@() lbfgs_minimize (fun, start, opts{:}));
    answer = median_time (@() lbfgs_minimize (fun, start, opts{:}, "MaxIterations", iters));
    one = tic ();
    for j = 1:1000
      [~, ~] = fun (start);
    endfor
    own = whole - out.funcCount * toc (one) / 1000;
    theirs_own = r.whole - r.calls * r.f_per_call;
    lines{end + 1} = sprintf (["| %s | %d, %d | %d, %d | %.0f, %.0f | %.2f | %.0f, %.0f | %.2f " ...
                               "| %.0f, %.0f | %.2f |"], names{k}, out.funcCount, iters, ...
                              r.calls, r.iterations, 1e6 * whole, 1e6 * r.whole, whole / r.whole, ...
                              1e6 * answer, 1e6 * r.answer, answer / r.answer, 1e6 * own, ...
                              1e6 * theirs_own, own / theirs_own);
  endfor
  fid = fopen (table, "w");
  fprintf (fid, "%s\n", lines{:});
  fclose (fid);
  printf ("%s\n", lines{:});
endfunction

function [funs, starts, names] = small_problems (rosen, x0)
  ## The three small problems, as fixed_cost_lbfgsb.py defines them.
  c = (1:10)' / 10;
  quartic = @(x) deal (sum ((x - c) .^ 4 + (x - c) .^ 2), 4 * (x - c) .^ 3 + 2 * (x - c));
  A = sin ((1:200)' * (1:10) * 0.37);
  y = sign (sin ((1:200)' * 1.3) + 0.1);
  funs = {rosen, quartic, @(w) logistic (w, A, y)};
  starts = {x0, zeros(10, 1), zeros(10, 1)};
  names = {"Rosenbrock, n = 2", "quartic, n = 10", "logistic fit, 10 features"};
endfunction

function [f, g] = logistic (w, A, y)
  z = y .* (A * w);
  f = sum (log1p (exp (-z))) + 0.005 * (w' * w);
  g = -A' * (y ./ (1 + exp (z))) + 0.01 * w;
endfunction

function stop = values_of (x, values, state)
  ## f at iteration 0, 1, ...
  global fixed_cost_values
  stop = false;
  if (strcmp (state, "iter"))
    fixed_cost_values(values.iteration + 1) = values.fval;
  endif
endfunction

function printed (fun, x0, args)
  ## A call whose display goes to the console, captured and dropped.
  evalc ("lbfgs_minimize (fun, x0, args{:});");
endfunction

function t = median_time (run)
  ## The median time of repeated calls of run: at least 3, for at least 0.5 s.
  times = [];
  started = tic ();
  while (numel (times) < 3 || (toc (started) < 0.5 && numel (times) < 2000))
    one = tic ();
    run ();
    times(end + 1) = toc (one);
  endwhile
  t = median (times);
endfunction
