function cxx_example (module_dir, out_file)
  ## The run of docs/examples/minimize_rosenbrock.cpp, through lbfgs_minimize:
  ## the same f, with products where the C++ has them, and the same
  ## options. Writes the three lines that the example prints last.
  addpath (module_dir);
  [x, f, flag, out] = lbfgs_minimize (@rosenbrock, [-1.2; 1], "Memory", 5, "Display", "off");
  fid = fopen (out_file, "w");
  fprintf (fid, "exit flag %d, %d iterations, %d calls\n", flag, out.iterations, out.funcCount);
  fprintf (fid, "f = %.17g\nx = %.17g %.17g\n", f, x(1), x(2));
  fclose (fid);
endfunction

function [f, g] = rosenbrock (x)
  t = x(2) - x(1) * x(1);
  u = 1 - x(1);
  f = 100 * (t * t) + u * u;
  g = [-400 * t * x(1) - 2 * u; 200 * t];
endfunction
