## make_golden_runs (module_dir, runs_file): the whole runs that the golden
## file pins, as its run records: lbfgs_minimize from each problem's x0 with
## the options below, run with the module and the toolbox staged in
## module_dir. make_golden_vectors appends them to the product cases.
function make_golden_runs (module_dir, runs_file)
  addpath (module_dir);
  ## The self-test's problems are private to the toolbox, and call its
  ## other private functions: the runs are made from inside that folder.
  here = pwd ();
  cd (fullfile (module_dir, "private"));
  unwind_protect
    text = runs_text ();
  unwind_protect_cleanup
    cd (here);
  end_unwind_protect
  fid = fopen (runs_file, "w");
  fwrite (fid, text);
  fclose (fid);
endfunction

function text = runs_text ()
  runs = {
    ## name             problem       n   Memory MaxIter MaxFunEvals
    "rosenbrock_10",    "rosenbrock", 10, 5,     500,    1000
    "quadratic_40",     "quadratic",  40, 3,     500,    1000
  };
  text = "";
  for k = 1:rows (runs)
    [name, problem_name, n, memory, maxiter, maxfunevals] = runs{k, :};
    [fun, x0] = selftest_problem (problem_name, n);
    options = struct ("Memory", memory, "MaxIter", maxiter, "MaxFunEvals", maxfunevals);
    [x, fval, exitflag, output] = lbfgs_minimize (fun, x0, setfield (options, "Display", "off"));
    text = [text sprintf("\nrun %s whole_runs\n  problem %s %d\n", name, problem_name, n)];
    for option = fieldnames (options)'
      text = [text sprintf("  option %s %s\n", option{1}, hex (options.(option{1})))];
    endfor
    text = [text sprintf("  exitflag %d\n  funccount %d\n  x %d", exitflag, output.funcCount, n)];
    for j = 1:n
      text = [text merge(mod (j - 1, 4) == 0, "\n   ", " ") hex(x(j))];
    endfor
    text = [text sprintf("\n  fval %s\nend\n", hex (fval))];
  endfor
endfunction

function h = hex (x)
  ## By halves: printf would take a uint64 through a double.
  b = typecast (x, "uint64");
  h = sprintf ("%08X%08X", double (bitshift (b, -32)), double (bitand (b, uint64 (4294967295))));
endfunction
