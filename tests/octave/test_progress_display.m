## Octave tests of Display 'progress' (private/progress_display): what it
## prints and when, on a clock of the test's own, so that nothing here is
## timed. Run with build/octave on the path.
function test_progress_display ()
endfunction

## The values of iteration k: f (of alternating sign) and the optimality
## fall, calls grow.
%!function v = values (k)
%!  v = struct ("iteration", k, "funccount", 2 * k + 1, "fval", (-1)^k * 10^-k, ...
%!               "firstorderopt", 10^(-2 * k));
%!endfunction

## Drives a display through 'init', an 'iter' at each time of times (the
## iterations 0, 1, ...) and 'done' at the last time plus one; gives what it
## printed.
%!function text = shown (mode, times, interval)
%!  addpath (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%!  file = tempname ();
%!  fid = fopen (file, "w+");
%!  unwind_protect
%!    state = struct ("fid", fid, "mode", mode);
%!    if (nargin > 2)
%!      state.interval = interval;
%!    endif
%!    state = progress_display (state, "init", values (0), 100);
%!    for k = 1:numel (times)
%!      state = progress_display (state, "iter", values (k - 1), 100 + times(k));
%!    endfor
%!    state = progress_display (state, "done", values (numel (times) - 1), 101 + times(end));
%!    frewind (fid);
%!    text = fread (fid, Inf, "char=>char")';
%!  unwind_protect_cleanup
%!    fclose (fid);
%!    delete (file);
%!  end_unwind_protect
%!endfunction

%!test  # at most one line per interval, the first at once, and the final line always
%! text = shown ("lines", [0, 0.1, 0.2, 0.3, 0.55, 0.6, 0.9], 0.25);
%! lines = strsplit (text(1:end - 1), "\n");
%! iters = cellfun (@(l) sscanf (l, "iter %d"), lines);
%! assert (iters, [0, 3, 4, 6, 6]);
%! assert (text(end), "\n");
%! assert (! any (text == "\r"));
%! ## the interval's defaults: 1 s for lines that stay, 0.25 s in place
%! assert (numel (strfind (shown ("lines", 0:0.5:3), "\n")), 5);
%! assert (numel (strfind (shown ("return", 0:0.2:1), "\r")), 4);   # 0, 0.4, 0.8 and the end

%!test  # each field is the quantity it names, the time from 'init'
%! text = shown ("lines", [0, 2.5]);
%! assert (strsplit (text, "\n"), {"iter 0  calls 1  f 1.000000e+00  first-order optimality 1.00e+00  0.0 s", ...
%!   "iter 1  calls 3  f -1.000000e-01  first-order optimality 1.00e-02  2.5 s", ...
%!   "iter 1  calls 3  f -1.000000e-01  first-order optimality 1.00e-02  3.5 s", ""});

## The lines of iterations 0, 1 and 2 at 0, 1 and 2 s and the final one at
## 3 s; the second is a column longer (f < 0).
%!function [l0, l1, l2, last] = four_lines ()
%!  l0 = "iter 0  calls 1  f 1.000000e+00  first-order optimality 1.00e+00  0.0 s";
%!  l1 = "iter 1  calls 3  f -1.000000e-01  first-order optimality 1.00e-02  1.0 s";
%!  l2 = "iter 2  calls 5  f 1.000000e-02  first-order optimality 1.00e-04  2.0 s";
%!  last = strrep (l2, "2.0 s", "3.0 s");
%!endfunction

%!test  # in place: '\r' before each line, blanks over the rest of a longer one, a newline at the end
%! [l0, l1, l2, last] = four_lines ();
%! assert (shown ("return", [0, 1, 2]), ["\r" l0 "\r" l1 "\r" l2 " \r" last " \n"]);

%!test  # in a desktop: backspaces over exactly the columns on screen
%! [l0, l1, l2, last] = four_lines ();
%! back = @(n) repmat ("\b", 1, n);
%! assert (shown ("backspace", [0, 1, 2]), ...
%!         [l0 back(numel (l0)) l1 back(numel (l1)) l2 " " back(numel (l1)) last " \n"]);

%!test  # where stdout is no terminal (a test's pipe), lines
%! addpath (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%! state = progress_display ([], "init", values (0), 0);
%! [target, err] = readlink ("/proc/self/fd/1");
%! if (err == 0 && isempty (regexp (target, '^/dev/(pts/|tty)', "once")))
%!   assert (state.mode, "lines");
%!   assert (state.interval, 1);
%! endif
%! assert (state.fid, 1);

%!test  # the real clock: tic and toc from 'init'
%! addpath (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%! state = progress_display (struct ("fid", 1, "mode", "lines"), "init", values (0));
%! text = evalc ("state = progress_display (state, 'done', values (0));");
%! elapsed = sscanf (regexp (text, '[0-9.]+ s$', "match", "once", "lineanchors"), "%f");
%! assert (elapsed >= 0 && elapsed < 60);
