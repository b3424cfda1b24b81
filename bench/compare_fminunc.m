function compare_fminunc ()
  ## lbfgs_minimize against Octave's fminunc (gradient supplied) on the
  ## standard test problems: iterations, calls of fun, the final error
  ## f - f*, and the time, the fastest of three runs (of one, when it takes over a second). Both get the same
  ## tolerances and limits. Prints a table in Markdown.
  tol = {"TolFun", 1e-12, "TolX", 1e-14, "MaxIter", 5000, "MaxFunEvals", 20000};
  fminunc_opts = optimset ("GradObj", "on", "Display", "off", tol{:});
  printf ("\n| problem | solver | iterations | f-evals | f - f* | exit flag | seconds |\n");
  printf ("|---|---|---:|---:|---:|---:|---:|\n");
  for p = mgh_problems ()'
    runs = {@() lbfgs_minimize(p.fun, p.x0, "Display", "off", tol{:}), "lbfgs_minimize";
            @() fminunc(p.fun, p.x0, fminunc_opts), "fminunc"};
    for r = 1:rows (runs)
      best = Inf;
      for k = 1:3
        started = tic ();
        [x, f, flag, out] = runs{r, 1}();
        best = min (best, toc (started));
        if (best > 1)
          break;            # a slow run is timed once
        endif
      endfor
      printf ("| %s | %s | %d | %d | %.2e | %d | %.3f |\n", p.name, runs{r, 2}, ...
              out.iterations, out.funcCount, f - p.fstar, flag, best);
    endfor
  endfor
endfunction
