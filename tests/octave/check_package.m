function check_package (version, reordered_module)
  ## The installed package, used as a user would: pkg describe, news, the
  ## package's own tests (pkg test), the demo, and only public functions on
  ## the path.
  pkg load quasidir;
  where = which ("quasidir");
  printf ("quasidir is %s\n", where);
  assert (strcmp (where(end-3:end), ".mex"));

  text = evalc ("pkg describe -verbose quasidir");
  assert (! isempty (strfind (text, "octave >= 7.3.0")));
  assert (! isempty (strfind (text, "lbfgs_minimize")));
  [desc, flag] = pkg ("describe", "quasidir");
  assert (desc{1}.version, version);

  text = evalc ("news quasidir");
  assert (! isempty (strfind (text, ["quasidir " version])));

  ## The bit-for-bit tests (the self-test's golden vectors) and the error
  ## identifiers, from the installed files alone.
  text = evalc ("pkg test quasidir");
  printf ("%s", text);
  assert (isempty (regexp (text, "FAIL\\s+[1-9]|failed", "once")), "pkg test failed");
  assert (! isempty (regexp (text, "PASS\\s+[1-9]", "once")), "pkg test ran no test");

  ## quasidir's demo: the L-BFGS direction equal to the Newton step.
  text = evalc ("demo quasidir 1");
  found = regexp (text, "d =\\s+(\\S+)\\s+(\\S+)\\s+newton =\\s+(\\S+)\\s+(\\S+)", "tokens", "once");
  assert (numel (found) == 4 && isequal (found(1:2), found(3:4)), "demo quasidir:\n%s", text);

  ## The demo, with its figure drawn off screen, where Octave can draw.
  if (isempty (available_graphics_toolkits ()))
    printf ("SKIPPED: demo lbfgs_minimize: Octave has no graphics toolkit here\n");
  else
    set (0, "defaultfigurevisible", "off");
    text = evalc ("demo lbfgs_minimize 1");
    assert (! isempty (strfind (text, "lbfgs_minimize:")));
    assert (! isempty (get (0, "children")));
    close all;
  endif

  ## Only the public functions are on the path; the helpers are private.
  for name = {"quasidir", "quasidir_selftest", "lbfgs_minimize", "quasidir_demo"}
    assert (any (exist (name{1}) == [2 3]), name{1});
  endfor
  ## Every helper that the package installs in private/, whatever it holds,
  ## stays out of sight; an empty folder would leave nothing checked.
  helpers = dir (fullfile (fileparts (which ("lbfgs_minimize")), "private", "*.m"));
  assert (numel (helpers) > 0, "no private helpers found in the installed package");
  for k = 1:numel (helpers)
    [~, name] = fileparts (helpers(k).name);
    assert (exist (name) == 0, "%s, a private helper, is on the path", name);
  endfor
  printf ("%d private helpers, none on the path\n", numel (helpers));
  ok = quasidir_selftest ();
  assert (ok);

  ## pkg test must fail on a module whose rounding differs: the installed
  ## module swapped for one whose inner products are summed in another order.
  if (nargin > 1)
    installed = which ("quasidir");
    kept = [installed ".kept"];
    copyfile (installed, kept);
    clear quasidir;
    copyfile (reordered_module, installed);
    text = evalc ("pkg test quasidir");
    installed = which ("quasidir");
    clear quasidir;
    movefile ([installed ".kept"], installed);
    assert (! isempty (regexp (text, "FAIL\\s+[1-9]", "once")), ...
            "pkg test passed on a module with reordered sums");
    printf ("pkg test fails on a module with reordered sums, as it must\n");
  endif
  printf ("installed package: all checks passed\n");
endfunction
