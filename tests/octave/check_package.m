function check_package ()
  ## The installed package, loaded as a user would: the module, its help
  ## and its error identifiers.
  pkg load quasidir;
  where = which ("quasidir");
  printf ("quasidir is %s\n", where);
  assert (strcmp (where(end-3:end), ".mex"));
  r = quasidir ([1; 2], [1; 0], [2; 1], 0.5);
  assert (typecast (r, "uint64"), uint64 ([0x3FC0000000000000; 0x3FE8000000000000]));
  text = evalc ("help quasidir");
  assert (! isempty (strfind (text, "r = quasidir(v, S, Y, gamma)")));
  assert (exist ("lbfgs_minimize") == 2);
  try
    quasidir (1, 2);
    error ("no error raised");
  catch err
    assert (err.identifier, "quasidir:notEnoughInputs");
  end_try_catch
  printf ("installed package: all checks passed\n");
endfunction
