function run_test_files (files)
  ## Runs Octave's test blocks of each file or function named in the cell
  ## array files, a line each, and exits non-zero if any test fails or none
  ## ran. An xtest that fails is a known failure: reported, not counted.
  passed = 0;
  total = 0;
  known = 0;
  for f = files
    [n, nmax, nknown] = test (f{1}, "quiet", stdout);
    printf ("%s: %d of %d", f{1}, n, nmax - nknown);
    if (nknown > 0)
      printf (" (and %d known failures)", nknown);
    endif
    printf ("\n");
    passed += n;
    total += nmax - nknown;
    known += nknown;
  endfor
  printf ("%d passed, %d failed, %d known failures\n", passed, total - passed, known);
  exit (passed != total || total == 0);
endfunction
