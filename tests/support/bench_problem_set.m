function problems = bench_problem_set ()
  ## The benchmark's problems: mgh_problems () and large_problems (), in one
  ## struct array with the fields of large_problems (kind is the function's
  ## name; data is empty for the MGH problems, whose functions hold no data).
  small = mgh_problems ();
  for k = 1:numel (small)
    small(k).kind = func2str (small(k).fun);
    small(k).data = struct ();
  endfor
  problems = [small(:); large_problems()(:)];
endfunction
