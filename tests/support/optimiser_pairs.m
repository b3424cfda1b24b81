function [v, S, Y, gamma] = optimiser_pairs (n, m, seed)
  ## The test library's pairs in m-code, for the Octave tests and benchmark:
  ## y_i = 2 s_i + noise in (-1/2, 1/2), as an optimiser's pairs look, so
  ## the curvature is mostly positive but not always. Values in (-1, 1).
  rand ("seed", seed);
  v = 2 * rand (n, 1) - 1;
  S = 2 * rand (n, m) - 1;
  Y = 2 * S + 0.5 * (2 * rand (n, m) - 1);
  gamma = 0.5 + 0.25 * rand ();
endfunction
