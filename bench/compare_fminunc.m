function compare_fminunc (folder)
  ## lbfgs_minimize at its defaults against Octave's fminunc (gradient
  ## supplied, at its defaults too) and SciPy's L-BFGS-B (at its defaults and
  ## at gtol = 1e-10, from bench/compare_lbfgsb.py; folder holds the problems
  ## exported for it) on the benchmark's problems: calls of fun, f - f*, the
  ## exit flag and the time, the fastest of three runs (of one, when it takes
  ## over a second). fminunc's dense quasi-Newton matrix is O(n^2), so it
  ## runs only where n <= 1000. Solved: f - f* <= 1e-8 max(1, |f*|).
  ## Prints a table and the aggregate in Markdown.
  peers = {};
  fid = fopen (fullfile (folder, "lbfgsb.jsonl"));
  while (ischar (line = fgetl (fid)))
    peers{end + 1} = jsondecode (line);
  endwhile
  fclose (fid);
  peers = [peers{:}];
  solvers = {"lbfgs_minimize", "fminunc", "L-BFGS-B", "L-BFGS-B, gtol 1e-10"};
  evals = NaN (0, 4);
  solved = zeros (0, 4);
  printf ("\n| problem | solver | f-evals | f - f* | exit flag | seconds |\n");
  printf ("|---|---|---:|---:|---:|---:|\n");
  list = bench_problem_set ();
  for k = 1:numel (list)
    p = list(k);
    rows_k = NaN (1, 4);
    ok_k = zeros (1, 4);
    runs = {@() lbfgs_minimize(p.fun, p.x0, "Display", "off")};
    if (numel (p.x0) <= 1000)
      runs{2} = @() fminunc (p.fun, p.x0, optimset ("GradObj", "on", "Display", "off"));
    endif
    for r = 1:numel (runs)
      best = Inf;
      for rep = 1:3
        started = tic ();
        [x, f, flag, out] = runs{r}();
        best = min (best, toc (started));
        if (best > 1)
          break;            # a slow run is timed once
        endif
      endfor
      [rows_k(r), ok_k(r)] = row (p, solvers{r}, out.funcCount, f, flag, best);
    endfor
    for q = peers(strcmp ({peers.problem}, p.name))
      c = find (strcmp (solvers, q.solver));
      [rows_k(c), ok_k(c)] = row (p, q.solver, q.evals, q.f, q.flag, q.seconds);
    endfor
    evals(end + 1, :) = rows_k;
    solved(end + 1, :) = ok_k;
  endfor
  ## lbfgs_minimize's evaluations against each solver's, on the problems that
  ## solver ran: the ratio of the medians, and the median of the ratios.
  printf ("\n| solver | solved | median f-evals | lbfgs_minimize's median / its median | median of lbfgs_minimize's evals / its evals |\n");
  printf ("|---|---:|---:|---:|---:|\n");
  for c = 1:4
    have = ! isnan (evals(:, c));
    printf ("| %s | %d of %d | %g | %.2f | %.2f |\n", solvers{c}, sum (solved(:, c)), ...
            sum (have), median (evals(have, c)), median (evals(have, 1)) / median (evals(have, c)), ...
            median (evals(have, 1) ./ evals(have, c)));
  endfor
endfunction

function [evals, ok] = row (p, solver, evals, f, flag, seconds)
  ok = solved (p, f);
  printf ("| %s | %s | %d | %.2e | %d | %.3f |\n", p.name, solver, evals, f - p.fstar, flag, seconds);
endfunction
