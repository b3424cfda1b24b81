function own_time (table, lbfgsb_file, labels, dirs, fault_probe)
  ## The solvers' own time per call of f (the run's time less its calls of
  ## f, timed alone, per call) on extended Rosenbrock from (-1.2, 1, ...) at
  ## n = 2, 10, 100, 10^3, 10^4: lbfgs_minimize from each folder in dirs (named
  ## by labels; "before" and "after" the loop was compiled, say), Octave's
  ## fminunc (GradObj on, n <= 10^3) and SciPy's L-BFGS-B (lbgfsb_file,
  ## from own_time_lbfgsb.py). Then the minor page faults per iteration of
  ## lbfgs_minimize after the first m = 10 iterations at n = 10^4, 10^5 and
  ## 10^6, read inside f (fault_probe: the folder of minor_faults.mex),
  ## beside the faults of the calls of f alone in those iterations. Writes a Markdown
  ## table to table; numbers go through sprintf.
  ns = [2, 10, 100, 1000, 10000];
  p = mgh_problems ();
  rosen = p(1).fun;
  lines = {"## Own time per call of f: lbfgs_minimize, fminunc, L-BFGS-B", "", ...
           ["Extended Rosenbrock from (-1.2, 1, ...), one BLAS thread. Own time per call = " ...
            "(run time - calls x time of one call of f alone) / calls, in us; the run time " ...
            "is a median of repeated runs. lbfgs_minimize at its defaults; L-BFGS-B: SciPy, " ...
            "m = 10, gtol 1e-10, ftol 0; fminunc: Octave's, GradObj on (not run above n = 10^3)."], ""};
  header = "| solver |";
  rule = "|---|";
  for n = ns
    header = [header, sprintf(" n = %d: calls, own us/call |", n)];
    rule = [rule, "---:|"];
  endfor
  lines(end + (1:2)) = {header, rule};
  f_time = zeros (size (ns));
  for k = 1:numel (ns)
    f_time(k) = per_call (rosen, x0_of (ns(k)));
  endfor
  for d = 1:numel (dirs)
    addpath (dirs{d});
    row = sprintf ("| lbfgs_minimize, %s |", labels{d});
    for k = 1:numel (ns)
      x0 = x0_of (ns(k));
      [t, calls] = run_time (@() lbfgs_minimize (rosen, x0, "Display", "off"));
      row = [row, sprintf(" %d, %.1f |", calls, 1e6 * (t - calls * f_time(k)) / calls)];
    endfor
    lines{end + 1} = row;
    rmpath (dirs{d});
    clear functions;
  endfor
  row = "| fminunc (Octave) |";
  opts = optimset ("GradObj", "on", "Display", "off");
  for k = 1:numel (ns)
    if (ns(k) > 1000)
      row = [row, " - |"];
      continue;
    endif
    x0 = x0_of (ns(k));
    [t, calls] = run_time (@() fminunc (rosen, x0, opts));
    row = [row, sprintf(" %d, %.1f |", calls, 1e6 * (t - calls * f_time(k)) / calls)];
  endfor
  lines{end + 1} = row;
  fid = fopen (lbfgsb_file);
  theirs = {};
  while (ischar (text = fgetl (fid)))
    theirs{end + 1} = jsondecode (text);
  endwhile
  fclose (fid);
  row = "| L-BFGS-B (SciPy) |";
  for k = 1:numel (ns)
    r = theirs{cellfun (@(t) t.n, theirs) == ns(k)};
    row = [row, sprintf(" %d, %.1f |", r.calls, 1e6 * (r.seconds - r.calls * r.f_per_call) / r.calls)];
  endfor
  lines{end + 1} = row;
  lines{end + 1} = sprintf ("\nTime of one call of f alone, us: Octave %s; Python %s.", ...
                            strjoin (arrayfun (@(t) sprintf ("%.1f", 1e6 * t), f_time, ...
                                               "UniformOutput", false), ", "), ...
                            strjoin (cellfun (@(t) sprintf ("%.1f", 1e6 * t.f_per_call), theirs, ...
                                              "UniformOutput", false), ", "));

  ## Minor page faults per iteration after the first m, read inside f at
  ## each call: from the first call of iteration m + 1 to the last of
  ## iteration m + K, over K (the calls at iteration m from a run cut off
  ## there; the runs are the same up to it).
  addpath (fault_probe);
  m = 10;
  K = 40;
  lines(end + (1:5)) = {"", "## Minor page faults per iteration after the first m = 10", "", ...
    ["lbfgs_minimize's minor page faults per iteration over iterations 11 to 50, read " ...
     "at each call of f; beside them the faults of its calls of f alone in those " ...
     "iterations, and the pages of the x that each call of f is handed (n doubles)."], ""};
  lines(end + (1:2)) = {"| lbfgs_minimize | n | faults per iteration | calls of f alone, per iteration | pages of x per call |", ...
                        "|---|---:|---:|---:|---:|"};
  for d = 1:numel (dirs)
    addpath (dirs{d});
    for n = [1e4, 1e5, 1e6]
      x0 = x0_of (n);
      opts = {"Display", "off", "TolFun", 0, "TolX", 0};
      [~, ~, ~, short] = lbfgs_minimize (rosen, x0, opts{:}, "MaxIter", m);
      counted = @(x) faults_at_call (rosen, x);
      faults_at_call ([], 10 * (m + K) + 100);
      [~, ~, ~, long] = lbfgs_minimize (counted, x0, opts{:}, "MaxIter", m + K);
      F = faults_at_call ();
      run_faults = (F(long.funcCount) - F(short.funcCount + 1)) / (long.iterations - m);
      calls = (long.funcCount - short.funcCount) / (long.iterations - m);
      start = minor_faults ();
      for j = 1:20
        [f, g] = rosen (x0);
      endfor
      f_faults = (minor_faults () - start) / 20 * calls;
      lines{end + 1} = sprintf ("| %s | %d | %.1f | %.1f | %.0f |", labels{d}, n, run_faults, ...
                                f_faults, ceil (8 * n / 4096));
    endfor
    rmpath (dirs{d});
    clear functions;
  endfor
  fid = fopen (table, "w");
  fprintf (fid, "%s\n", lines{:});
  fclose (fid);
  printf ("%s\n", lines{:});
endfunction

function varargout = faults_at_call (fun, x)
  ## f and g of fun at x, keeping the process's minor faults at each call;
  ## faults_at_call ([], count) starts, faults_at_call () returns them.
  persistent faults calls
  if (nargin == 0)
    varargout{1} = faults(1:calls);
    return;
  elseif (isempty (fun))
    faults = zeros (x, 1);
    calls = 0;
    return;
  endif
  calls += 1;
  faults(calls) = minor_faults ();
  [varargout{1}, varargout{2}] = fun (x);
endfunction

function x0 = x0_of (n)
  x0 = repmat ([-1.2; 1], n / 2, 1);
endfunction

function t = per_call (fun, x)
  ## The fastest of three timings of a loop of calls of fun(x), per call.
  calls = 1;
  do
    started = tic ();
    for k = 1:calls
      [f, g] = fun (x);
    endfor
    elapsed = toc (started);
    calls *= 2;
  until (elapsed >= 0.1)
  t = Inf;
  for r = 1:3
    started = tic ();
    for k = 1:calls
      [f, g] = fun (x);
    endfor
    t = min (t, toc (started) / calls);
  endfor
endfunction

function [t, calls] = run_time (run)
  ## The median time of repeated runs (at least 3, for at least 0.5 s),
  ## and the calls of f of one.
  times = [];
  started = tic ();
  while (numel (times) < 3 || (toc (started) < 0.5 && numel (times) < 200))
    one = tic ();
    [~, ~, ~, out] = run ();
    times(end + 1) = toc (one);
  endwhile
  t = median (times);
  calls = out.funcCount;
endfunction
