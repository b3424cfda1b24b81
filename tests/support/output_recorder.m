function stop = output_recorder (x, v, state)
  ## An output function for the tests that keeps every call's x,
  ## optimValues and state; output_recorder () returns them and forgets them.
  persistent calls
  stop = false;
  if (nargin == 0)
    stop = calls;
    calls = {};
    return;
  endif
  calls(end + 1, :) = {x, v, state};
endfunction
