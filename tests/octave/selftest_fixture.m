## selftest_fixture (name): writes one doctored copy of the golden file below
## the current folder, runs quasidir_selftest on it and checks what it must
## say; exits 1 if it does not, or if the self-test raises an error.
## selftest_fixture () prints the names, one a line (check_selftest_fixtures.sh
## runs each in its own Octave, with a timeout and a memory limit);
## selftest_fixture (name, true) only writes the file and prints its name.
##
## A fixture that doctors a pinned result is sealed again (a fresh count and
## checksum), so that it reaches the comparison; a refusal must be the
## self-test's whole output, one line, and false.
function selftest_fixture (name, write_only)
  fixtures = table ();
  if (nargin == 0)
    printf ("%s\n", fixtures{:, 1});
    return;
  endif
  row = find (strcmp (fixtures(:, 1), name));
  if (isempty (row))
    error ("no fixture %s", name);
  endif
  [~, make, want_ok, pattern] = fixtures{row, :};
  text = make (golden_text ());
  folder = fullfile (pwd (), "selftest_fixtures");
  if (! exist (folder, "dir"))
    mkdir (folder);
  endif
  file = fullfile (folder, [name ".txt"]);
  fid = fopen (file, "w");
  fwrite (fid, text);
  fclose (fid);
  if (strcmp (name, "time_cap_reached"))
    ## A toc of our own, first on the path, makes every wait look long.
    stub = fullfile (folder, "slow_clock");
    if (! exist (stub, "dir"))
      mkdir (stub);
    endif
    fid = fopen (fullfile (stub, "toc.m"), "w");
    fputs (fid, "function t = toc (varargin)\n  t = 1e6;\nendfunction\n");
    fclose (fid);
    warning ("off", "Octave:shadowed-function");
    addpath (stub);
  endif
  faults = stand_in_faults ();
  fault = find (strcmp (faults(:, 1), name));
  if (! isempty (fault))
    ## A faulty lbfgs_minimize of our own, first on the path.
    stub = fullfile (folder, ["stand_in_" name]);
    if (! exist (stub, "dir"))
      mkdir (stub);
    endif
    fid = fopen (fullfile (stub, "lbfgs_minimize.m"), "w");
    fputs (fid, stand_in_minimiser (faults{fault, 2}));
    fclose (fid);
    warning ("off", "Octave:shadowed-function");
    addpath (stub);
  endif
  if (nargin > 1)
    printf ("%s\n", file);
    return;
  endif
  try
    output = evalc ("ok = quasidir_selftest (file);");
  catch err
    printf ("FAILED %s: quasidir_selftest raised %s: %s\n", name, err.identifier, err.message);
    exit (1);
  end_try_catch
  printf ("%s", output);
  problems = {};
  if (ok != want_ok)
    problems{end + 1} = sprintf ("ok = %d, expected %d", ok, want_ok);
  endif
  if (isempty (regexp (output, pattern, "once")))
    problems{end + 1} = sprintf ("the output does not match %s", pattern);
  endif
  if (strncmp (pattern, "refused", 7))
    if (numel (strsplit (strtrim (output), "\n")) != 1)
      problems{end + 1} = "a refusal is more than one line";
    endif
  elseif (strncmp (pattern, "stopped", 7))
    lines = strsplit (strtrim (output), "\n");
    if (numel (lines) != 2)
      problems{end + 1} = "a stop is more than the module's line and its own";
    endif
  else
    problems = [problems, group_problems(text, output)];
  endif
  if (! isempty (problems))
    printf ("FAILED %s: %s\n", name, strjoin (problems, "; "));
    exit (1);
  endif
  printf ("fixture %s: as expected\n", name);
endfunction

function f = table ()
  number = "[0-7][0-9A-F]{15}";   # a positive finite non-zero or an Inf; the first is finite
  flip_low_bit = @(h) [h(1:15), dec2hex(bitxor (hex2dec (h(16)), 1))];
  runs = "MISMATCH in case rosenbrock_10: ";
  erring = ["\ncase too_short_v errors\n  v 1x1\n   3FF0000000000000\n" ...
            "  S 2x1\n   3FF0000000000000 3FF0000000000000\n  Y 2x1\n   3FF0000000000000 3FF0000000000000\n" ...
            "  gamma 1x1\n   3FF0000000000000\n  out 2\n   0000000000000000 0000000000000000\nend\n"];
  passes = "quasidir self-test: ([0-9]+) of \\1 cases give the pinned bits";
  f = {
    ## What the self-test must accept, and the mismatches it must report.
    "unchanged", @(t) t, true, passes
    "crlf_line_ends", @(t) strrep (t, "\n", "\r\n"), true, passes
    "one_bit_flipped", @(t) seal (doctored (t, number, flip_low_bit)), false, ...
      "MISMATCH in case [a-z_0-9]+: element [0-9]+ is [0-9A-F]{16}, expected [0-9A-F]{16}"
    "two_elements_flipped", @(t) seal (flip_in_case (t, "random_13x5", [2 9])), false, ...
      "MISMATCH in case random_13x5: element 2 is"
    "minus_zero_for_plus_zero", @(t) seal (doctored (t, "0000000000000000", @(h) "8000000000000000")), ...
      false, "element [0-9]+ is 0000000000000000, expected 8000000000000000"
    "plus_zero_for_minus_zero", @(t) seal (doctored (t, "8000000000000000", @(h) "0000000000000000")), ...
      false, "element [0-9]+ is 8000000000000000, expected 0000000000000000"
    "nan_of_another_sign_and_payload", ...
      @(t) seal (doctored (t, "FFF8000000000000", @(h) "7FF8000000000001")), true, passes
    "number_where_nan_is_pinned", ...
      @(t) seal (doctored (t, "FFF8000000000000", @(h) "3FF0000000000000")), false, ...
      "is FFF8000000000000, expected 3FF0000000000000"
    "nan_where_a_number_is_pinned", @(t) seal (doctored (t, number, @(h) "7FF8000000000000")), ...
      false, "is [0-9A-F]{16}, expected 7FF8000000000000"
    "a_case_that_raises_an_error", @(t) seal ([t erring]), false, ...
      "MISMATCH in case too_short_v: quasidir raised quasidir:tooFewElements"
    "run_funccount", @(t) seal (regexprep (t, "funccount (\\d+)", "funccount 1$1", "once")), ...
      false, [runs "funcCount [0-9]+, expected 1[0-9]+"]
    "run_exitflag", @(t) seal (regexprep (t, "exitflag (\\d+)", "exitflag 0", "once")), false, ...
      [runs "exit flag [0-9]+, expected 0"]
    "run_x", @(t) seal (regexprep (t, "(  x 10\\s+\\S+\\s+\\S+\\s+3F)E", "$1F", "once")), ...
      false, [runs "element of x 3 is 3FE[0-9A-F]{13}, expected 3FF"]
    "run_fval", @(t) seal (regexprep (t, "fval ([0-9A-F]{15})[0-9A-E]", "fval $1F", "once")), false, ...
      [runs "fval is [0-9A-F]{16}, expected [0-9A-F]{15}F"]
    ## What it must refuse in one line.
    "empty", @(t) "", false, "refused .*: it is empty$"
    "binary", @(t) char (0:255), false, "refused .*: byte 1 is not text \\(0\\)$"
    "not_utf8", @(t) [t(1:200) char([195 40]) t(201:end)], false, "refused .*: byte 201 is not text \\(195\\)$"
    "larger_than_4_mib", @(t) repmat (t, 1, ceil (4.2e6 / numel (t))), false, ...
      "refused .*: it is larger than 4194304 bytes$"
    "format_1", @(t) regexprep (t, "^quasidir-golden-vectors 2", "quasidir-golden-vectors 1"), ...
      false, "refused .*: its first line is not"
    "no_header", @(t) t(regexp (t, "\ncase ", "once") + 1:end), false, "refused .*: its first line is not"
    "bad_second_line", @(t) regexprep (t, "\ncases \\d+", "\ncases -2"), false, ...
      "refused .*: its second line is not"
    "header_only", @(t) seal (t(1:regexp (t, "\ncase ", "once"))), false, ...
      "refused .*: it holds no cases$"
    "one_bit_flipped_unsealed", @(t) doctored (t, number, flip_low_bit), false, ...
      "refused .*: its contents do not give the checksum .* \\(the file is truncated or altered\\)$"
    "cut_at_a_case_boundary", @(t) cut_after_case (t, 10), false, ...
      "refused .*: .*truncated or altered\\)$"
    "cut_at_a_case_boundary_count_kept", @(t) seal (cut_after_case (t, 10), 42), false, ...
      "refused .*: it holds 10 cases; its second line states 42$"
    "cut_inside_a_case", @(t) seal (t(1:regexp (t, "\n  out ", "once") + 12)), false, ...
      "refused .*: case no_pairs: out needs a count"
    "out_minus_2", @(t) seal (regexprep (t, "\n  out 3\n", "\n  out -2\n", "once")), false, ...
      "refused .*: case no_pairs: out needs a count of the hex values that follow$"
    "out_count_not_n", @(t) seal (regexprep (t, "\n  out 3\n   (\\S+) \\S+ \\S+\n", ...
                                               "\n  out 1\n   $1\n", "once")), false, ...
      "refused .*: case no_pairs pins 1 result elements for n = 3$"
    "huge_pairs_count", @(t) seal (regexprep (t, "pairs (\\d+) (\\d+) (\\d+)", ...
                                              "pairs $1 100000000 $3", "once")), false, ...
      "refused .*: pairs has a dimension of 100000000, more than 262144$"
    "pairs_seed_zero", @(t) seal (regexprep (t, "pairs (\\d+)", "pairs 0", "once")), false, ...
      "refused .*: pairs needs a seed"
    "huge_dims", @(t) seal (regexprep (t, "\n  v 3x1\n", "\n  v 999999999x999999999\n", "once")), ...
      false, "refused .*: case no_pairs: v has a dimension of 999999999, more than 262144$"
    "dims_past_the_file", @(t) seal (regexprep (t, "\n  v 3x1\n", "\n  v 262144x1\n", "once")), ...
      false, "refused .*: case no_pairs: v has 262144x1 elements, more than the file holds$"
    "bad_dims", @(t) seal (regexprep (t, "\n  v 3x1\n", "\n  v 3xA\n", "once")), false, ...
      "refused .*: case no_pairs: v needs dimensions such as 3x1$"
    "bad_hex", @(t) seal (regexprep (t, "3FB999999999999A", "3FB99999999G999A", "once")), false, ...
      "refused .*: case no_pairs: 3FB99999999G999A is not 16 hex digits$"
    "short_hex", @(t) seal (regexprep (t, "3FB999999999999A", "3FB999999999999", "once")), false, ...
      "refused .*: case no_pairs: 3FB999999999999 is not 16 hex digits$"
    "missing_end", @(t) seal (regexprep (t, "\nend\n", "\n", "once")), false, ...
      "refused .*: case no_pairs has an unknown key case$"
    "unknown_key", @(t) seal (regexprep (t, "\n  gamma 1x1\n", "\n  delta 1x1\n", "once")), false, ...
      "refused .*: case no_pairs has an unknown key delta$"
    "key_twice", @(t) seal (regexprep (t, "\n  S 3x0\n", "\n  S 3x0\n  S 3x0\n", "once")), false, ...
      "refused .*: case no_pairs gives S twice$"
    "stray_token", @(t) seal (regexprep (t, "\ncase one_pair_exact", "\nstray\ncase one_pair_exact", "once")), ...
      false, "refused .*: token [0-9]+, stray, is not the start of a case$"
    "run_unknown_problem", @(t) seal (regexprep (t, "problem rosenbrock", "problem wood", "once")), ...
      false, "refused .*: case rosenbrock_10: problem needs rosenbrock or quadratic"
    "run_huge_maxiter", @(t) seal (regexprep (t, "option MaxIter [0-9A-F]+", ...
                                              "option MaxIter 4415AF1D78B58C40", "once")), false, ...
      "refused .*: case rosenbrock_10: option MaxIter is out of range$"
    "run_without_maxfunevals", @(t) seal (regexprep (t, "\n  option MaxFunEvals [0-9A-F]+", "", "once")), ...
      false, "refused .*: case rosenbrock_10 needs problem, the options MaxIter and MaxFunEvals"
    ## The header, the pairs and the runs at the edges of what they take.
    "checksum_above", @(t) regexprep (seal (t), "adler32 [0-9A-F]{8}", "adler32 FFFFFFFF", "once"), ...
      false, "refused .*: its contents do not give the checksum on its second line, FFFFFFFF"
    "checksum_below", @(t) regexprep (seal (t), "adler32 [0-9A-F]{8}", "adler32 00000000", "once"), ...
      false, "refused .*: its contents do not give the checksum on its second line, 00000000"
    "header_five_fields", @(t) regexprep (t, "(\ncases \\d+ adler32 [0-9A-F]{8})", "$1 more", "once"), ...
      false, "refused .*: its second line is not"
    "pairs_at_the_end", @(t) seal ([t "\ncase late sizes\n  pairs 7 1001"]), false, ...
      "refused .*: case late: pairs needs a seed from 1 to 2147483646, n and m$"
    "pairs_n_negative", @(t) seal (regexprep (t, "pairs (\\d+) (\\d+)", "pairs $1 -$2", "once")), ...
      false, "refused .*: pairs needs a seed from 1 to 2147483646, n and m$"
    "pairs_m_not_a_number", @(t) seal (regexprep (t, "pairs (\\d+) (\\d+) (\\d+)", "pairs $1 $2 m$3", ...
                                                  "once")), ...
      false, "refused .*: pairs needs a seed from 1 to 2147483646, n and m$"
    "pairs_seed_past_the_modulus", @(t) seal (regexprep (t, "pairs (\\d+)", "pairs 2147483647", "once")), ...
      false, "refused .*: pairs needs a seed from 1 to 2147483646, n and m$"
    "pairs_at_the_cap", @(t) seal ([t "\ncase at_cap sizes\n  pairs 1 262144 0\n  gamma 1x1\n" ...
                                     "   3FF0000000000000\n  out 1\n   3FF0000000000000\nend\n"]), ...
      false, "refused .*: case at_cap pins 1 result elements for n = 262144$"
    "pairs_past_the_cap", @(t) seal ([t "\ncase past_cap sizes\n  pairs 1 5 26214\n  gamma 1x1\n" ...
                                       "   3FF0000000000000\n  out 5\n" repmat(" 3FF0000000000000", 1, 5) ...
                                       "\nend\n"]), ...
      false, "refused .*: case past_cap: pairs 5 by 26214 would generate more than 262144 values$"
    "run_odd_n", @(t) seal (regexprep (t, "problem rosenbrock 10", "problem rosenbrock 9", "once")), ...
      false, "refused .*: case rosenbrock_10: problem needs rosenbrock or quadratic and an even n"
    "run_n_past_1000", @(t) seal (regexprep (t, "problem rosenbrock 10", "problem rosenbrock 1002", "once")), ...
      false, "refused .*: case rosenbrock_10: problem needs rosenbrock or quadratic and an even n"
    "run_maxiter_at_the_cap", @(t) seal (regexprep (t, "option MaxIter [0-9A-F]+", ...
                                                    "option MaxIter 40C3880000000000", "once")), true, passes
    "run_maxfunevals_at_the_cap", @(t) seal (regexprep (t, "option MaxFunEvals [0-9A-F]+", ...
                                                        "option MaxFunEvals 40C3880000000000", "once")), ...
      true, passes
    "run_maxiter_past_the_cap", @(t) seal (regexprep (t, "option MaxIter [0-9A-F]+", ...
                                                      "option MaxIter 40C3888000000000", "once")), false, ...
      "refused .*: case rosenbrock_10: option MaxIter is out of range$"
    "run_maxfunevals_past_the_cap", @(t) seal (regexprep (t, "option MaxFunEvals [0-9A-F]+", ...
                                                          "option MaxFunEvals 40C3888000000000", "once")), ...
      false, "refused .*: case rosenbrock_10: option MaxFunEvals is out of range$"
    "run_maxiter_not_whole", @(t) seal (regexprep (t, "option MaxIter [0-9A-F]+", ...
                                                   "option MaxIter 4004000000000000", "once")), false, ...
      "refused .*: case rosenbrock_10: option MaxIter is out of range$"
    "run_memory_zero", @(t) seal (regexprep (t, "option Memory [0-9A-F]+", "option Memory 0000000000000000", ...
                                             "once")), false, ...
      "refused .*: case [a-z_0-9]+: option Memory is out of range$"
    "run_tolfun_negative", @(t) seal (regexprep (t, "(option Memory 4014000000000000)", ...
                                                 "$1\n  option TolFun BE112E0BE826D695", "once")), false, ...
      "refused .*: case rosenbrock_10: option TolFun is out of range$"
    "run_tolx_infinite", @(t) seal (regexprep (t, "(option Memory 4014000000000000)", ...
                                               "$1\n  option TolX 7FF0000000000000", "once")), false, ...
      "refused .*: case rosenbrock_10: option TolX is out of range$"
    "run_tolfun_nan", @(t) seal (regexprep (t, "(option Memory 4014000000000000)", ...
                                            "$1\n  option TolFun 7FF8000000000000", "once")), false, ...
      "refused .*: case rosenbrock_10: option TolFun is out of range$"
    "run_x_one_short", @(t) seal (regexprep (t, "(\n  x )10(\\s+)\\S+", "$1 9$2", "once")), false, ...
      "refused .*: case rosenbrock_10 pins 9 elements of x for n = 10$"
    "run_x_count_past_the_end", @(t) seal ([t "\nrun late whole_runs\n  problem rosenbrock 10\n  x 99999\n"]), ...
      false, "refused .*: case late: x needs a count of the hex values that follow$"
    ## Files that once took the self-test minutes, gigabytes or the whole
    ## of Octave: each is refused in one line before the work is done.
    "crafted_dims_6000_groups", @(t) seal (regexprep (t, "\n  v 3x1\n", ["\n  v 3" repmat("x1", 1, 6000) "\n"], ...
                                                      "once")), ...
      false, "refused .*: token [0-9]+ is longer than 64 characters$"
    "crafted_empty_S_of_1e8_columns", @(t) seal ([t "\ncase wide_empty sizes\n  v 0x0\n  S 0x100000000\n" ...
                                                   "  Y 0x0\n  gamma 0x0\n  out 0\nend\n"]), false, ...
      "refused .*: case wide_empty: S has a dimension of 100000000, more than 262144$"
    "crafted_empty_S_of_many_pages", @(t) seal ([t "\ncase deep_empty sizes\n  v 0x0\n  S 0x262144x262144\n" ...
                                                  "  Y 0x0\n  gamma 0x0\n  out 0\nend\n"]), false, ...
      "refused .*: case deep_empty: S spans more than 262144 elements \\(an empty dimension counted as 1\\)$"
    "crafted_pairs_without_rows", @(t) seal ([t "\ncase no_rows_many_pairs sizes\n  pairs 1 0 100000000\n" ...
                                               "  gamma 0x0\n  out 0\nend\n"]), false, ...
      "refused .*: case no_rows_many_pairs: pairs has a dimension of 100000000, more than 262144$"
    "crafted_long_hex_tokens", @(t) seal ([t "\ncase long_hex sizes\n  v 0x0\n  S 0x0\n  Y 0x0\n" ...
                                            "  gamma 0x0\n  out 300\n" repmat(" 3FF0000000000000", 1, 297) ...
                                            repmat([" " repmat("A", 1, 1e6)], 1, 3) "\nend\n"]), false, ...
      "refused .*: token [0-9]+ is longer than 64 characters$"
    "crafted_long_hex_token_among_many", @(t) seal ([t "\ncase long_hex sizes\n  v 0x0\n  S 0x0\n  Y 0x0\n" ...
                                                      "  gamma 0x0\n  out 160000\n" ...
                                                      repmat(" 3FF0000000000000", 1, 159999) " " ...
                                                      repmat("A", 1, 9e5) "\nend\n"]), false, ...
      "refused .*: token [0-9]+ is longer than 64 characters$"
    "crafted_thirty_large_pairs_cases", @(t) seal ([t sprintf(["\ncase big_%d stress\n  pairs %d 1 131071\n" ...
                                                             "  gamma 1x1\n   3FF0000000000000\n" ...
                                                             "  out 1\n   3FF0000000000000\nend\n"], ...
                                                            [1:30; 1:30])]), false, ...
      "refused .*: case big_[0-9]+: the product cases would hold more than 2097152 values$"
    "crafted_70000_cases", @(t) seal ([t tiny_cases(70000)]), false, ...
      "refused .*: its second line is not .*, with a count up to 1000$"
    "crafted_2000_cases_1000_stated", @(t) seal ([t tiny_cases(2000)], 1000), false, ...
      "refused .*: it holds more cases than its second line states, 1000$"
    "crafted_two_million_tokens", @(t) seal ([t "\n" repmat("0 ", 1, 19e5)]), false, ...
      "refused .*: it holds more than 262144 tokens$"
    "crafted_thirty_long_runs", @(t) seal ([t long_runs(30)]), false, ...
      "refused .*: case long_[0-9]+: the runs would take more than 20000 evaluations \\(MaxFunEvals\\)$"
    "crafted_run_storing_much", @(t) seal (strrep (t, "option Memory 4008000000000000", ...
                                                   "option Memory 40C3880000000000")), false, ...
      "refused .*: case [a-z_0-9]+: Memory 10000 for n = [0-9]+ would store more than 262144 values$"
    ## The run checks, fed by a faulty stand-in minimiser (stand_in_faults).
    "minimiser_x_transposed", @(t) t, false, ...
      "MISMATCH in case rosenbrock_10: x is double of size \\[1 10\\], expected a real 10-by-1 double"
    "minimiser_x_single", @(t) t, false, ...
      "MISMATCH in case rosenbrock_10: x is single of size \\[10 1\\], expected a real 10-by-1 double"
    "minimiser_fval_twice", @(t) t, false, ...
      "MISMATCH in case rosenbrock_10: fval is double of size \\[2 1\\], expected a real scalar double"
    "minimiser_fval_complex", @(t) t, false, ...
      "MISMATCH in case rosenbrock_10: fval is double of size \\[1 1\\], expected a real scalar double"
    "minimiser_raises", @(t) t, false, ...
      "MISMATCH in case rosenbrock_10: lbfgs_minimize raised stand_in:fault: the stand-in failed"
    ## A self-test slower than its time cap: a stand-in toc says 10^6 s.
    "time_cap_reached", @(t) t, false, ...
      "stopped before case 1 of [0-9]+: it has run for more than 120 s$"
  };
endfunction

function f = stand_in_faults ()
  ## Each fixture's fault: a line that the stand-in runs after the real
  ## lbfgs_minimize, on its outputs out{:}.
  f = {
    "minimiser_x_transposed", "out{1} = out{1}.';"
    "minimiser_x_single", "out{1} = single (out{1});"
    "minimiser_fval_twice", "out{2} = [out{2}; out{2}];"
    "minimiser_fval_complex", "out{2} = complex (out{2}, 1);"
    "minimiser_raises", "error (\"stand_in:fault\", \"the stand-in failed\");"
  };
endfunction

function text = stand_in_minimiser (fault)
  ## lbfgs_minimize's run, by the real one (its own folder off the path
  ## while it runs), then the fault.
  text = sprintf (["function varargout = lbfgs_minimize (varargin)\n" ...
                   "  here = fileparts (mfilename (\"fullpath\"));\n" ...
                   "  rmpath (here);\n" ...
                   "  unwind_protect\n" ...
                   "    out = cell (1, max (nargout, 1));\n" ...
                   "    [out{:}] = lbfgs_minimize (varargin{:});\n" ...
                   "  unwind_protect_cleanup\n" ...
                   "    addpath (here);\n" ...
                   "  end_unwind_protect\n" ...
                   "  %s\n" ...
                   "  varargout = out;\n" ...
                   "endfunction\n"], fault);
endfunction

function text = tiny_cases (count)
  ## Product cases of no rows and no pairs: 70,000 of them are near 4 MB.
  text = sprintf ("case c%d t\nv 0x0\nS 0x0\nY 0x0\ngamma 0x0\nout 0\nend\n", 1:count);
endfunction

function text = long_runs (count)
  ## Runs of 10^4 evaluations each on the largest problem, with no tolerance.
  x = repmat (" 3FF0000000000000", 1, 1000);
  text = sprintf (["\nrun long_%d stress\n  problem quadratic 1000\n" ...
                   "  option MaxIter 40C3880000000000\n  option MaxFunEvals 40C3880000000000\n" ...
                   "  option TolFun 0000000000000000\n  option TolX 0000000000000000\n" ...
                   "  option Memory 3FF0000000000000\n" ...
                   "  exitflag 0\n  funccount 10000\n  x 1000\n" x "\n  fval 0000000000000000\nend\n"], ...
                  1:count);
endfunction

function text = golden_text ()
  text = fileread (fullfile (fileparts (which ("quasidir_selftest")), "quasidir_golden.txt"));
endfunction

function text = seal (text, count)
  ## The header's second line made to fit the body again: its count of
  ## records (or the count given) and its Adler-32.
  breaks = find (text == "\n", 2);
  body = double (text(breaks(2) + 1:end));
  body = body(body != 13);
  if (nargin < 2)
    count = numel (regexp (["\n" char(body)], "\n(case|run) ", "start"));
  endif
  n = numel (body);
  a = mod (1 + sum (body), 65521);
  b = mod (n + sum ((n:-1:1) .* body), 65521);
  text = [text(1:breaks(1)) sprintf("cases %d adler32 %08X\n", count, b * 65536 + a) ...
          text(breaks(2) + 1:end)];
endfunction

function text = doctored (text, pattern, change)
  ## The first pinned result element (16 hex digits) that matches pattern,
  ## changed by the function change.
  [from, to] = regexp (text, "\n  out [0-9]+[^a-z]*", "start", "end");
  for k = 1:numel (from)
    block = text(from(k):to(k));
    at = regexp (block, ["(?<=\\s)" pattern "(?=\\s)"], "once");
    if (! isempty (at))
      block(at:at+15) = change (block(at:at+15));
      text = [text(1:from(k)-1) block text(to(k)+1:end)];
      return;
    endif
  endfor
  error ("no pinned result matches %s", pattern);
endfunction

function text = flip_in_case (text, name, elements)
  ## The low bit of the given elements of a case's pinned result flipped.
  [from, to] = regexp (text, ["\ncase " name " .*?\n  out [0-9]+[^a-z]*"], "start", "end", "once");
  block = text(from:to);
  [at, out_end] = regexp (block, "\n  out [0-9]+", "start", "end", "once");
  starts = regexp (block(out_end+1:end), "[0-9A-F]{16}", "start") + out_end;
  for e = elements
    k = starts(e) + 15;
    block(k) = dec2hex (bitxor (hex2dec (block(k)), 1));
  endfor
  text = [text(1:from-1) block text(to+1:end)];
endfunction

function text = cut_after_case (text, count)
  ## The file up to the end of its count-th record, as a partial copy.
  ends = regexp (text, "\nend\n", "end");
  text = text(1:ends(count));
endfunction

function problems = group_problems (text, output)
  ## Each group's line must count its cases, and every case that passes:
  ## the cases of the group less those with a MISMATCH line.
  problems = {};
  records = regexp (text, "\n(?:case|run) (\\w+) (\\w+)", "tokens");
  names = cellfun (@(r) r{1}, records, "UniformOutput", false);
  groups = cellfun (@(r) r{2}, records, "UniformOutput", false);
  failed = regexp (output, "MISMATCH in case (\\w+):", "tokens");
  failed = cellfun (@(r) r{1}, failed, "UniformOutput", false);
  for g = unique (groups)
    in_group = strcmp (groups, g{1});
    total = sum (in_group);
    pass = total - sum (ismember (names(in_group), failed));
    line = sprintf ("  %-14s %2d of %2d cases give the pinned bits", [g{1} ":"], pass, total);
    if (isempty (strfind (output, line)))
      problems{end + 1} = sprintf ("no line '%s'", line);
    endif
  endfor
  summary = sprintf ("quasidir self-test: %d of %d cases", numel (names) - numel (unique (failed)), ...
                     numel (names));
  if (isempty (strfind (output, summary)))
    problems{end + 1} = sprintf ("no summary '%s'", summary);
  endif
endfunction
