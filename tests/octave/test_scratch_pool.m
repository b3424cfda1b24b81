## Octave tests of the scratch that the Octave module keeps between calls:
## nothing is lost when a call fails with its scratch taken, every block is
## handed out zero-filled, what is held is bounded, and everything goes back
## when the module is cleared. Memory is read as the process's resident
## set: the probe writes its blocks, so a lost one shows, and the blocks
## that must go back are 48 MiB or more, which glibc maps apart from its
## heap and unmaps when they are freed.
##
## Run with: test ("test_scratch_pool.m") with build/octave, tests/support/ and
## build/tests/scratch_probe (scratch_probe.mex, pool cap 64 MiB) on the path.
function test_scratch_pool ()
endfunction

%!function kb = resident_kb ()
%!  kb = sscanf (fileread ("/proc/self/statm"), "%d", 2)(2) * 4;
%!endfunction

%!function fail_with_scratch_taken (count)
%!  ## A probe call that fails with its blocks of count elements taken.
%!  try
%!    scratch_probe (count, 10, 1);
%!    error ("scratch_probe did not fail");
%!  catch err
%!    assert (err.identifier, "scratch_probe:afterScratch");
%!  end_try_catch
%!endfunction

%!test  # errors with the scratch taken lose no block; each call finds its blocks zero-filled
%! clear scratch_probe
%! count = 2^21;   # 16 MiB, written by every call; two stay under the cap
%! scratch_probe (count, 10, 0);
%! before = resident_kb ();
%! for k = 1:40   # a lost pair of blocks per call would be 1.25 GiB
%!   fail_with_scratch_taken (count);
%! endfor
%! assert (resident_kb () - before < 16 * 1024);
%! ## and the next call is still warm: cold blocks would fault 8192 pages
%! faults = getrusage ().minflt;
%! assert (scratch_probe (count, 10, 0), 1);
%! assert (getrusage ().minflt - faults < 200);

%!test  # after an error, a smaller call and then a larger one find their blocks zero-filled
%! clear scratch_probe
%! count = 2^20;   # 8 MiB; the smaller call reuses these blocks, the larger again
%! fail_with_scratch_taken (count);
%! assert (scratch_probe (floor (0.6 * count), 10, 0), 1);
%! assert (scratch_probe (count, 10, 0), 1);

%!test  # the pool keeps no more than its cap: one of two 48 MiB blocks goes back
%! clear scratch_probe
%! before = resident_kb ();
%! scratch_probe (6 * 2^20, 1, 0);
%! assert (resident_kb () - before < 64 * 1024);
%! assert (resident_kb () - before > 40 * 1024);

%!test  # over the cap, the largest block goes back first, and the small ones stay
%! clear scratch_probe
%! ## blocks of 8, 8, 8, 36 and 36 MiB: 96 MiB, over the cap of 64. The
%! ## largest first leaves 8, 8, 8 and 36, and the same call again makes
%! ## one 36 MiB block afresh: 9216 pages, each faulted twice, read as zero
%! ## and then written. The smallest first would leave one 36, and the call
%! ## would fault 24 MiB more.
%! scratch_probe (4.5 * 2^20, 2^20, 0);
%! faults = getrusage ().minflt;
%! scratch_probe (4.5 * 2^20, 2^20, 0);
%! assert (getrusage ().minflt - faults < 2 * (9216 + 3072));

%!test  # a request takes the smallest free block that fits it
%! clear scratch_probe
%! ## blocks of 8, 8, 8, 12 and 12 MiB, all kept. Each 8 MiB request of the
%! ## next call fits both sizes and must take an 8, so that each 12 MiB
%! ## request finds a 12: nothing is made afresh, nothing faults.
%! scratch_probe (1.5 * 2^20, 2^20, 0);
%! faults = getrusage ().minflt;
%! scratch_probe (1.5 * 2^20, 2^20, 0);
%! assert (getrusage ().minflt - faults < 500);

## The problem of the tests below, made afresh by each: shared variables of
## 2^22 rows would be printed whole with a failure.
%!function [v, S, Y, gamma] = problem ()
%!  [v, S, Y, gamma] = optimiser_pairs (2^22, 1, 9);   # Q and R: 64 MiB each
%!endfunction

%!function same = same_bits (a, b)
%!  same = isequal (size (a), size (b)) && all (typecast (a, "uint64") == typecast (b, "uint64"));
%!endfunction

%!test  # a small call after a large one gives the large blocks back
%! [v, S, Y, gamma] = problem ();
%! quasidir (v, S, Y, gamma);
%! large = resident_kb ();
%! quasidir (v(1:10), S(1:10, :), Y(1:10, :), gamma);
%! assert (large - resident_kb () > 120 * 1024);

%!test  # quasidir with no inputs and no outputs gives everything back, and the next call works
%! [v, S, Y, gamma] = problem ();
%! r = quasidir (v, S, Y, gamma);
%! held = resident_kb ();
%! quasidir ();
%! assert (held - resident_kb () > 120 * 1024);
%! assert (same_bits (quasidir (v, S, Y, gamma), r));
%! held = resident_kb ();
%! quasidir
%! assert (held - resident_kb () > 120 * 1024);

%!test  # clear quasidir gives everything back, and the module loads again
%! [v, S, Y, gamma] = problem ();
%! r = quasidir (v, S, Y, gamma);
%! held = resident_kb ();
%! clear quasidir
%! assert (held - resident_kb () > 120 * 1024);
%! assert (same_bits (quasidir (v, S, Y, gamma), r));

%!test  # lbfgs_minimize leaves nothing held, whether its run ends or an error ends it
%! n = 2^22;   # with Memory 1, quasidir's Q and R are 64 MiB each
%! c = 1 + mod ((0:n - 1)', 7);
%! quadratic = @(x) deal (sum (c .* x.^2), 2 * c .* x);
%! for raise = [false, true]
%!   quasidir ();
%!   ## quasidir is first called at iteration 2; the error comes after it
%!   outfun = @(x, values, state) raise && values.iteration >= 2 && error ("test:raised", "raised");
%!   try
%!     lbfgs_minimize (quadratic, ones (n, 1), "Memory", 1, "MaxIter", 3, "Display", "off", ...
%!                     "OutputFcn", outfun);
%!     raised = "";
%!   catch err
%!     raised = err.identifier;
%!   end_try_catch
%!   assert (raised, merge (raise, "test:raised", ""));
%!   held = resident_kb ();
%!   quasidir ();
%!   assert (held - resident_kb () < 16 * 1024);
%! endfor

%!test  # and so does clear functions, which clears this file's functions too
%! resident = @() sscanf (fileread ("/proc/self/statm"), "%d", 2)(2) * 4;
%! [v, S, Y, gamma] = problem ();
%! quasidir (v, S, Y, gamma);
%! held = resident ();
%! clear functions
%! assert (held - resident () > 120 * 1024);
