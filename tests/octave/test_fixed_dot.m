## Octave tests of fixed_dot: the module that the build puts in the staged
## toolbox's private folder, and fixed_dot.m, the fallback where no module
## was built, in the source tree's. Both must give the in-order bits; the
## module must refuse bad calls with its identifiers.
function test_fixed_dot ()
endfunction

%!function r = module (varargin)
%!  ## the staged private/fixed_dot.mex, called from its folder
%!  here = cd (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%!  unwind_protect
%!    [~, ~, ext] = fileparts (which ("fixed_dot"));
%!    assert (ext, ".mex");
%!    r = fixed_dot (varargin{:});
%!  unwind_protect_cleanup
%!    cd (here);
%!  end_unwind_protect
%!endfunction

%!function both = implementations ()
%!  ## the module, and the source tree's fixed_dot.m copied here under
%!  ## another name, so that the two cannot shadow each other
%!  source = fullfile (fileparts (file_in_loadpath ("run_octave_tests.m")), "..", "..", ...
%!                     "toolbox", "private", "fixed_dot.m");
%!  copyfile (source, fullfile (pwd (), "fixed_dot_mcode.m"));
%!  rehash ();
%!  both = {@module, "module"; @fixed_dot_mcode, "m-file"};
%!endfunction

%!function r = literal (a, b)
%!  r = 0;
%!  for j = 1:numel (a)
%!    r = r + a(j) * b(j);
%!  endfor
%!endfunction

%!test  # cases whose in-order bits no other order and no fused multiply-add give
%! cases = {
%!   "empty",             zeros(0, 1),          zeros(0, 1),       "0000000000000000"
%!   "negative zero",     -0,                   1,                 "0000000000000000"
%!   "absorbed one",      [1e16; 1; -1e16; 1],  [1; 1; 1; 1],      "3ff0000000000000"
%!   "no fused mul-add",  [1; 1 + 2^-27],       [-1; 1 - 2^-27],   "0000000000000000"
%!   "subnormal product", 2^-1000,              2^-60,             "0000000000004000"
%! };
%! for f = implementations ()'
%!   for k = 1:rows (cases)
%!     r = f{1} (cases{k, 2}, cases{k, 3});
%!     assert (strcmp (num2hex (r), cases{k, 4}), "%s (%s): %s", cases{k, 1}, f{2}, num2hex (r));
%!   endfor
%! endfor

%!test  # long columns with a wide range of magnitudes: the bits of the literal loop
%! a = 2 .^ mod (0:49999, 40)' .* sin (1:50000)';
%! b = cos (1:50000)';
%! want = literal (a, b);
%! assert (! strcmp (num2hex (literal (flipud (a), flipud (b))), num2hex (want)), ...
%!         "the data show no order");
%! for f = implementations ()'
%!   assert (strcmp (num2hex (f{1} (a, b)), num2hex (want)), f{2});
%! endfor

%!test  # two outputs asked of the module: refused with its identifier
%! here = cd (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%! id = "";
%! unwind_protect
%!   assert (exist ("fixed_dot"), 3);
%!   try
%!     [r, s] = fixed_dot (ones (3, 1), ones (3, 1));
%!   catch err
%!     id = err.identifier;
%!   end_try_catch
%! unwind_protect_cleanup
%!   cd (here);
%! end_unwind_protect
%! assert (id, "fixed_dot:tooManyOutputs");

%!test  # bad calls of the module: each refused with its identifier
%! cases = {
%!   {},                                     "fixed_dot:inputCount"
%!   {ones(3, 1)},                           "fixed_dot:inputCount"
%!   {ones(3, 1), ones(3, 1), ones(3, 1)},   "fixed_dot:inputCount"
%!   {single(ones(3, 1)), ones(3, 1)},       "fixed_dot:notRealDouble"
%!   {ones(3, 1), int32(ones(3, 1))},        "fixed_dot:notRealDouble"
%!   {ones(3, 1), complex(ones(3, 1))},      "fixed_dot:notRealDouble"
%!   {sparse(ones(3, 1)), ones(3, 1)},       "fixed_dot:notRealDouble"
%!   {ones(1, 3), ones(3, 1)},               "fixed_dot:notColumn"
%!   {ones(3, 1), ones(3, 2)},               "fixed_dot:notColumn"
%!   {1, ones(3, 1)},                        "fixed_dot:lengthMismatch"
%!   {ones(3, 1), ones(4, 1)},               "fixed_dot:lengthMismatch"
%!   {ones(4, 1), ones(3, 1)},               "fixed_dot:lengthMismatch"
%!   {1, zeros(0, 1)},                       "fixed_dot:lengthMismatch"
%! };
%! for k = 1:rows (cases)
%!   id = "";
%!   try
%!     module (cases{k, 1}{:});
%!   catch err
%!     id = err.identifier;
%!   end_try_catch
%!   assert (strcmp (id, cases{k, 2}), "case %d: %s", k, id);
%! endfor
