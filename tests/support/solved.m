function ok = solved (p, f)
  ## Whether f reaches the known minimum of problem p (mgh_problems,
  ## large_problems): f - f* <= 1e-8 max(1, |f*|), the rule by which the
  ## tests and the benchmark count a problem as solved.
  ok = f - p.fstar <= 1e-8 * max (1, abs (p.fstar));
endfunction
