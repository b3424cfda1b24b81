function list = blas_free_problems ()
  ## The runs of lbfgs_minimize whose f and g use no BLAS: every problem of
  ## mgh_problems, at the defaults and with the tolerances at 0 (the long
  ## runs to the floor, which drift first when an order changes),
  list = struct ("name", {}, "fun", {}, "x0", {}, "options", {}, "label", {});
  mgh = mgh_problems ();
  for p = mgh(:)'
    list(end + 1) = struct ("name", p.name, "fun", p.fun, "x0", p.x0, "options", {{}}, ...
                            "label", "defaults");
    list(end + 1) = struct ("name", p.name, "fun", p.fun, "x0", p.x0, ...
                            "options", {{"TolFun", 0, "TolX", 0}}, "label", "TolFun 0, TolX 0");
  endfor
  ## and extended Rosenbrock at n = 10^4 and 10^5, where OpenBLAS's
  ## reductions would run on several threads
  for n = [1e4, 1e5]
    list(end + 1) = struct ("name", sprintf ("Rosenbrock, n = %d", n), "fun", mgh(1).fun, ...
                            "x0", repmat ([-1.2; 1], n / 2, 1), "options", {{}}, ...
                            "label", "defaults");
  endfor
endfunction
