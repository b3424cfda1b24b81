function [x, fval, exitflag, output, grad, varargout] = lbfgs_minimize(fun, x0, varargin)
% LBFGS_MINIMIZE  Minimise a smooth function with L-BFGS, directions from quasidir.
%
%   x = lbfgs_minimize(fun, x0)               fun a handle or a function's name
%   x = lbfgs_minimize(fun, x0, options)      a struct (optimset) or optimoptions
%   x = lbfgs_minimize(fun, x0, 'Name', value, ...), or options then pairs
%   x = lbfgs_minimize(problem)               fields objective, x0, options, solver
%   [x, fval, exitflag, output, grad] = lbfgs_minimize(...)
%   [x, fval, exitflag, output, grad] = lbfgs_minimize('interrupted')
%
%   [f, g] = fun(x) gives f and its gradient g (numel(x) elements, any
%   shape). Where SpecifyObjectiveGradient is not given, fun's gradient is
%   used if fun gives one: a named function by nargout (2 or more: yes),
%   an anonymous one by its first call, [f, g] = fun(x0), counted; a fun
%   that cannot give g is differenced (forward), as the message then says.
%   x and grad come back in x0's shape. The last run that fun or an
%   output function ended with an error (or Ctrl-C) is kept for
%   lbfgs_minimize('interrupted'), until the next run: its last accepted
%   point with f and g, and output.error.
%
%   Options (names in any case, char or string; older names in
%   parentheses; an empty value is unset), with their defaults:
%     MaxIterations (MaxIter)   10000
%     MaxFunctionEvaluations (MaxFunEvals)   '100*numberofvariables'
%         every call of fun counts, a hard budget
%     OptimalityTolerance (TolFun)   1e-12
%     FunctionTolerance (TolFun)   1e-12
%     StepTolerance (TolX)   1e-12
%     ObjectiveLimit   -1e20
%     Display   'final'
%         'off', 'none', 'iter', 'final', 'notify'; '-detailed' after the last three;
%         'progress': one line rewritten in place, a few times a second at most
%     OutputFcn   {}
%         stop = outfun(x, optimValues, state): handles, names or a cell of them
%     SpecifyObjectiveGradient (GradObj)   []
%         true: fun gives g; false: differences; unset: as above
%     Memory   10
%         the number of stored pairs m
%     Direction   'quasidir'
%     HessUpdate (HessianApproximation)   'lbfgs'
%         or {'lbfgs', m}, which sets Memory
%     FiniteDifferenceType (FinDiffType)   'forward'
%     FiniteDifferenceStepSize (FinDiffRelStep)   []
%         relative step, times max(abs(x), TypicalX); unset, sqrt(eps) or eps^(1/3),
%         then, once f's curvature is known, the steps of least error for f's noise
%     TypicalX   []
%     CheckGradients (DerivativeCheck)   false
%         fun's g at x0 against central differences (lbfgs_minimize:gradientCheckFailed)
%     PlotFcn (PlotFcns)   {}
%         as OutputFcn, in a figure of the run's own; 'optimplotfval', 'optimplotx',
%         'optimplotfirstorderopt' and 'optimplotstepsize' also where the host has none
%   Algorithm 'quasi-newton' is accepted; optimset's names that this solver
%   does not use are ignored with a warning (lbfgs_minimize:ignoredOption).
%
%   Exit flags:
%      1  first-order optimality max(abs(g)) * max(1, max(abs(x))) at most
%         OptimalityTolerance; with differences, g within their own error
%      2  the step is at most StepTolerance, near a minimum
%      3  the change in f is at most FunctionTolerance, near a minimum
%      4  a local minimum at the precision of the arithmetic: no step
%         changes f by more than its noise (output.noise)
%      5  the predicted decrease is at most FunctionTolerance, near a minimum
%      0  MaxIterations or MaxFunctionEvaluations was reached
%     -1  an output function stopped the run
%     -2  no step decreases f enough, even along -g, or f or g not finite
%     -3  f is at most ObjectiveLimit
%   output.message says why in a sentence; output has iterations,
%   funcCount, firstorderopt, stepsize, lssteplength, noise (f's noise as
%   the line searches measured it; 0 where none showed it) and algorithm.
%   Errors have identifiers lbfgs_minimize:*, fun's own errors keep theirs.
%
%   The stopping tests, what flag 4 means, how this differs from fminunc,
%   and Octave's optimset warnings: docs/fminunc.md of the quasidir project.
%
%   Example:
%     rosen = @(x) deal(100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, ...
%                       [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); ...
%                        200 * (x(2) - x(1)^2)]);
%     [x, fval, exitflag] = lbfgs_minimize(rosen, [-1.2 1])
%
%   See also QUASIDIR, OPTIMSET, FMINUNC.

% The run that last ended in an error, for lbfgs_minimize('interrupted'),
% or while a run goes on, how to count its calls if Ctrl-C stops it: the
% calls of fun made ahead of it, as kept_run reads them. checker checks f and g for
% checked_n variables; made again only when n changes, since making the
% handle costs about a twentieth of a short call.
persistent kept checker checked_n
if nargout > 5
    error('lbfgs_minimize:tooManyOutputs', ...
          ['lbfgs_minimize has 5 outputs (x, fval, exitflag, output, grad); the call asks ' ...
           'for %d.'], nargout);
end
inputs = nargin;
if inputs == 1 && ischar(fun) && strcmp(fun, 'interrupted')
    if isnumeric(kept)
        kept = kept_run('interrupted', kept);
    end
    if isempty(kept)
        kept_run('none');
    end
    x = kept.x;
    fval = kept.fval;
    exitflag = kept.exitflag;
    output = kept.output;
    grad = kept.grad;
    return;
end
kept = [];
lbfgs_driver(2);        % forgets a run that Ctrl-C left

% The problem.
if inputs == 1 && isstruct(fun)
    [fun, x0, varargin] = problem_of(fun);
elseif inputs < 2
    error('lbfgs_minimize:badInput', 'lbfgs_minimize needs a function and a starting point.');
end
if ~isa(fun, 'function_handle')
    fun = problem_of(fun, 'function');
end
if ~isnumeric(x0) || ~isreal(x0) || isempty(x0)
    error('lbfgs_minimize:badInput', 'x0 must be a real, non-empty numeric array.');
end
n = numel(x0);

% The options.
opts = parse_options(varargin, n);
if n * (opts.memory + 1) > 2147483647
    error('lbfgs_minimize:tooLarge', ...
          ['numel(x0) * (Memory + 1) = %d * %d is more than quasidir takes, 2147483647; ' ...
           'use a smaller Memory.'], n, opts.memory + 1);
end
% Display is stored in lower case, one of 'off', 'iter', 'progress',
% 'final' and 'notify', or one of three of them with '-detailed'; its
% first letter tells them apart, without a call of strcmp.
display = opts.display;
detailed = numel(display) > 8;
if detailed
    display = display(1:end - 9);
end
x0 = full(double(x0));
gradient = opts.specifyobjectivegradient;
if isempty(gradient) && ~strncmp(func2str(fun), '@', 1)
    % An anonymous fun's first call decides; a named one's nargout.
    gradient = fun_gradient('named', fun);
end

% The run.
before = 0;             % calls of fun ahead of the run
differences = ~isempty(gradient) && ~gradient;
if opts.checkgradients && ~differences
    [before, gradient] = fun_gradient('check', fun, x0, opts, gradient);
    differences = ~isempty(gradient) && ~gradient;
end
if isempty(checked_n) || checked_n ~= n
    checker = @(f, g) checked_fg(f, g, n);
    checked_n = n;
end
by_rule = false;
while true
    kept = before;
    % The usual run, fun giving g and nothing observing it, as it is; the
    % others through their own set-up.
    run_fun = fun;
    budget = opts.maxfunctionevaluations;
    observer = [];
    settings = [];
    if differences || before > 0 || display(1) == 'i' || display(1) == 'p' || ...
            ~isempty(opts.outputfcn) || ~isempty(opts.plotfcn)
        [run_fun, budget, observer, settings] = run_setup(fun, x0, opts, differences, before, ...
                                                          display);
    end
    try
        [x, fval, grad, info, message, err] = ...
            lbfgs_driver(run_fun, x0, [opts.maxiterations, budget, opts.optimalitytolerance, ...
                                       opts.functiontolerance, opts.steptolerance, ...
                                       opts.objectivelimit, opts.memory, settings], ...
                         checker, observer);
    catch failure
        if strcmp(failure.identifier, 'lbfgs_driver:outOfMemory')
            error('lbfgs_minimize:outOfMemory', ...
                  ['The run''s memory for %d variables with Memory = %d cannot be allocated; ' ...
                   'use a smaller Memory.'], n, opts.memory);
        end
        rethrow(failure);
    end
    % calls: every call of fun, CheckGradients' and the one that failed
    % included.
    failed = ~isempty(err);
    calls = before + info(3) + (failed && (info(9) == 1 || info(9) == 2));
    if ~failed || info(3) > 0 || info(9) ~= 1 || differences || ~fun_gradient('refused', err)
        break;
    end
    if ~isempty(gradient)
        error('lbfgs_minimize:noGradient', ...
              ['fun must return [f, g], the value and the gradient, when ' ...
               'SpecifyObjectiveGradient is true or fun declares two outputs; called with ' ...
               'two outputs at x0 it raised: %s'], err.message);
    end
    % fun gave no gradient at its first call: differences, that call counted.
    by_rule = true;
    differences = true;
    before = 1;
end
if failed && info(3) == 0
    % The error came at x0, where there is no point to keep.
    rethrow(err);
end

% The report.
if ~failed && info(8) == 12     % Termination::kNotFiniteAtX0
    error('lbfgs_minimize:notFiniteAtX0', ...
          'f or its gradient is not finite at x0 (f = %g, %d gradient elements not finite).', ...
          fval, sum(~isfinite(grad(:))));
end
exitflag = info(1);
if budget ~= opts.maxfunctionevaluations
    % The budget that the user gave, not the loop's share of it.
    message = strrep(message, sprintf('(MaxFunEvals) = %d', budget), ...
                     sprintf('(MaxFunEvals) = %d', opts.maxfunctionevaluations));
end
if differences && (by_rule || isempty(opts.specifyobjectivegradient))
    message = sprintf(['%s The gradient came from %s differences: fun gives f alone and ' ...
                       'SpecifyObjectiveGradient was not given.'], message, ...
                      opts.finitedifferencetype);
end
output = run_output(info, opts.memory, message, calls);
if failed
    [kept, failure] = failed_run(err, x, fval, exitflag, output, grad, info, calls);
    error(failure);
end
% A run that failed inside this one's fun is not this run's to keep.
kept = [];
if display(1) ~= 'o' && (display(1) ~= 'n' || exitflag <= 0)
    show_run('final', detailed, message, fval, grad, info, calls, opts);
end
end

%!shared rosen
%! rosen = @(x) deal (100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, ...
%!                  [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); 200 * (x(2) - x(1)^2)]);
%!test
%! [x, fval, flag, out] = lbfgs_minimize (rosen, [-1.2; 1], "Display", "off");
%! assert (x, [1; 1], 1e-6);
%! assert (flag > 0);
%! assert (out.funcCount <= 200);
%! assert (! isempty (strfind (out.algorithm, "L-BFGS")));
%!test  # a row x0 gives a row x
%! x = lbfgs_minimize (rosen, [-1.2, 1], "Display", "off", "TolFun", 1e-10);
%! assert (size (x), [1 2]);
%!test  # optimset struct, names in any case
%! [~, ~, flag] = lbfgs_minimize (rosen, [-1.2; 1], optimset ("MaxIter", 3, "Display", "off"));
%! assert (flag, 0);
%! [~, ~, flag] = lbfgs_minimize (rosen, [-1.2; 1], struct ("maxiter", 3, "display", "off"));
%! assert (flag, 0);
%!error id=lbfgs_minimize:unknownOption lbfgs_minimize (@(x) deal (x'*x, 2*x), 1, "Maxiterr", 3)
%!error id=lbfgs_minimize:badOption lbfgs_minimize (@(x) deal (x'*x, 2*x), 1, "TolFun", "small")
%!error id=lbfgs_minimize:badOption lbfgs_minimize (@(x) deal (x'*x, 2*x), 1, "Display", "loud")
%!error id=lbfgs_minimize:badInput lbfgs_minimize ("f", 1)

%!demo
%! ## Rosenbrock's function from (-1.2, 1): L-BFGS with directions from
%! ## quasidir, and the first-order optimality after each iteration, which
%! ## an output function keeps during the run.
%! rosen = @(x) deal (100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, ...
%!                  [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); 200 * (x(2) - x(1)^2)]);
%! ## the history, a handle object that the output function fills
%! history = containers.Map ("KeyType", "double", "ValueType", "double");
%! function stop = keep_optimality (history, values, state)
%!   stop = false;
%!   if (strcmp (state, "iter"))
%!     history(values.iteration) = values.firstorderopt;
%!   endif
%! endfunction
%! [x, fval, exitflag, output] = lbfgs_minimize (rosen, [-1.2; 1], "TolFun", 1e-10, ...
%!   "OutputFcn", @(x, values, state) keep_optimality (history, values, state))
%! optimality = cell2mat (values (history));
%! semilogy (cell2mat (keys (history)), optimality, "o-");
%! xlabel ("iteration");
%! ylabel ("first-order optimality");
%! title ("L-BFGS with quasidir on Rosenbrock's function");
%! grid on;
