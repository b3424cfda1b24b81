function problems = large_problems (set)
  ## Large smooth problems for the benchmark, in mgh_problems' fields plus
  ## kind (the function's name) and data (its arrays): extended Rosenbrock at
  ## n = 10^5, two L2-regularised logistic regressions and a least-squares
  ## problem whose Hessian has condition number about 10^6. The data come from
  ## the demo's portable generator (toolbox/examples/private must be on the
  ## path), so every host and language draws the same bits; f* is from
  ## Newton's method (Woodbury's identity when features outnumber samples)
  ## or from a QR factorisation.
  ##
  ## large_problems ("answer") gives the time-to-answer set instead
  ## (bench/time_to_answer.py): extended Rosenbrock at n = 10^2 to 10^6,
  ## and logistic regressions of 2*10^4 x 500 and 10^5 x 1000.
  if (nargin < 1)
    set = "default";
  endif
  p = @(name, fun, x0, fstar, kind, data) struct ("name", name, "fun", fun, "x0", x0, ...
      "fstar", fstar, "xstar", [], "kind", kind, "data", data);
  mgh = mgh_problems ();    # its Rosenbrock takes any even n
  switch (set)
    case "default"
      rosenbrock_n = 100000;
      shapes = [2000, 500; 200, 10000]';
    case "answer"
      rosenbrock_n = [100, 1000, 10000, 100000, 1000000];
      shapes = [20000, 500; 100000, 1000]';
    otherwise
      error ("large_problems: unknown set '%s'", set);
  endswitch
  problems = p("", [], [], 0, "", struct ())([]);
  for n = rosenbrock_n
    problems(end + 1) = p(sprintf ("Rosenbrock, n = %d", n), mgh(1).fun, ...
                          repmat ([-1.2; 1], n / 2, 1), 0, "rosenbrock", struct ());
  endfor
  for shape = shapes
    d = logistic_data (shape(1), shape(2), 1e-4, 17 + shape(2));
    fun = @(w) logistic (w, d.X, d.labels, d.lambda);
    [~, fstar] = newton_logistic (d);
    if (strcmp (set, "default"))
      name = sprintf ("Logistic, n = %d", shape(2));
    else
      name = sprintf ("Logistic, %d x %d", shape(1), shape(2));
    endif
    problems(end + 1) = p(name, fun, zeros (shape(2), 1), fstar, "logistic", d);
  endfor
  if (strcmp (set, "default"))
    d = least_squares_data (1000, 200, 1e3, 29);
    fun = @(x) least_squares (x, d.A, d.b);
    xs = d.A \ d.b;
    problems(end + 1) = p("Least squares, cond = 1e6, n = 200", fun, zeros (200, 1), ...
                          least_squares (xs, d.A, d.b), "least_squares", d);
  endif
endfunction

function d = logistic_data (samples, features, lambda, seed)
  ## Columns of very different scale, labels +1/-1 from a linear rule with
  ## a tenth of them flipped, so the data are not separable.
  u = portable_uniform (seed, samples * features + features + samples);
  scale = logspace (0, -1.5, features);
  X = reshape (u(1:samples * features), samples, features) .* scale;
  w_true = 3 * u(samples * features + (1:features));
  flip = u(samples * features + features + (1:samples)) > 0.8;
  labels = sign (X * w_true + (X * w_true == 0));
  labels(flip) = -labels(flip);
  d = struct ("X", X, "labels", labels, "lambda", lambda);
endfunction

function [f, g] = logistic (w, X, labels, lambda)
  z = labels .* (X * w);
  f = mean (log1p (exp (-abs (z))) + max (-z, 0)) + lambda / 2 * (w' * w);
  g = -(X' * (labels ./ (1 + exp (z)))) / numel (z) + lambda * w;
endfunction

function [w, f] = newton_logistic (d)
  [N, n] = size (d.X);
  w = zeros (n, 1);
  for k = 1:60
    [f, g] = logistic (w, d.X, d.labels, d.lambda);
    z = d.labels .* (d.X * w);
    q = 1 ./ (1 + exp (-z));
    h = q .* (1 - q) / N;               # H = X' diag(h) X + lambda I
    if (n <= N)
      step = (d.X' * (d.X .* h) + d.lambda * eye (n)) \ g;
    else
      B = sqrt (h) .* d.X;              # Woodbury's identity, H = lambda I + B'B
      step = (g - B' * ((d.lambda * eye (N) + B * B') \ (B * g))) / d.lambda;
    endif
    w = w - step;
    if (norm (step, Inf) <= 1e-15 * max (1, norm (w, Inf)))
      break;
    endif
  endfor
  f = logistic (w, d.X, d.labels, d.lambda);
endfunction

function d = least_squares_data (rows, cols, cond_a, seed)
  ## A random matrix with columns scaled from 1 to 1/cond_a, so A'A has a
  ## condition number of about cond_a^2; b is not in A's range, so f* > 0.
  u = portable_uniform (seed, rows * cols + rows);
  A = reshape (u(1:rows * cols), rows, cols) .* logspace (0, -log10 (cond_a), cols);
  d = struct ("A", A, "b", u(rows * cols + (1:rows)));
endfunction

function [f, g] = least_squares (x, A, b)
  r = A * x - b;
  f = 0.5 * (r' * r);
  g = A' * r;
endfunction
