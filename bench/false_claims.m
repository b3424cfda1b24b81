function false_claims (folder)
  ## Positive exit flags far from the answer: lbfgs_minimize, Octave's
  ## fminunc (gradient supplied; n <= 1000, as its dense matrix is O(n^2))
  ## and SciPy's L-BFGS-B (from folder/false_claims_lbfgsb.jsonl, written by
  ## bench/false_claims_lbfgsb.py) on false_claim_problems (), at each
  ## solver's defaults and at TolFun = TolX = 1e-6, 1e-8, 1e-10 (L-BFGS-B:
  ## ftol = gtol = the same). A false claim: a positive flag with
  ## f - f* > 1e-3 max(1, |f*|). Prints the runs and the counts in Markdown.
  peers = {};
  fid = fopen (fullfile (folder, "false_claims_lbfgsb.jsonl"));
  while (ischar (line = fgetl (fid)))
    peers{end + 1} = jsondecode (line);
  endwhile
  fclose (fid);
  peers = [peers{:}];
  settings = {"defaults", 1e-6, 1e-8, 1e-10};
  solvers = {"lbfgs_minimize", "fminunc", "L-BFGS-B"};
  claims = zeros (numel (solvers), numel (settings));
  positive = zeros (numel (solvers), numel (settings));
  runs = zeros (numel (solvers), numel (settings));
  printf ("\n| problem | setting | solver | f-evals | f - f* | exit flag | false claim |\n");
  printf ("|---|---|---|---:|---:|---:|---|\n");
  list = false_claim_problems ();
  for k = 1:numel (list)
    p = list(k);
    for c = 1:numel (settings)
      if (ischar (settings{c}))
        ours = {"Display", "off"};
        theirs = optimset ("GradObj", "on", "Display", "off");
        label = "defaults";
      else
        tol = settings{c};
        ours = {"Display", "off", "TolFun", tol, "TolX", tol};
        theirs = optimset ("GradObj", "on", "Display", "off", "TolFun", tol, "TolX", tol);
        label = sprintf ("%g", tol);
      endif
      results = cell (1, 3);
      [~, f, flag, out] = lbfgs_minimize (p.fun, p.x0, ours{:});
      results{1} = [out.funcCount, f, flag];
      if (numel (p.x0) <= 1000)
        [~, f, flag, out] = fminunc (p.fun, p.x0, theirs);
        results{2} = [out.funcCount, f, flag];
      endif
      q = peers(strcmp ({peers.problem}, p.name) & strcmp ({peers.setting}, label));
      if (! isempty (q))
        results{3} = [q.evals, q.f, q.flag];
      endif
      for s = 1:numel (solvers)
        if (isempty (results{s}))
          continue;
        endif
        r = results{s};
        ## L-BFGS-B's status 0 is its convergence; report it as flag 1.
        flag = r(3);
        if (s == 3)
          flag = double (flag == 0);
        endif
        false_claim = flag > 0 && r(2) - p.fstar > 1e-3 * max (1, abs (p.fstar));
        claims(s, c) += false_claim;
        positive(s, c) += flag > 0;
        runs(s, c) += 1;
        printf ("| %s | %s | %s | %d | %.2e | %d | %s |\n", p.name, label, solvers{s}, r(1), ...
                r(2) - p.fstar, r(3), merge (false_claim, "**yes**", ""));
      endfor
    endfor
  endfor
  printf ("\nFalse claims (positive flags with f - f* > 1e-3 max(1, |f*|)) / positive flags / runs\n\n");
  printf ("| solver | %s |\n", strjoin (cellfun (@(s) merge (ischar (s), "defaults", ...
          sprintf ("TolFun = TolX = %g", s)), settings, "UniformOutput", false), " | "));
  printf ("|---|%s\n", repmat ("---:|", 1, numel (settings)));
  for s = 1:numel (solvers)
    cells = arrayfun (@(c) sprintf ("%d / %d / %d", claims(s, c), positive(s, c), runs(s, c)), ...
                      1:numel (settings), "UniformOutput", false);
    printf ("| %s | %s |\n", solvers{s}, strjoin (cells, " | "));
  endfor
endfunction
