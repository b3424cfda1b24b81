function minimizer_runs (module_dir, out_file)
  ## Writes one line per run of lbfgs_minimize on BLAS-free problems: the
  ## flag, iterations and calls, the message, the bits of f and x, a digest
  ## of every iterate's f and funcCount as an output function saw them, and
  ## the bits of each iterate's f where the run has at most 60 iterations.
  ## tests/vectors/minimizer_runs.txt holds these lines as the m-code driver
  ## wrote them. A run must give its line unchanged, or end sooner on the
  ## same iterates (check_minimizer_runs.py says which).
  addpath (module_dir);
  root = fullfile (fileparts (mfilename ("fullpath")), "..", "..");
  addpath (fullfile (root, "tests", "support"));
  fid = fopen (out_file, "w");
  for p = runs ()
    history = zeros (0, 2);
    record = @(x, v, state) recorded (v, state);
    [x, f, flag, out] = lbfgs_minimize (p.fun, p.x0, "Display", "off", p.options{:}, ...
                                        "OutputFcn", record);
    if (numel (x) <= 10)
      xbits = strjoin (cellstr (num2hex (x(:)))', " ");
    else
      xbits = ["md5 " hash("md5", reshape (num2hex (x(:))', 1, []))];
    endif
    history = recorded ();      # every f, then every funcCount
    k = numel (history) / 2;
    if (k == 0)
      each = "none";
    elseif (k <= 60)
      each = strjoin (cellstr (num2hex (history(1:k)))', " ");
    else
      each = "not kept";
    endif
    fprintf (fid, "%s | %s | flag %d, %d iterations, %d calls | %s | f %s | x %s | iterates md5 %s | f of each iteration: %s\n", ...
             p.name, p.label, flag, out.iterations, out.funcCount, out.message, num2hex (f), ...
             xbits, hash ("md5", reshape (num2hex (history)', 1, [])), each);
  endfor
  fclose (fid);
endfunction

## The f and funcCount of each 'iter' call after x0's, kept between calls.
function h = recorded (v, state)
  persistent rows
  if (nargin == 0)
    h = rows(:);
    rows = [];
    return;
  endif
  if (strcmp (state, "iter") && v.iteration > 0)
    rows(end + 1, :) = [v.fval, v.funccount];
  endif
  h = false;
endfunction

function list = runs ()
  list = blas_free_problems ();
  opts = @(label, varargin) struct ("label", label, "options", {varargin});
  add = @(list, p, o) [list, struct("name", p.name, "fun", p.fun, "x0", p.x0, ...
                                    "options", {o.options}, "label", o.label)];
  ## The problems where a solver may stop early, at the defaults and at 0.
  for p = false_claim_problems ()'
    list = add (list, p, opts ("defaults"));
    list = add (list, p, opts ("TolFun 0, TolX 0", "TolFun", 0, "TolX", 0));
  endfor
  ## The options that change a run: memory, budgets, the limit on f.
  mgh = mgh_problems ();
  for p = mgh([1, 2, 5, 8])'
    list = add (list, p, opts ("Memory 1", "Memory", 1));
    list = add (list, p, opts ("Memory 3", "Memory", 3));
    list = add (list, p, opts ("MaxIter 7", "MaxIter", 7));
    list = add (list, p, opts ("MaxFunEvals 13", "MaxFunEvals", 13));
    list = add (list, p, opts ("TolFun 1e-6, TolX 1e-6", "TolFun", 1e-6, "TolX", 1e-6));
    list = add (list, p, opts ("ObjectiveLimit 1e-3", "ObjectiveLimit", 1e-3));
  endfor
  ## The recovery paths: a gradient of the wrong sign, an f in steps, an f
  ## that is not finite beyond a wall.
  odd = struct ("name", {"Wrong-sign gradient", "Stepped quadratic", "Walled quadratic"}, ...
                "fun", {@wrong_sign, @stepped, @walled}, "x0", {[1; -2; 3], [3; -1], [1; 1]});
  for p = odd
    list = add (list, p, opts ("defaults"));
    list = add (list, p, opts ("TolFun 0, TolX 0", "TolFun", 0, "TolX", 0));
  endfor
  ## A sum of sqrt (1 + r^2): quadratic near its minimum, linear far from
  ## it, with and without a large constant, from near and far: the floor,
  ## the restart when the predicted decrease is below the rounding of f,
  ## and the guard on the predicted decrease before flags 2, 3 and 5.
  for offset = [0, 1e8]
    for scale = [1, 1e6]
      for start = [0.1, 1e4]
        p = struct ("name", sprintf ("Soft abs, offset %g, scale %g, from %g", offset, scale, start), ...
                    "fun", @(x) soft_abs (x, offset, scale), "x0", start * [1; -1; 0.3]);
        for m = [3, 10]
          for tol = [0, 1e-6, 1e-12]
            list = add (list, p, opts (sprintf ("Memory %d, TolFun %g, TolX %g", m, tol, tol), ...
                                       "Memory", m, "TolFun", tol, "TolX", tol));
          endfor
        endfor
      endfor
    endfor
  endfor
endfunction

function [f, g] = soft_abs (x, offset, scale)
  r = x - [1; -2; 0.5];
  q = sqrt (1 + r .^ 2);
  f = offset + scale * (q(1) + q(2) + q(3));
  g = scale * (r ./ q);
endfunction

function [f, g] = wrong_sign (x)
  f = sum (x .^ 2);
  g = -2 * x;
endfunction

function [f, g] = stepped (x)
  ## f rounded to multiples of 2^-20: flat steps, with the true gradient.
  f = round ((x(1) ^ 2 + 10 * x(2) ^ 2) * 2 ^ 20) / 2 ^ 20;
  g = [2 * x(1); 20 * x(2)];
endfunction

function [f, g] = walled (x)
  ## Not finite where x(1) > 1.5 or x(2) > 1.5: the first steps hit the wall.
  f = (x(1) - 1.4) ^ 2 + (x(2) - 1.4) ^ 2 - 4 * x(1) - 4 * x(2);
  g = [2 * (x(1) - 1.4) - 4; 2 * (x(2) - 1.4) - 4];
  if (any (x > 1.5))
    f = Inf;
    g = [NaN; NaN];
  endif
endfunction
