## fuzz_selftest (seed, count, seconds): quasidir_selftest on count golden
## files (or as many as seconds allow, if given) mutated at random from seed, each sealed again with a valid header (its
## count of records, mostly, and its checksum), so that the mutations reach
## the parser. Each file is written below the current folder before it is
## read, so a crash leaves it behind (selftest_fuzz/last.txt). The
## self-test must answer every file without raising an error, and a
## refusal must be its whole output, one line; fuzz_selftest.sh runs this
## in an Octave with a timeout and a limit on its address space, which a
## hang or a runaway allocation would break.
function fuzz_selftest (seed, count, seconds)
  if (nargin < 3)
    seconds = Inf;
  endif
  started = tic ();
  golden = fileread (fullfile (fileparts (which ("quasidir_selftest")), "quasidir_golden.txt"));
  folder = fullfile (pwd (), "selftest_fuzz");
  if (! exist (folder, "dir"))
    mkdir (folder);
  endif
  file = fullfile (folder, "last.txt");
  rand ("twister", seed);
  answers = struct ("refused", 0, "passed", 0, "mismatched", 0);
  k = 0;
  while (k < count && toc (started) <= seconds)
    k += 1;
    text = golden;
    for j = 1:randi (3)
      text = mutated (text);
    endfor
    text = sealed (text);
    fid = fopen (file, "w");
    fwrite (fid, text);
    fclose (fid);
    try
      output = evalc ("ok = quasidir_selftest (file);");
    catch err
      printf ("FAILED file %d of seed %d (%s): quasidir_selftest raised %s: %s\n", k, seed, ...
              file, err.identifier, err.message);
      exit (1);
    end_try_catch
    lines = strsplit (strtrim (output), "\n");
    if (! (islogical (ok) && isscalar (ok)))
      printf ("FAILED file %d of seed %d (%s): ok is not a logical scalar\n", k, seed, file);
      exit (1);
    elseif (! isempty (strfind (output, "refused")))
      if (numel (lines) != 1 || ok)
        printf ("FAILED file %d of seed %d (%s): a refusal of %d lines, ok = %d\n%s", k, seed, ...
                file, numel (lines), ok, output);
        exit (1);
      endif
      answers.refused += 1;
    elseif (ok)
      answers.passed += 1;
    else
      answers.mismatched += 1;
    endif
  endwhile
  printf ("self-test fuzz, seed %d: %d files, %d refused, %d passed, %d with mismatches\n", ...
          seed, k, answers.refused, answers.passed, answers.mismatched);
endfunction

function text = mutated (text)
  ## One change at a random place: a byte, a span cut or doubled, a number
  ## made large, a long token, a dims token of many groups, a comment.
  n = numel (text);
  at = randi (n);
  span = min (n - at, randi (2 ^ randi (12)));
  switch (randi (7))
    case 1
      text(at) = char (31 + randi (95));
    case 2
      text(at:at + span) = [];
    case 3
      text = [text(1:at + span) text(at:end)];
    case 4
      [from, to] = regexp (text, "\\<[0-9]+\\>", "start", "end");
      if (! isempty (from))
        k = randi (numel (from));
        big = {"0", "1", "262144", "262145", "10001", "2147483647", "100000000", ...
               sprintf("%d", randi (10 ^ randi (12)))};
        text = [text(1:from(k) - 1) big{randi(numel (big))} text(to(k) + 1:end)];
      endif
    case 5
      alphabet = "0123456789ABCDEFx";
      text = [text(1:at) " " alphabet(randi (17, 1, randi (2 ^ randi (16)))) " " text(at + 1:end)];
    case 6
      [from, to] = regexp (text, "\\<[0-9]+x[0-9x]+\\>", "start", "end");
      if (! isempty (from))
        k = randi (numel (from));
        dims = {["1" repmat("x1", 1, randi (8000))], "0x100000000", "0x262144x262144", ...
                "262144x1", sprintf("%dx%d", randi (10 ^ randi (9)), randi (10 ^ randi (9)))};
        text = [text(1:from(k) - 1) dims{randi(numel (dims))} text(to(k) + 1:end)];
      endif
    case 7
      text = [text(1:at) "# " repmat("#", 1, randi (1000)) "\n" text(at + 1:end)];
  endswitch
endfunction

function text = sealed (text)
  ## A header made to fit what follows it: its first line, its count of
  ## records (now and then another count) and its Adler-32.
  breaks = find (text == "\n", 2);
  if (numel (breaks) < 2)
    text = ["quasidir-golden-vectors 2\ncases 1 adler32 00000000\n" text];
    breaks = find (text == "\n", 2);
  endif
  body = double (text(breaks(2) + 1:end));
  body = body(body != 13);
  count = numel (regexp (["\n" char(body)], "\n(case|run) ", "start"));
  if (rand () < 0.1)
    count = randi (2000);
  endif
  n = numel (body);
  a = mod (1 + sum (body), 65521);
  b = mod (n + sum ((n:-1:1) .* body), 65521);
  text = ["quasidir-golden-vectors 2\n" sprintf("cases %d adler32 %08X\n", count, b * 65536 + a) ...
          char(body)];
endfunction
