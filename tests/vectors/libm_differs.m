function libm_differs (pinned_file, out_file)
  ## Writes to out_file the first call at which this machine's maths library
  ## gives other bits than the library that tests/vectors/libm_pinned.txt
  ## names, or nothing where it gives the same bits at all its arguments.
  said = "";
  fid = fopen (pinned_file, "r");
  read = 0;
  while (ischar (line = fgetl (fid)))
    if (isempty (line) || line(1) == "#")
      continue;
    endif
    parts = strsplit (strtrim (line));
    x = hex2num (parts{2});
    switch (parts{1})
      case "sin",   y = sin (x);
      case "cos",   y = cos (x);
      case "exp",   y = exp (x);
      case "log",   y = log (x);
      case "log1p", y = log1p (x);
      case "tanh",  y = tanh (x);
      case "pow",   y = x .^ 2;
      otherwise,    y = NaN;
    endswitch
    read++;
    if (! strcmp (num2hex (y), parts{3}))
      said = sprintf ("%s(%s) is %s, not %s", parts{1}, parts{2}, num2hex (y), parts{3});
      break;
    endif
  endwhile
  fclose (fid);
  if (read == 0)
    said = ["nothing read from " pinned_file];
  endif
  out = fopen (out_file, "w");
  fprintf (out, "%s", said);
  fclose (out);
endfunction
