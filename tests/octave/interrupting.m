function [f, g] = interrupting (x, at)
  ## Rosenbrock's f and g (mgh_problems' first), except at call number at,
  ## where it sends its own Octave SIGINT, as Ctrl-C does.
  ## interrupting ([], at) starts counting.
  persistent calls stop_at rosenbrock
  if (nargin == 2)
    calls = 0;
    stop_at = at;
    p = mgh_problems ();
    rosenbrock = p(1).fun;
    return;
  endif
  calls += 1;
  if (calls == stop_at)
    kill (getpid (), 2);
    pause (1);          # the interrupt is taken here
  endif
  [f, g] = rosenbrock (x);
endfunction
