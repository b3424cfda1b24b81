## Octave tests of quasidir_selftest itself: doctored copies of the golden
## vectors that it must refuse (or, for a NaN of other bits, accept), and
## the help file without its module. The copies are written below the
## current folder (the build tree), made afresh from the real file.
##
## Run with: test ("test_selftest.m") with build/octave on the path.
function test_selftest ()
endfunction

%!function text = golden_text ()
%!  text = fileread (fullfile (fileparts (which ("quasidir_selftest")), "quasidir_golden.txt"));
%!endfunction

%!function text = doctored (text, pattern, change)
%!  ## The first pinned result element (16 hex digits) that matches pattern,
%!  ## changed by the function change.
%!  [from, to] = regexp (text, "\n  out [0-9]+[^a-z]*", "start", "end");
%!  for k = 1:numel (from)
%!    block = text(from(k):to(k));
%!    at = regexp (block, ["(?<=\\s)" pattern "(?=\\s)"], "once");
%!    if (! isempty (at))
%!      block(at:at+15) = change (block(at:at+15));
%!      text = [text(1:from(k)-1) block text(to(k)+1:end)];
%!      return;
%!    endif
%!  endfor
%!  error ("no pinned result matches %s", pattern);
%!endfunction

%!function [ok, output] = selftest_on (name, text)
%!  folder = fullfile (pwd (), "selftest_fixtures");
%!  if (! exist (folder, "dir"))
%!    mkdir (folder);
%!  endif
%!  file = fullfile (folder, [strrep(name, " ", "_") ".txt"]);
%!  fid = fopen (file, "w");
%!  fwrite (fid, text);
%!  fclose (fid);
%!  output = evalc ("ok = quasidir_selftest (file);");
%!endfunction

%!test  # doctored vector files: what the self-test must refuse, and what it must accept
%! text = golden_text ();
%! number = "[0-7][0-9A-F]{15}";   # a positive finite non-zero or an Inf; the first is finite
%! flip_low_bit = @(h) [h(1:15), dec2hex(bitxor (hex2dec (h(16)), 1))];
%! fixtures = {
%!   "unchanged", text, true, "quasidir self-test: ([0-9]+) of \\1 cases give the pinned bits"
%!   "one bit flipped", doctored(text, number, flip_low_bit), false, ...
%!     "MISMATCH in case [a-z_0-9]+: element [0-9]+ is [0-9A-F]{16}, expected [0-9A-F]{16}"
%!   "header only", text(1:regexp (text, "\ncase ", "once")), false, "holds no cases"
%!   "minus zero for plus zero", doctored(text, "0000000000000000", @(h) "8000000000000000"), false, ...
%!     "element [0-9]+ is 0000000000000000, expected 8000000000000000"
%!   "plus zero for minus zero", doctored(text, "8000000000000000", @(h) "0000000000000000"), false, ...
%!     "element [0-9]+ is 8000000000000000, expected 0000000000000000"
%!   "NaN of another sign and payload", doctored(text, "FFF8000000000000", @(h) "7FF8000000000001"), ...
%!     true, "quasidir self-test: ([0-9]+) of \\1 cases give the pinned bits"
%!   "a number where NaN is pinned", doctored(text, "FFF8000000000000", @(h) "3FF0000000000000"), ...
%!     false, "is FFF8000000000000, expected 3FF0000000000000"
%!   "NaN where a number is pinned", doctored(text, number, @(h) "7FF8000000000000"), false, ...
%!     "is [0-9A-F]{16}, expected 7FF8000000000000"
%!   "a case that raises an error", [text "\ncase too_short_v errors\n  v 1x1\n   3FF0000000000000\n" ...
%!     "  S 2x1\n   3FF0000000000000 3FF0000000000000\n  Y 2x1\n   3FF0000000000000 3FF0000000000000\n" ...
%!     "  gamma 1x1\n   3FF0000000000000\n  out 2\n   0000000000000000 0000000000000000\nend\n"], ...
%!     false, "MISMATCH in case too_short_v: quasidir raised quasidir:tooFewElements"
%! };
%! for k = 1:rows (fixtures)
%!   [name, file_text, want_ok, want_output] = fixtures{k, :};
%!   [ok, output] = selftest_on (name, file_text);
%!   if (ok != want_ok || isempty (regexp (output, want_output, "once")))
%!     error ("fixture '%s': ok = %d, expected %d, and the output\n%s\nshould match %s", ...
%!            name, ok, want_ok, output, want_output);
%!   endif
%! endfor

%!test  # the help file without its module: one line that names the module file
%! folder = fullfile (pwd (), "selftest_fixtures", "help_only");
%! shipped = fileparts (which ("quasidir_selftest"));
%! if (! exist (folder, "dir"))
%!   mkdir (folder);
%! endif
%! for f = {"quasidir.m", "quasidir_selftest.m", "quasidir_golden.txt"}
%!   copyfile (fullfile (shipped, f{1}), folder);
%! endfor
%! addpath (folder);
%! unwind_protect
%!   assert (which ("quasidir"), fullfile (folder, "quasidir.m"));
%!   output = evalc ("ok = quasidir_selftest ();");
%! unwind_protect_cleanup
%!   rmpath (folder);
%!   clear quasidir quasidir_selftest;
%! end_unwind_protect
%! assert (ok, false);
%! assert (numel (strsplit (strtrim (output), "\n")) == 1, "%s", output);
%! assert (! isempty (strfind (output, "quasidir.mex,")), "%s", output);
