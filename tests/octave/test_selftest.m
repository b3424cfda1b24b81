## Octave tests of the help file quasidir.m without its module, and beside
## it: the self-test's one line, the error quasidir:noModule, and the module
## taken first. The copies are written below the current folder (the build
## tree). The doctored golden files are selftest_fixture.m's.
##
## Run with: test ("test_selftest.m") with build/octave on the path.
function test_selftest ()
endfunction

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

%!function folder = staged (name, files)
%!  ## A folder below the build tree with copies of the shipped files given.
%!  folder = fullfile (pwd (), "selftest_fixtures", name);
%!  shipped = fileparts (which ("quasidir_selftest"));
%!  if (! exist (folder, "dir"))
%!    mkdir (folder);
%!  endif
%!  for f = files
%!    copyfile (fullfile (shipped, f{1}), folder);
%!  endfor
%!endfunction

%!test  # the help file alone: every call, the empty one too, is quasidir:noModule naming the module file
%! folder = staged ("no_module", {"quasidir.m"});
%! addpath (folder);
%! unwind_protect
%!   assert (which ("quasidir"), fullfile (folder, "quasidir.m"));
%!   for call = {"quasidir ([1; 2], [1; 0], [2; 1], 0.5)", "quasidir", "r = quasidir (1)"}
%!     try
%!       eval ([call{1} ";"]);
%!       error ("%s did not raise", call{1});
%!     catch err
%!       assert (err.identifier, "quasidir:noModule");
%!       assert (! isempty (strfind (err.message, ["quasidir.mex is not in " folder ","])), err.message);
%!       assert (! isempty (strfind (err.message, "quasidir_build")), err.message);
%!     end_try_catch
%!   endfor
%! unwind_protect_cleanup
%!   rmpath (folder);
%!   clear quasidir;
%! end_unwind_protect

%!test  # the module beside the help file is what runs
%! module = which ("quasidir");
%! folder = staged ("module_first", {"quasidir.m"});
%! copyfile (module, folder);
%! addpath (folder);
%! unwind_protect
%!   assert (which ("quasidir"), fullfile (folder, "quasidir.mex"));
%!   assert (quasidir ([1; 2], [1; 0], [2; 1], 0.5), [0.125; 0.75]);
%! unwind_protect_cleanup
%!   rmpath (folder);
%!   clear quasidir;
%! end_unwind_protect

%!test  # Contents.m: each function it lists with the first line of that function's help
%! staged = fileparts (which ("quasidir_selftest"));
%! root = fullfile (fileparts (which ("test_selftest")), "..", "..");
%! entries = regexp (fileread (fullfile (staged, "Contents.m")), "\n%   (\\w+) +- ([^\n]+)", "tokens");
%! assert (numel (entries) >= 5);
%! for k = 1:numel (entries)
%!   [name, line] = entries{k}{:};
%!   file = "";
%!   for folder = {staged, fullfile(staged, "examples"), fullfile(root, "packaging", "matlab")}
%!     if (exist (fullfile (folder{1}, [name ".m"]), "file"))
%!       file = fullfile (folder{1}, [name ".m"]);
%!       break;
%!     endif
%!   endfor
%!   assert (! isempty (file), "Contents.m lists %s, which is in no folder of the packages", name);
%!   h1 = regexp (fileread (file), "\n% ([A-Z_]+)  ([^\n]+)", "tokens", "once");
%!   if (! isequal (h1(:)', {upper(name), line}))
%!     error ("Contents.m gives %s as '%s'; its help begins '%s'", name, line, strjoin (h1, "  "));
%!   endif
%! endfor

%!test  # help quasidir beside the module: the help file's text; lookfor's first sentences whole
%! text = evalc ("help quasidir");
%! assert (! isempty (strfind (text, "QUASIDIR  Multiply a vector by the L-BFGS inverse-Hessian approximation.")), text);
%! assert (! isempty (strfind (text, "no inputs and no outputs")), text);
%! for name = {"quasidir", "quasidir_selftest", "lbfgs_minimize"}
%!   ## lookfor's own length: a sentence that runs on is not cut to end in "..."
%!   sentence = get_first_help_sentence (name{1}, 1024);
%!   assert (numel (sentence) < 100 && sentence(end) == "." && ! any (sentence == "\n"), ...
%!           "%s: %s", name{1}, sentence);
%! endfor
