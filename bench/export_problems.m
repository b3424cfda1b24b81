function export_problems (folder, list)
  ## Writes the benchmark's problems (list, bench_problem_set () when not
  ## given), for the SciPy comparisons (bench/compare_lbfgsb.py,
  ## bench/false_claims_lbfgsb.py), to folder: problems.json with each one's
  ## name, kind, f*, and the files that hold its starting point and data
  ## (raw little-endian doubles, column-major), and f and g at two points,
  ## so that the Python port of each function is checked against this one.
  ## The problems themselves are defined once, in testing/.
  if (! exist (folder, "dir"))
    mkdir (folder);
  endif
  if (nargin < 2)
    list = bench_problem_set ();
  endif
  out = {};
  for k = 1:numel (list)
    p = list(k);
    tag = sprintf ("p%02d", k);
    entry = struct ("name", p.name, "kind", p.kind, "n", numel (p.x0), "fstar", p.fstar, ...
                    "x0", write_array (folder, [tag "_x0"], p.x0), "data", struct ());
    for f = fieldnames (p.data)'
      a = p.data.(f{1});
      entry.data.(f{1}) = struct ("file", write_array (folder, [tag "_" f{1}], a), ...
                                  "shape", size (a));
    endfor
    ## A second point off every axis, from the portable generator.
    x1 = p.x0 + 0.1 * portable_uniform (k, numel (p.x0));
    [f0, g0] = p.fun (p.x0);
    [f1, g1] = p.fun (x1);
    entry.checks = {struct("x", write_array (folder, [tag "_x1"], x1), "f", f1, ...
                           "g", write_array (folder, [tag "_g1"], g1)), ...
                    struct("x", entry.x0, "f", f0, "g", write_array (folder, [tag "_g0"], g0))};
    out{end + 1} = entry;
  endfor
  fid = fopen (fullfile (folder, "problems.json"), "w");
  fputs (fid, jsonencode (out));
  fclose (fid);
endfunction

function name = write_array (folder, tag, a)
  name = [tag ".f64"];
  fid = fopen (fullfile (folder, name), "w", "ieee-le");
  fwrite (fid, double (a(:)), "double");
  fclose (fid);
endfunction
