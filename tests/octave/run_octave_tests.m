function run_octave_tests (module_dir, varargin)
  ## Runs Octave's test blocks of each file given, and of the module's own
  ## help file, against the module in module_dir; exits non-zero if any
  ## test fails or none ran.
  addpath (module_dir);
  root = fullfile (fileparts (mfilename ("fullpath")), "..", "..");
  addpath (fullfile (root, "tests", "support"));
  run_test_files ([varargin, {"quasidir"}]);
endfunction
