function run_octave_tests (module_dir, varargin)
  ## Runs Octave's test blocks of each file given, and of the module's own
  ## help file, against the module in module_dir; exits non-zero if any
  ## test fails or none ran.
  addpath (module_dir);
  root = fullfile (fileparts (mfilename ("fullpath")), "..", "..");
  addpath (fullfile (root, "tests", "support"));
  passed = 0;
  total = 0;
  for f = [varargin, {"quasidir"}]
    [n, nmax] = test (f{1}, "quiet", stdout);
    printf ("%s: %d of %d\n", f{1}, n, nmax);
    passed += n;
    total += nmax;
  endfor
  printf ("%d passed, %d failed\n", passed, total - passed);
  exit (passed != total || total == 0);
endfunction
