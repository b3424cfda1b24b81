## Octave tests of the checks of lbfgs_minimize's options: for each option a
## table of values that its check takes and values that it refuses, held
## to option_table's checks directly and through lbfgs_minimize. Run with
## build/octave and tests/support/ on the path.
function test_option_checks ()
endfunction

%!function [f, g] = bowl (x)
%!  f = sum (x(:) .^ 2);
%!  g = 2 * x;
%!endfunction

## name, values taken, values refused (an empty value is no value: the
## default)
%!function cases = value_cases ()
%!  cases = {
%!    "MaxIterations", {0, 3, Inf, int32(5)}, {-1, 2.5, NaN, -Inf, [1 2], 1i, "3", true}
%!    "MaxFunctionEvaluations", {1, 7, Inf, "100*numberofvariables", "100*NumberOfVariables"}, ...
%!        {0, 2.5, NaN, -Inf, [1 2], "200*numberofvariables", true}
%!    "OptimalityTolerance", {0, 1e-3, Inf}, {-1, NaN, "small", [1 2], 1i}
%!    "FunctionTolerance", {0, 1e-3, Inf}, {-1e-300, NaN, "small"}
%!    "StepTolerance", {0, 1e-3, Inf}, {-1, NaN, "tiny"}
%!    "ObjectiveLimit", {-Inf, -1e20, 5}, {NaN, "low", [1 2]}
%!    "Display", {"off", "none", "iter", "iter-detailed", "final", "final-detailed", "notify", ...
%!                "notify-detailed", "ITER"}, {"loud", 3, ""}
%!    "OutputFcn", {@(x, v, s) false, {@(x, v, s) false, @(x, v, s) false}, {}}, {3, {@sin, 3}}
%!    "SpecifyObjectiveGradient", {true, false, 1, 0, "on", "off", "ON"}, ...
%!        {2, -1, "maybe", [true true], NaN}
%!    "Memory", {1, 10, int8(3)}, {0, Inf, 2.5, -1, NaN}
%!    "HessUpdate", {"lbfgs", "LBFGS", {"lbfgs", 3}, {"lbfgs", int8(2)}}, ...
%!        {"bfgs", "dfp", "steepdesc", {"lbfgs"}, {"lbfgs", 0}, {"lbfgs", 2.5}, {"bfgs", 3}, 3}
%!    "FiniteDifferenceType", {"forward", "central", "Central"}, {"backward", 1, ""}
%!    "FiniteDifferenceStepSize", {1e-6, [1e-6 1e-7], [1e-3; 1e-4]}, {0, -1e-6, Inf, NaN, "small", [1e-6 0], 1i}
%!    "TypicalX", {1, [1 2], [-3; 0]}, {Inf, NaN, "big", 1i, ones(2)}
%!    "CheckGradients", {true, false, 1, 0, "on", "off"}, {2, "maybe", NaN}
%!    "PlotFcn", {@(x, v, s) false, {@(x, v, s) false}, {}}, {3, {@sin, 3}}
%!    "Direction", {"quasidir", "QuasiDir"}, {"mcode", "MCODE", "blas", 1}
%!  };
%!endfunction

%!test  # each option's check takes what it should and refuses what it should
%! addpath (fullfile (fileparts (which ("lbfgs_minimize")), "private"));
%! table = option_table ();
%! cases = value_cases ();
%! assert (sort (cases(:, 1)), sort (table(:, 1)));
%! for k = 1:rows (cases)
%!   check = table{strcmp (table(:, 1), cases{k, 1}), 4};
%!   for j = 1:numel (cases{k, 2})
%!     v = cases{k, 2}(j);
%!     assert (isequal (check (v{1}), true), "%s: refuses value %d of those it should take", cases{k, 1}, j);
%!   endfor
%!   for j = 1:numel (cases{k, 3})
%!     v = cases{k, 3}(j);
%!     assert (isequal (check (v{1}), false), "%s: takes value %d of those it should refuse", cases{k, 1}, j);
%!   endfor
%! endfor

%!test  # and so does lbfgs_minimize, by the option's name and its older name
%! cases = value_cases ();
%! older = {"MaxIterations", "MaxIter"; "MaxFunctionEvaluations", "MaxFunEvals";
%!          "SpecifyObjectiveGradient", "GradObj"; "HessUpdate", "HessianApproximation";
%!          "FiniteDifferenceType", "FinDiffType"; "FiniteDifferenceStepSize", "FinDiffRelStep";
%!          "CheckGradients", "DerivativeCheck"; "PlotFcn", "PlotFcns"};
%! ## PlotFcn's values make a figure each: out of sight, and closed at the end.
%! ## Where Octave cannot draw, the values it takes are not run (the ones it
%! ## refuses still are).
%! drawing = ! isempty (available_graphics_toolkits ());
%! if (! drawing)
%!   printf ("SKIPPED: PlotFcn's accepted values: Octave has no graphics toolkit here\n");
%! endif
%! set (0, "defaultfigurevisible", "off");
%! quiet = warning ("off", "Octave:gnuplot-graphics");
%! for k = 1:rows (cases)
%!   if (! drawing && strcmp (cases{k, 1}, "PlotFcn"))
%!     cases{k, 2} = {};
%!   endif
%!   names = [cases(k, 1), older(strcmp (older(:, 1), cases{k, 1}), 2)'];
%!   ## Display once only, so that the value under test is the one used.
%!   quiet = merge (strcmp (cases{k, 1}, "Display"), {{}}, {{"Display", "off"}}){1};
%!   for name = names
%!     for v = cases{k, 2}
%!       evalc ("lbfgs_minimize (@bowl, [1; 2], quiet{:}, name{1}, v{1});");
%!     endfor
%!     for v = cases{k, 3}
%!       id = "";
%!       try
%!         lbfgs_minimize (@bowl, [1; 2], quiet{:}, name{1}, v{1});
%!       catch err
%!         id = err.identifier;
%!       end_try_catch
%!       want = merge (strcmp (cases{k, 1}, "HessUpdate"), "lbfgs_minimize:unsupportedOption", ...
%!                     "lbfgs_minimize:badOption");
%!       assert (strcmp (id, want), "%s: %s", name{1}, id);
%!     endfor
%!   endfor
%! endfor
%! close all;
%! warning (quiet);
