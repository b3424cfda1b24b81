function run_fminunc_script (module_dir, script)
  ## Runs one of the scripts written for fminunc in fminunc_scripts/, ported
  ## by the solver's name alone, as a user would: its functions
  ## (fminunc_scripts/functions/) on the path, nothing set for it but
  ## figures out of sight. Checks what the script's own variables hold
  ## against the table below, and that lbfgs_minimize warned of nothing.
  ## Exits 0 when they hold, 1 when not, 77 (skipped) for a script that
  ## draws where there is no graphics toolkit.
  ## Usage: run_fminunc_script (module_dir, "<folder>/<name>.m")

  ## script, the variable that holds the answer, the answer, its tolerance,
  ## the exit flag (NaN: any positive one), whether the script draws
  table = {
    "no_gradient",              "x", [2.25, -4.75], 1e-5,  NaN, false
    "options_struct",           "x", [1; 1],        1e-8,  NaN, false
    "decay_fit_optimset",       "p", [3; 0.7; 0.5], 1e-6,  NaN, false
    "plot_by_name",             "x", [1; 1],        1e-5,  NaN, true
    "plot_handles_outfun_name", "x", [1; -2; 3],    1e-4,  NaN, true
    "problem_struct",           "x", [1; -2; 3],    1e-4,  NaN, false
    "output_function_stops",    "x", [1; 1],        0.05,  -1,  false
    "all_outputs",              "x", [1; -2; 3],    1e-5,  NaN, false
  };
  [folder, name] = fileparts (script);
  row = find (strcmp (table(:, 1), name));
  if (isempty (row))
    printf ("FAILED: %s is not in run_fminunc_script's table\n", name);
    exit (1);
  endif
  [~, answer_name, answer, tol, flag, draws] = table{row, :};
  if (draws)
    if (isempty (available_graphics_toolkits ()))
      printf ("SKIPPED: %s draws, and there is no graphics toolkit\n", name);
      exit (77);
    endif
    set (0, "defaultfigurevisible", "off");
    warning ("off", "Octave:gnuplot-graphics");    # the toolkit's advice, not the script's
  endif
  addpath (module_dir, fullfile (folder, "functions"));
  lastwarn ("");
  try
    vars = script_variables (script);
  catch err
    printf ("FAILED: %s raised %s: %s\n", name, err.identifier, err.message);
    exit (1);
  end_try_catch
  problems = {};
  [~, warned] = lastwarn ();
  if (strncmp (warned, "lbfgs_minimize:", 15))
    problems{end + 1} = sprintf ("lbfgs_minimize warned (%s)", warned);
  endif
  if (! isfield (vars, "exitflag") || ! isfield (vars, answer_name))
    problems{end + 1} = sprintf ("no exitflag or %s after the script", answer_name);
  else
    got = vars.(answer_name);
    if (isnan (flag) && ! (isscalar (vars.exitflag) && vars.exitflag > 0))
      problems{end + 1} = sprintf ("exit flag %s, not positive", mat2str (vars.exitflag));
    elseif (! isnan (flag) && ! isequal (vars.exitflag, flag))
      problems{end + 1} = sprintf ("exit flag %s, not %d", mat2str (vars.exitflag), flag);
    endif
    if (! isequal (size (got), size (answer)) || ! (max (abs (got(:) - answer(:))) <= tol))
      problems{end + 1} = sprintf ("%s = %s, not %s within %g", answer_name, ...
                                   mat2str (got, 8), mat2str (answer), tol);
    endif
  endif
  if (isfield (vars, "output"))
    fields = {"iterations", "funcCount", "firstorderopt", "stepsize", "lssteplength", ...
              "algorithm", "message"};
    missing = fields(! isfield (vars.output, fields));
    if (! isempty (missing))
      problems{end + 1} = sprintf ("output has no %s", strjoin (missing, ", "));
    endif
  endif
  if (draws)
    ## every plot function drew in the run's figure: an axes of its own each
    plotted = findobj (0, "type", "axes", "-not", "tag", "legend");
    empty = sum (cellfun (@isempty, get (plotted, "children")));
    if (numel (plotted) < 2 || empty > 0)
      problems{end + 1} = sprintf (["%d axes, %d of them empty: not one drawn by each plot " ...
                                    "function"], numel (plotted), empty);
    endif
    close all;
  endif
  for p = problems
    printf ("FAILED: %s: %s\n", name, p{1});
  endfor
  if (isempty (problems))
    printf ("%s: as fminunc's script expects\n", name);
  endif
  exit (! isempty (problems));
endfunction

## The script's variables after it ran, in a workspace of their own.
function vars = script_variables (script_file__)
  run (script_file__);
  vars = struct ();
  for v = setdiff (who (), {"script_file__"})'
    vars.(v{1}) = eval (v{1});
  endfor
endfunction
