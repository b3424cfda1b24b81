## Octave tests of the quasidir module: values bit for bit against the
## literal recursion in m-code with scalar loops, every error identifier,
## and the call shapes that callers rely on.
##
## Run with: test ("test_quasidir.m") with build/octave and tests/support/ on the path.
function test_quasidir ()
endfunction

%!function r = literal_two_loop (v, S, Y, gamma)
%!  ## Scalar loops only: Octave's BLAS would not sum in row order.
%!  n = rows (S);
%!  m = columns (S);
%!  rho = zeros (m, 1);
%!  alpha = zeros (m, 1);
%!  beta = zeros (m, 1);
%!  for i = 1:m
%!    s = 0;
%!    for j = 1:n
%!      s = s + Y(j,i) * S(j,i);
%!    endfor
%!    rho(i) = 1 / s;
%!  endfor
%!  q = zeros (n, 1);
%!  for j = 1:n
%!    q(j) = v(j);
%!  endfor
%!  for i = m:-1:1
%!    s = 0;
%!    for j = 1:n
%!      s = s + q(j) * S(j,i);
%!    endfor
%!    alpha(i) = s * rho(i);
%!    for j = 1:n
%!      q(j) = q(j) - Y(j,i) * alpha(i);
%!    endfor
%!  endfor
%!  r = zeros (n, 1);
%!  for j = 1:n
%!    r(j) = q(j) * gamma;
%!  endfor
%!  for i = 1:m
%!    s = 0;
%!    for j = 1:n
%!      s = s + r(j) * Y(j,i);
%!    endfor
%!    beta(i) = s * rho(i);
%!    for j = 1:n
%!      r(j) = (alpha(i) - beta(i)) * S(j,i) + r(j);
%!    endfor
%!  endfor
%!endfunction

%!function assert_bits (got, want)
%!  assert (size (got), size (want));
%!  assert (typecast (got(:), "uint64"), typecast (want(:), "uint64"));
%!endfunction

## Values

%!test  # the golden vectors, through the self-test that users run
%! assert (quasidir_selftest ());

%!test
%! for shape = [1 1; 2 3; 7 1; 13 5; 40 10; 101 7; 300 20].'
%!   [v, S, Y, gamma] = optimiser_pairs (shape(1), shape(2), sum (shape));
%!   assert_bits (quasidir (v, S, Y, gamma), literal_two_loop (v, S, Y, gamma));
%! endfor

%!test  # one pair, every step exact: result (1/8, 3/4)
%! assert_bits (quasidir ([1; 2], [1; 0], [2; 1], 0.5), [0.125; 0.75]);

%!test  # products rounded before they are subtracted: an FMA would leave -2^-60 in q
%! v = typecast (uint64 ([0x3FF0000000400000; 0x3FF0000000800000]), "double");
%! Y = [1; typecast(uint64 (0x3FF0000000400000), "double")];
%! r = quasidir (v, [1; 0], Y, 1);
%! assert (typecast (r, "uint64"), uint64 ([0x3FF0000000400000; 0]));

%!test  # no pairs: gamma * v
%! r = quasidir ([0.1; -2], zeros (2, 0), [], 3);
%! assert (typecast (r, "uint64"), uint64 ([0x3FD3333333333334; 0xC018000000000000]));

%!test  # zero curvature passes through as Inf and NaN
%! S = [1 1; 0.5 0];
%! Y = [2 0; 1 1];
%! r = quasidir ([1; 1], S, Y, 1);
%! assert (! any (isfinite (r)));
%! assert_bits (r, literal_two_loop ([1; 1], S, Y, 1));

%!test  # negative curvature is used unchanged
%! [v, S, Y, gamma] = optimiser_pairs (20, 3, 5);
%! Y(:,2) = -S(:,2);
%! assert_bits (quasidir (v, S, Y, gamma), literal_two_loop (v, S, Y, gamma));

%!test  # subnormal and huge values
%! [v, S, Y, gamma] = optimiser_pairs (15, 4, 8);
%! for scale = [2^1000, 2^-1000, 2^-1074]
%!   assert_bits (quasidir (v, S * scale, Y, gamma), literal_two_loop (v, S * scale, Y, gamma));
%! endfor

## Call shapes

%!test  # slot 0 is filled with no output requested
%! [v, S, Y, gamma] = optimiser_pairs (6, 2, 1);
%! quasidir (v, S, Y, gamma);
%! assert_bits (ans, literal_two_loop (v, S, Y, gamma));

%!test  # extra inputs are ignored
%! [v, S, Y, gamma] = optimiser_pairs (6, 2, 2);
%! assert_bits (quasidir (v, S, Y, gamma, "extra", {1}, 1i), literal_two_loop (v, S, Y, gamma));

%!test  # a row v, a longer v and a gamma with several elements
%! [v, S, Y, gamma] = optimiser_pairs (6, 3, 3);
%! want = literal_two_loop (v, S, Y, gamma);
%! assert_bits (quasidir (v.', S, Y, gamma), want);
%! assert_bits (quasidir ([v; 7; NaN], S, Y, gamma), want);
%! assert_bits (quasidir (v, S, Y, [gamma, 2, 3]), want);

%!test  # a 3-D S counts its first two dimensions and first n*m elements
%! [v, S, Y, gamma] = optimiser_pairs (4, 3, 4);
%! S3 = cat (3, S, ones (4, 3));
%! assert_bits (quasidir (v, S3, [Y(:); 5], gamma), literal_two_loop (v, S, Y, gamma));

%!test  # no rows: a 0-by-1 result, and gamma may be empty
%! assert (size (quasidir ([], [], [], [])), [0 1]);
%! assert (size (quasidir (zeros (0, 1), zeros (0, 5), [], [])), [0 1]);
%! assert (class (quasidir ([], zeros (0, 2), [], 1)), "double");

%!test  # a hundred bad calls, each refused, then a good one
%! [v, S, Y, gamma] = optimiser_pairs (5, 2, 6);
%! for k = 1:100
%!   id = "";
%!   try
%!     quasidir (v, single (S), Y, gamma);
%!   catch err
%!     id = err.identifier;
%!   end_try_catch
%!   assert (id, "quasidir:notRealDouble");
%! endfor
%! assert_bits (quasidir (v, S, Y, gamma), literal_two_loop (v, S, Y, gamma));

## Errors

## With no inputs and no outputs it is the call that gives the scratch back
## (see test_scratch_pool.m): it returns nothing, and raises nothing.
%!test
%! ans = 7;
%! quasidir ();
%! quasidir
%! assert (ans, 7);
%!error id=quasidir:notEnoughInputs x = quasidir ()
%!error id=quasidir:notEnoughInputs [x, y] = quasidir ()
%!error id=quasidir:notEnoughInputs quasidir (1)
%!error id=quasidir:notEnoughInputs quasidir (1, 1, 1)
%!error id=quasidir:tooManyOutputs [x, y] = quasidir ([1; 2], [1; 0], [2; 1], 0.5)
%!error id=quasidir:tooManyOutputs [x, y, z] = quasidir (1, 1, 1, 1)
%!error id=quasidir:notRealDouble quasidir (single (1), 1, 1, 1)
%!error id=quasidir:notRealDouble quasidir (1, int32 (1), 1, 1)
%!error id=quasidir:notRealDouble quasidir (1, 1, true, 1)
%!error id=quasidir:notRealDouble quasidir (1, 1, 1, "a")
%!error id=quasidir:notRealDouble quasidir (1, 1, 1, {1})
%!error id=quasidir:notRealDouble quasidir (1, struct ("a", 1), 1, 1)
%!error id=quasidir:notRealDouble quasidir (1i, 1, 1, 1)
%!error id=quasidir:notRealDouble quasidir (1, complex (1, 0), 1, 1)
%!error id=quasidir:notRealDouble quasidir (1, sparse (1), 1, 1)
%!error id=quasidir:notRealDouble quasidir (1, 1, 1, sparse (1))
%!error id=quasidir:tooFewElements quasidir ([1; 2], ones (3, 1), ones (3, 1), 1)
%!error id=quasidir:tooFewElements quasidir (ones (3, 1), ones (3, 4), ones (3, 3), 1)
%!error id=quasidir:tooFewElements quasidir (ones (3, 1), ones (3, 4), ones (12, 1), [])
%!error id=quasidir:tooFewElements quasidir (ones (3, 1), zeros (3, 0), [], [])
%!error id=quasidir:tooFewElements quasidir (ones (3, 1), zeros (3, 4, 0), ones (12, 1), 1)
%!error <Input 3 \(Y\) must have at least n\*m = 12 elements; it has 9\.> quasidir (ones (3, 1), ones (3, 4), ones (9, 1), 1)
## A dimension of 2^31-1 fits (and then v is short); 2^31 does not.
%!error id=quasidir:tooFewElements quasidir ([], zeros (2^31-1, 0), [], 1)
%!error id=quasidir:tooLarge quasidir ([], zeros (2^31, 0), [], 1)
%!error id=quasidir:tooLarge quasidir ([], zeros (0, 2^31), [], 1)
%!error id=quasidir:tooLarge quasidir ([], zeros (0, 1, 2^31), [], 1)
