function problems = mgh_problems ()
  ## Unconstrained test problems with known minima, from the Moré, Garbow
  ## and Hillstrom collection, plus an ill-conditioned quadratic: a struct
  ## array with name, fun ([f, g] = fun(x)), x0, fstar and xstar (empty when
  ## the minimiser is not unique; the trigonometric function's fstar is the
  ## published local minimum for n = 10, to its six digits). solved () says
  ## when a run has reached fstar. The Octave tests and the benchmark both
  ## use it.
  p = @(name, fun, x0, fstar, xstar) ...
      struct ("name", name, "fun", fun, "x0", x0, "fstar", fstar, "xstar", xstar);
  problems = [
    p("Rosenbrock, n = 2", @rosenbrock, [-1.2; 1], 0, [1; 1])
    p("Rosenbrock, n = 1000", @rosenbrock, repmat ([-1.2; 1], 500, 1), 0, ones (1000, 1))
    p("Powell singular, n = 100", @powell, repmat ([3; -1; 0; 1], 25, 1), 0, zeros (100, 1))
    p("Beale", @beale, [1; 1], 0, [3; 0.5])
    p("Wood", @wood, [-3; -1; -3; -1], 0, [1; 1; 1; 1])
    p("Trigonometric, n = 10", @trigonometric, ones (10, 1) / 10, 2.79506e-5, [])
    p("Quadratic, cond = 1e4, n = 100", @quadratic, ones (100, 1), 0, zeros (100, 1))
    p("Helical valley", @helical, [-1; 0; 0], 0, [1; 0; 0])
    p("Brown badly scaled", @brown, [1; 1], 0, [1e6; 2e-6])
  ];
endfunction

function [f, g] = rosenbrock (x)
  x1 = x(1:2:end);
  x2 = x(2:2:end);
  t = x2 - x1 .^ 2;
  f = sum (100 * t .^ 2 + (1 - x1) .^ 2);
  g = zeros (size (x));
  g(1:2:end) = -400 * t .* x1 - 2 * (1 - x1);
  g(2:2:end) = 200 * t;
endfunction

function [f, g] = powell (x)
  a = x(1:4:end); b = x(2:4:end); c = x(3:4:end); d = x(4:4:end);
  r1 = a + 10 * b; r2 = sqrt (5) * (c - d); r3 = (b - 2 * c) .^ 2; r4 = sqrt (10) * (a - d) .^ 2;
  f = sum (r1 .^ 2 + r2 .^ 2 + r3 .^ 2 + r4 .^ 2);
  g = zeros (size (x));
  g(1:4:end) = 2 * r1 + 40 * (a - d) .^ 3;
  g(2:4:end) = 20 * r1 + 4 * (b - 2 * c) .^ 3;
  g(3:4:end) = 10 * (c - d) - 8 * (b - 2 * c) .^ 3;
  g(4:4:end) = -10 * (c - d) - 40 * (a - d) .^ 3;
endfunction

function [f, g] = beale (x)
  y = [1.5; 2.25; 2.625];
  k = (1:3)';
  r = y - x(1) * (1 - x(2) .^ k);
  f = sum (r .^ 2);
  g = [-2 * sum(r .* (1 - x(2) .^ k)); 2 * sum(r .* x(1) .* k .* x(2) .^ (k - 1))];
endfunction

function [f, g] = wood (x)
  f = 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2 + 90 * (x(4) - x(3)^2)^2 + (1 - x(3))^2 ...
      + 10 * (x(2) + x(4) - 2)^2 + 0.1 * (x(2) - x(4))^2;
  g = [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1));
       200 * (x(2) - x(1)^2) + 20 * (x(2) + x(4) - 2) + 0.2 * (x(2) - x(4));
       -360 * x(3) * (x(4) - x(3)^2) - 2 * (1 - x(3));
       180 * (x(4) - x(3)^2) + 20 * (x(2) + x(4) - 2) - 0.2 * (x(2) - x(4))];
endfunction

function [f, g] = trigonometric (x)
  n = numel (x);
  r = n - sum (cos (x)) + (1:n)' .* (1 - cos (x)) - sin (x);
  f = sum (r .^ 2);
  g = 2 * (sin (x) * sum (r) + ((1:n)' .* sin (x) - cos (x)) .* r);
endfunction

function [f, g] = quadratic (x)
  d = logspace (0, 4, numel (x))';
  f = 0.5 * sum (d .* x .^ 2);
  g = d .* x;
endfunction

function [f, g] = helical (x)
  theta = atan2 (x(2), x(1)) / (2 * pi);
  r = sqrt (x(1)^2 + x(2)^2);
  f1 = 10 * (x(3) - 10 * theta);
  f2 = 10 * (r - 1);
  f = f1^2 + f2^2 + x(3)^2;
  dtheta = [-x(2); x(1)] / (2 * pi * r^2);
  g = [2 * f1 * (-100 * dtheta(1)) + 2 * f2 * 10 * x(1) / r;
       2 * f1 * (-100 * dtheta(2)) + 2 * f2 * 10 * x(2) / r;
       20 * f1 + 2 * x(3)];
endfunction

function [f, g] = brown (x)
  r = [x(1) - 1e6; x(2) - 2e-6; x(1) * x(2) - 2];
  f = sum (r .^ 2);
  g = 2 * [r(1) + r(3) * x(2); r(2) + r(3) * x(1)];
endfunction
