function check_optimiser_pairs (n, m, seed, bits_file)
  ## Exits non-zero unless optimiser_pairs (n, m, seed) has the shapes of
  ## the test library's pairs and, element for element, the bits in
  ## bits_file (optimiserPairs from C++: v, S, Y, gamma, one 16-digit hex
  ## pattern a line). Names the first element that differs.
  digits = char (regexp (fileread (bits_file), "[0-9A-F]{16}", "match"));
  want = bitor (bitshift (uint64 (hex2dec (digits(:, 1:8))), 32), uint64 (hex2dec (digits(:, 9:16))));
  [v, S, Y, gamma] = optimiser_pairs (n, m, seed);
  case_name = sprintf ("optimiser_pairs (%d, %d, %d)", n, m, seed);
  shapes = {size(v), [n 1]; size(S), [n m]; size(Y), [n m]; size(gamma), [1 1]};
  names = {"v", "S", "Y", "gamma"};
  for k = 1:4
    if (! isequal (shapes{k, 1}, shapes{k, 2}))
      printf ("MISMATCH: %s gives %s of size %s, not %s\n", case_name, names{k}, ...
              mat2str (shapes{k, 1}), mat2str (shapes{k, 2}));
      exit (1);
    endif
  endfor
  got = typecast ([v; S(:); Y(:); gamma], "uint64");
  if (numel (got) != numel (want))
    printf ("MISMATCH: %s gives %d values, C++ %d\n", case_name, numel (got), numel (want));
    exit (1);
  endif
  bad = find (got != want, 1);
  if (isempty (bad))
    printf ("%s has the C++ pairs' bits, %d values\n", case_name, numel (got));
    exit (0);
  endif
  ## The array and element of the first difference.
  ends = cumsum ([n, n * m, n * m, 1]);
  k = find (bad <= ends, 1);
  hex = @(b) sprintf ("%08X%08X", double (bitshift (b, -32)), double (bitand (b, uint64 (4294967295))));
  printf ("MISMATCH: %s: %s(%d) is %s, C++ gives %s\n", case_name, names{k}, ...
          bad - ends(k) + [n, n * m, n * m, 1](k), hex (got(bad)), hex (want(bad)));
  exit (1);
endfunction
