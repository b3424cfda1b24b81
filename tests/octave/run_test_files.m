function run_test_files (files)
  ## Runs Octave's test blocks of each file or function named in the cell
  ## array files, a line each, and exits non-zero if any test fails or none
  ## ran.
  passed = 0;
  total = 0;
  for f = files
    [n, nmax] = test (f{1}, "quiet", stdout);
    printf ("%s: %d of %d\n", f{1}, n, nmax);
    passed += n;
    total += nmax;
  endfor
  printf ("%d passed, %d failed\n", passed, total - passed);
  exit (passed != total || total == 0);
endfunction
