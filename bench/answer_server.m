function answer_server (folder)
  ## The Octave side of bench/time_to_answer.py. Makes the time-to-answer
  ## problems (large_problems ("answer")), exports them to folder for the
  ## SciPy side, says "ready", then answers each request in folder/request:
  ## "run K" runs lbfgs_minimize at its defaults on problem K and prints one
  ## JSON line to folder/reply (iterations, calls, f, flag, seconds in total,
  ## to the answer and inside f and g); "quit" ends. The peer alternates its own runs with
  ## these, so both see the same state of the machine.
  list = large_problems ("answer");
  export_problems (folder, list);
  ## Requests and replies go through files: Octave's stdin waits for more
  ## than one line before it returns any.
  request = fullfile (folder, "request");
  reply = fullfile (folder, "reply");
  printf ("ready %d\n", numel (list));
  fflush (stdout);
  while (true)
    fid = -1;
    while (fid < 0)
      pause (0.005);
      fid = fopen (request, "r");
    endwhile
    line = fgetl (fid);
    fclose (fid);
    unlink (request);
    if (strncmp (line, "quit", 4))
      break;
    endif
    k = sscanf (line, "run %d");
    p = list(k);
    global answer_clock
    answer_clock = struct ("start", 0, "inside", 0, "answer", NaN, ...
                           "target", p.fstar + 1e-8 * max (1, abs (p.fstar)));
    fun = @(x) timed (p.fun, x);
    answer_clock.start = tic ();
    [~, f, flag, out] = lbfgs_minimize (fun, p.x0, "Display", "off");
    total = toc (answer_clock.start);
    ## sprintf, not jsonencode, which writes numbers below about 1e-15 as
    ## 0 in Octave 7.3 (NaN goes as NaN, which Python's json reads).
    fid = fopen ([reply ".tmp"], "w");
    fprintf (fid, ['{"problem": "%s", "iterations": %d, "evals": %d, "f": %.17g, ' ...
                   '"fstar": %.17g, "flag": %d, "seconds": %.17g, "to_answer": %.17g, ' ...
                   '"inside": %.17g}'], p.name, out.iterations, out.funcCount, f, p.fstar, ...
             flag, total, answer_clock.answer, answer_clock.inside);
    fclose (fid);
    rename ([reply ".tmp"], reply);
  endwhile
endfunction

## f and g, with the time spent in them and the time since the start at
## which f first reached the answer.
function [f, g] = timed (fun, x)
  global answer_clock
  started = tic ();
  [f, g] = fun (x);
  done = toc (answer_clock.start);
  answer_clock.inside += toc (started);
  if (isnan (answer_clock.answer) && f <= answer_clock.target)
    answer_clock.answer = done;
  endif
endfunction
