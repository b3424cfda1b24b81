function check_portable_uniform (seed, stream_file)
  ## Exits non-zero unless portable_uniform (seed, count) has, element for
  ## element, the bits in stream_file (TestRng's draws from the same seed,
  ## one 16-digit hex pattern a line).
  digits = char (regexp (fileread (stream_file), "[0-9A-F]{16}", "match"));
  want = bitor (bitshift (uint64 (hex2dec (digits(:, 1:8))), 32), uint64 (hex2dec (digits(:, 9:16))));
  got = typecast (portable_uniform (seed, rows (digits)), "uint64");
  bad = find (got != want, 1);
  if (isempty (bad))
    printf ("portable_uniform (%d, %d) has TestRng's bits\n", seed, rows (digits));
  else
    hex = @(b) sprintf ("%08X%08X", double (bitshift (b, -32)), double (bitand (b, uint64 (4294967295))));
    printf ("MISMATCH: draw %d of seed %d is %s, TestRng gives %s\n", bad, seed, ...
            hex (got(bad)), hex (want(bad)));
  endif
  exit (! isempty (bad));
endfunction
