function blas_runs (module_dir, out_file, varargin)
  ## Under the BLAS configuration that tests/octave/blas_config.sh set up:
  ## writes the runs of lbfgs_minimize on the BLAS-free problems to out_file,
  ## one line each (problem, options, flag, iterations, funcCount, the bits
  ## of f and of x), for check_blas_runs.sh to compare across
  ## configurations; then runs the minimiser's suites (the files given, and
  ## lbfgs_minimize's own tests). Exits 77 if the configuration did not take
  ## (this Octave's BLAS is no OpenBLAS, or the reference BLAS did not load),
  ## 1 if a suite fails.
  addpath (module_dir);
  root = fullfile (fileparts (mfilename ("fullpath")), "..", "..");
  addpath (fullfile (root, "tests", "support"));
  config = getenv ("QUASIDIR_BLAS_CONFIG");
  blas = version ("-blas");
  core = getenv ("QUASIDIR_BLAS_CORE");
  if (! isempty (core) && isempty (strfind (blas, [" " core " "])))
    printf ("SKIPPED: BLAS configuration %s: the BLAS is %s\n", config, blas);
    exit (77);
  endif
  ## The reference ddot sums in row order; OpenBLAS's kernels do not, on
  ## data such as these.
  a = 2 .^ mod (0:999, 40)' .* sin (1:1000)';
  b = cos (1:1000)';
  ordered = 0;
  for j = 1:1000
    ordered = ordered + a(j) * b(j);
  endfor
  if (! isempty (getenv ("QUASIDIR_BLAS_REFERENCE")) && a' * b != ordered)
    printf ("SKIPPED: BLAS configuration %s: the reference BLAS did not load\n", config);
    exit (77);
  endif
  printf ("BLAS configuration %s: %s; ddot in row order: %d\n", config, blas, a' * b == ordered);

  fid = fopen (out_file, "w");
  for p = blas_free_problems ()
    [x, f, flag, out] = lbfgs_minimize (p.fun, p.x0, "Display", "off", p.options{:});
    fprintf (fid, "%s | %s | flag %d, %d iterations, %d calls | f %s | x %s\n", p.name, ...
             p.label, flag, out.iterations, out.funcCount, num2hex (f), ...
             strjoin (cellstr (num2hex (x(:)))', " "));
  endfor
  fclose (fid);

  run_test_files ([varargin, {"lbfgs_minimize"}]);
endfunction
