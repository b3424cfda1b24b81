function problems = false_claim_problems ()
  ## Problems on which a solver may claim convergence far from the answer:
  ## far starts, a large f(x0), f* = 0 with no rounding floor to stop at,
  ## a function that is flat far away. Fields as large_problems () (kind
  ## names the function for the SciPy port, data holds its arrays). Every
  ## f and g here is BLAS-free. f* is known in closed form.
  mgh = mgh_problems ();
  p = @(name, fun, x0, fstar, kind, data) struct ("name", name, "fun", fun, "x0", x0, ...
      "fstar", fstar, "xstar", [], "kind", kind, "data", data);
  rosen = mgh(1).fun;
  problems = [
    p("Rosenbrock from (-1200, 1000)", rosen, [-1200; 1000], 0, "rosenbrock", struct ())
    p("Rosenbrock, n = 100, far start", rosen, repmat ([-1200; 1000], 50, 1), 0, ...
      "rosenbrock", struct ())
    p("Quadratic, cond = 1e4, n = 100, from 1e6", mgh(7).fun, 1e6 * ones (100, 1), 0, ...
      "quadratic", struct ())
    p("Quartic, n = 10^4, f* = 0", @quartic, zeros (10000, 1), 0, "quartic", struct ())
    p("Wood, far start", mgh(5).fun, [-30; -10; -30; -10], 0, "wood", struct ())
    p("Powell singular, n = 100, from 100 x0", mgh(3).fun, 100 * mgh(3).x0, 0, "powell", struct ())
    p("Rosenbrock, n = 1000, f scaled by 1e6", @(x) scaled_rosenbrock (x, 1e6), mgh(2).x0, 0, ...
      "scaled_rosenbrock", struct ("scale", 1e6))
    p("Log-cosh, n = 1000, from 1000", @logcosh, 1000 * ones (1000, 1), 0, "logcosh", struct ())
    p("Helical valley, far start", mgh(8).fun, [-10; 10; 10], 0, "helical", struct ())
    p("Beale", mgh(4).fun, mgh(4).x0, 0, "beale", struct ())
    p("Brown badly scaled", mgh(9).fun, mgh(9).x0, 0, "brown", struct ())
  ];
endfunction

function [f, g] = quartic (x)
  ## sum (x_i - i)^4: f* = 0, with no floor where the rounding of f stops a run.
  r = x - (1:numel (x))';
  f = sum (r .^ 4);
  g = 4 * r .^ 3;
endfunction

function [f, g] = scaled_rosenbrock (x, scale)
  mgh = mgh_problems ();
  [f, g] = mgh(1).fun (x);
  f = scale * f;
  g = scale * g;
endfunction

function [f, g] = logcosh (x)
  ## sum log (cosh (x_i - i/n)), written so that it does not overflow: flat
  ## in slope (|g_i| near 1) far from the minimum, quadratic near it.
  r = x - (1:numel (x))' / numel (x);
  a = abs (r);
  f = sum (a + log1p (exp (-2 * a)) - log (2));
  g = tanh (r);
endfunction
