function [v, S, Y, gamma] = optimiser_pairs (n, m, seed)
  ## The test library's optimiserPairs (problems.cpp) in m-code, bit for bit:
  ## one stream of portable_uniform (TestRng's), drawn for v, then S, then
  ## the noise of Y, then gamma. y_i = 2 s_i + noise in (-1/2, 1/2), as an
  ## optimiser's pairs look, so the curvature is mostly positive but not
  ## always; values in (-1, 1), gamma in (1/4, 3/4). Every scaling is by a
  ## power of two, so only the addition in Y rounds, as it does in C++.
  persistent uniform
  if (isempty (uniform))
    ## The demo's private generator, through a handle made in its folder.
    here = pwd ();
    unwind_protect
      cd (fullfile (fileparts (mfilename ("fullpath")), "..", "..", "toolbox", "examples",
                    "private"));
      uniform = @portable_uniform;
    unwind_protect_cleanup
      cd (here);
    end_unwind_protect
  endif
  u = uniform (seed, n + 2 * n * m + 1);
  gamma = 0.5 + u(end) * 0.25;
  v = u(1:n, 1);
  S = reshape (u(n + 1:n + n * m), n, m);
  Y = S * 2 + reshape (u(n + n * m + 1:end - 1), n, m) * 0.5;
endfunction
