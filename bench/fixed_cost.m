function fixed_cost (table, lbfgsb_file)
  ## The fixed cost of a call of lbfgs_minimize (MaxIterations 0) on
  ## Rosenbrock at n = 2, with a few usual sets of name-value pairs, and its
  ## whole run, beside SciPy's L-BFGS-B (lbfgsb_file, from
  ## fixed_cost_lbfgsb.py); then the first call in this Octave, which must
  ## be fresh, against the same call warm. Writes a Markdown table to
  ## table; numbers go through sprintf.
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
  fid = fopen (table, "w");
  fprintf (fid, "%s\n", lines{:});
  fclose (fid);
  printf ("%s\n", lines{:});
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
