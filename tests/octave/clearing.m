function [f, g] = clearing (x, what)
  ## Rosenbrock's f and g, each call after a clear of what ("all" or
  ## "functions"), as a user's fun might do one.
  evalin ("base", ["clear " what]);
  f = 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
  g = [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); 200 * (x(2) - x(1)^2)];
endfunction
