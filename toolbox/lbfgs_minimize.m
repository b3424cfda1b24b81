function [x, fval, exitflag, output, grad, varargout] = lbfgs_minimize(fun, x0, varargin)
% LBFGS_MINIMIZE  Minimise a smooth function with L-BFGS, directions from quasidir.
%
%   x = lbfgs_minimize(fun, x0) starts at x0 and looks for a local minimum of
%   the function that fun computes. [f, g] = fun(x) returns the value f and
%   the gradient g (any shape with numel(x) elements; a sparse g is used as
%   full): unlike fminunc, whose default is f alone, a gradient is expected
%   unless SpecifyObjectiveGradient is false. fun is a function handle or a
%   function's name (char or string). x0 may have any shape; x comes back
%   in the shape of x0.
%
%   x = lbfgs_minimize(problem) takes fminunc's problem struct: the fields
%   objective (fun), x0, options (optional) and solver (optional; 'fminunc'
%   or 'lbfgs_minimize', any other is lbfgs_minimize:badSolver).
%
%   x = lbfgs_minimize(fun, x0, options) takes options from a struct (from
%   optimset, or a plain one) or, in MATLAB, from optimoptions('fminunc',
%   ...), whose properties are read, its defaults included;
%   x = lbfgs_minimize(fun, x0, 'Name', value, ...) from name-value pairs,
%   and x = lbfgs_minimize(fun, x0, options, 'Name', value, ...) from both,
%   the pairs overriding the options. Of a name given twice, the last
%   counts. Names are matched without regard to case; names and text values
%   may be char arrays or MATLAB strings ("TolFun"). MATLAB's optimset
%   refuses Memory and Direction: pass them in a plain struct or as pairs.
%
%   [x, fval, exitflag, output, grad] = lbfgs_minimize(...) also returns f
%   at x, why the run stopped, a struct that describes the run and the
%   gradient at x (in the shape of x0). A sixth output is an error
%   (lbfgs_minimize:tooManyOutputs), before fun is called.
%
%   The stopping tests look at the current point only, never at x0 or at
%   the size of the L-BFGS matrix H alone, so that neither a far start nor
%   a large f(x0) makes a tolerance loose. With fx = max(1, abs(f)) and
%   xx = max(1, max(abs(x))):
%     first-order optimality  max(abs(g)) * xx (max(abs(g)), as fminunc's,
%                             where x is at most 1 in size); not relative
%                             to f, since a large f far from a minimum
%                             would make it loose; the one measure of the
%                             final message, the 'iter' table,
%                             optimValues.firstorderopt and
%                             output.firstorderopt
%     predicted decrease      pred/2, pred = g'*H*g, trusted only when the
%                             last step was the full quasi-Newton step
%                             (t = 1), which confirms the scale of H
%   Near a minimum means: the last step was the full quasi-Newton step,
%   and pred/2 and the first-order optimality are both at most tau * fx,
%   tau = max(FunctionTolerance, sqrt(eps)). Flags 2, 3 and 5 need it, so
%   that a small H alone (a saddle, a curved valley) does not end a run; a
%   looser FunctionTolerance loosens it with it.
%
%   Options, with other names that mean the same in parentheses (TolFun
%   sets both tolerances that it names; two of these names given with
%   different values are an error), and their defaults:
%     MaxIterations (MaxIter)   10000
%         most iterations (fminunc: 400)
%     MaxFunctionEvaluations (MaxFunEvals)   '100*numberofvariables'
%         most calls of fun, a hard budget: output.funcCount never exceeds it
%     OptimalityTolerance (TolFun)   1e-12
%         exit flag 1 when the first-order optimality is at most this
%         (fminunc: 1e-6)
%     FunctionTolerance (TolFun)   1e-12
%         exit flags 3 and 5: the change in f, and the predicted decrease,
%         relative to fx (fminunc: 1e-6)
%     StepTolerance (TolX)   1e-12
%         exit flag 2 when max(abs(s)) <= StepTolerance * xx (fminunc: 1e-6)
%     ObjectiveLimit   -1e20
%         exit flag -3 when f <= ObjectiveLimit
%     Display   'final'
%         'off' or 'none'; 'iter' (a line per iteration; its stepsize
%         column is output.stepsize); 'final' (why the run stopped);
%         'notify' (why, when exitflag <= 0); '-detailed' after any of the
%         last three also prints the measures and tolerances
%     OutputFcn   {}
%         stop = outfun(x, optimValues, state), or a cell array of such
%         functions, each called in turn; state is 'init', then 'iter' at
%         iteration 0 (x0) and after each iteration, then 'done';
%         optimValues has iteration, funccount, fval, gradient,
%         firstorderopt (the first-order optimality), stepsize,
%         searchdirection and lssteplength (the direction and the step
%         along it; empty at iteration 0 and at 'init' and 'done'). A true
%         stop from any of them ends the run (exit flag -1), at 'init' too.
%     SpecifyObjectiveGradient (GradObj)   true
%         false (or 'off'): fun returns f alone, and g comes from finite
%         differences; each call of fun counts in funcCount and in
%         MaxFunctionEvaluations (n + 1 per point forward, 2n + 1 central)
%     Memory   10
%         number of stored pairs m (ours)
%     Direction   'quasidir'
%         'quasidir' alone (ours); the m-code two-loop of earlier versions
%         is retired, and quasidir_demo shows what quasidir gains over it
%     HessUpdate (HessianApproximation)   'lbfgs'
%         'lbfgs', or {'lbfgs', m}, which sets Memory to m; any other
%         update is lbfgs_minimize:unsupportedOption
%     FiniteDifferenceType (FinDiffType)   'forward'
%         'forward' or 'central' differences, without a gradient from fun
%     FiniteDifferenceStepSize (FinDiffRelStep)   []
%         the relative step, a scalar or one per variable: the step of
%         x(i) is FiniteDifferenceStepSize * max(abs(x(i)), TypicalX(i)),
%         with x(i)'s sign; unset, sqrt(eps) forward and eps^(1/3) central
%     TypicalX   []
%         the typical size of x, a scalar or one per variable; unset, 1
%     CheckGradients (DerivativeCheck)   false
%         true (or 'on'): fun's gradient at x0 is compared with central
%         differences before the run, and a worst relative difference
%         |g - gfd| / max(1, |g|, |gfd|) above 1e-6 is an error
%         (lbfgs_minimize:gradientCheckFailed); these calls count too
%     PlotFcn (PlotFcns)   {}
%         called as the output functions are, in a figure of the run's own
%         (made once per run, named lbfgs_minimize)
%   An empty option is unset. optimset's other names (DiffMaxChange, for
%   example) are accepted and ignored, with one warning per call that names
%   them (lbfgs_minimize:ignoredOption); the other properties of an
%   optimoptions object are ignored silently, since the object holds them
%   all. An unknown name, or a value that fails its check, is an error
%   (lbfgs_minimize:unknownOption, lbfgs_minimize:badOption); so is a pair
%   of different names of one option that disagree
%   (lbfgs_minimize:conflictingOptions).
%
%   Exit flags, as fminunc's where fminunc has them; 4 and -2 are ours:
%      1  first-order optimality at most OptimalityTolerance, or, with g
%         from finite differences, every element of g within the error
%         of the differences that made it
%      2  the step is at most StepTolerance * xx, near a minimum
%      3  the change in f is at most FunctionTolerance * fx, near a minimum
%      4  a local minimum at the precision of the arithmetic: no step
%         decreases f, along d, -g and -g scaled by max(1, abs(x)), and x
%         is stationary to f's noise, which the line searches measure from
%         f along their lines (output.noise): what the gradient promises
%         along the lines is within it, or the first-order optimality is at
%         most sqrt(eps) * fx. Steps that no longer change x are no
%         evidence of a minimum.
%      5  the predicted decrease pred/2 is at most FunctionTolerance * fx,
%         near a minimum
%      0  MaxIterations or MaxFunctionEvaluations was reached
%     -1  an output function stopped the run
%     -2  no step decreases f enough, even along the steepest descent
%         direction with the pairs dropped, away from a minimum (a gradient
%         that does not fit f, for example), or the line search met only
%         points where f or g is not finite
%     -3  f is at most ObjectiveLimit
%   output.message says why in a sentence. output also has iterations,
%   funcCount (every call of fun), firstorderopt (the first-order
%   optimality at x), stepsize (the length of the last step, sqrt(s'*s)),
%   lssteplength (its t), noise (f's noise as the line searches measured
%   it, the deviation of f's error; 0 where none showed it) and algorithm.
%
%   Errors. f or g not finite at x0: lbfgs_minimize:notFiniteAtX0. fun
%   that returns no gradient: lbfgs_minimize:noGradient; an f that is not
%   a real scalar, or a g of the wrong size: lbfgs_minimize:badFunction.
%   numel(x0)*(Memory+1) above 2147483647, the most that quasidir takes:
%   lbfgs_minimize:tooLarge, before fun is called.
%   When fun or an output function raises an error during a run, the error
%   is raised again with its own identifier, its message ending with a
%   note, and the run is kept:
%     [x, fval, exitflag, output, grad] = lbfgs_minimize('interrupted')
%   returns the last iterate (the lowest f accepted) with its f and g, and
%   output.error holds the error. exitflag is empty, or the run's flag when
%   the error came from an output function in the 'done' state. A run
%   stopped by Ctrl-C in Octave is kept the same way, with output.error's
%   identifier lbfgs_minimize:interrupted. output.funcCount counts every
%   call of fun, the one that failed included. The run is kept until the next
%   call of lbfgs_minimize (or clear functions); a run that ends without an
%   error forgets it, so a failed run inside another's fun is not returned.
%
%   The loop runs compiled (private/lbfgs_driver), calling fun and the
%   output functions back through the host.
%   The direction is d = -quasidir(g, S, Y, gamma): S and Y hold the last m
%   pairs s = x_new - x and y = g_new - g, oldest first, and
%   gamma = s'*y / (y'*y) of the newest pair. A pair with s'*y <= 0 is not
%   stored. The first direction, and the direction after the pairs are
%   dropped, is -g / max(abs(g)). The step along d satisfies the strong
%   Wolfe conditions (c1 = 1e-4, c2 = 0.9), found by bracketing and
%   safeguarded cubic interpolation. The pairs are dropped and the steepest
%   descent direction tried when d is not a descent direction, when its
%   predicted decrease is within the rounding of f, or when no step is
%   found along it while f still responds to the steps.
%   A run takes all its memory at its start and gives it back at its end,
%   by an error or Ctrl-C too.
%
%   Every inner product and norm of the run is summed in a fixed order, and
%   quasidir's are too, so with an f and g whose own bits
%   do not depend on the machine, a run gives the same iterates on every
%   machine, BLAS and thread count. An f or g that uses matrix products
%   (the BLAS) makes the run depend on the BLAS again.
%
%   Where lbfgs_minimize differs from fminunc: fun returns [f, g] by
%   default (SpecifyObjectiveGradient true); the tolerances' defaults are
%   1e-12, not 1e-6, and MaxIterations' is 10000; the first-order
%   optimality is max(abs(g)) * max(1, max(abs(x))); exit flags 4 and -2
%   are ours; Memory and Direction are ours; lbfgs_minimize('interrupted')
%   is ours; there is one algorithm, so HessUpdate takes L-BFGS alone;
%   the Hessian is not an output; DiffMinChange, DiffMaxChange and the
%   other names of optimset that this solver does not use are ignored
%   with a warning.
%
%   Example:
%     rosen = @(x) deal(100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, ...
%                       [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); ...
%                        200 * (x(2) - x(1)^2)]);
%     [x, fval, exitflag] = lbfgs_minimize(rosen, [-1.2 1])
%
%   See also QUASIDIR, OPTIMSET, FMINUNC.

% The run that last ended in an error, for lbfgs_minimize('interrupted').
persistent kept
if nargout > 5
    error('lbfgs_minimize:tooManyOutputs', ...
          ['lbfgs_minimize has 5 outputs (x, fval, exitflag, output, grad); the call asks ' ...
           'for %d.'], nargout);
end
if nargin == 1 && ischar(fun) && strcmp(fun, 'interrupted')
    if isempty(kept)
        kept = interrupted_run();
    end
    if isempty(kept)
        error('lbfgs_minimize:noInterruptedRun', ...
              'No run of lbfgs_minimize has ended in an error since the last run.');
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
if nargin == 1 && isstruct(fun)
    [fun, x0, varargin] = from_problem(fun);
elseif nargin < 2
    error('lbfgs_minimize:badInput', 'lbfgs_minimize needs a function and a starting point.');
end
fun = function_of(fun);
if ~isnumeric(x0) || ~isreal(x0) || isempty(x0)
    error('lbfgs_minimize:badInput', 'x0 must be a real, non-empty numeric array.');
end
shape = size(x0);
n = numel(x0);
opts = parse_options(varargin, n);
if n * (opts.memory + 1) > 2147483647
    error('lbfgs_minimize:tooLarge', ...
          ['numel(x0) * (Memory + 1) = %d * %d is more than quasidir takes, 2147483647; ' ...
           'use a smaller Memory.'], n, opts.memory + 1);
end
detailed = ~isempty(strfind(opts.display, 'detailed'));
display = strrep(opts.display, '-detailed', '');
x0 = full(double(x0));

% Without a gradient from fun, the loop calls a wrapper that differences
% f; counter holds the calls of fun, the one count that funcCount reports.
counter = containers.Map('KeyType', 'char', 'ValueType', 'double');
counter('calls') = 0;
cost = 1;               % calls of fun per [f, g] that the loop asks for
if opts.checkgradients && opts.specifyobjectivegradient
    check_gradient(fun, x0, opts, counter);
end
run_fun = fun;
if ~opts.specifyobjectivegradient
    cost = 1 + n * (1 + strcmp(opts.finitedifferencetype, 'central'));
    run_fun = @(x) differenced(fun, x, opts, counter);
end
budget = opts.maxfunctionevaluations;
if cost > 1 || counter('calls') > 0
    % Every call of fun within the budget; the one [f, g] at x0 at least.
    budget = max(1, floor((budget - counter('calls')) / cost));
end

% fun is called directly by the loop; the observer, which prints the
% 'iter' lines and calls the output and plot functions, only when there
% are any.
plotfcns = opts.plotfcn;
figure_of_run = [];
if ~isempty(plotfcns)
    figure_of_run = figure('Name', 'lbfgs_minimize', 'NumberTitle', 'off');
end
observer = [];
if ~isempty(opts.outputfcn) || ~isempty(plotfcns) || strcmp(display, 'iter')
    before = counter('calls');
    observer = @(x, g, d, values, state) observe(x, g, d, values, state, opts.outputfcn, ...
                                                 plotfcns, figure_of_run, shape, display, ...
                                                 before, cost);
end
settings = [opts.maxiterations, budget, opts.optimalitytolerance, opts.functiontolerance, ...
            opts.steptolerance, opts.objectivelimit, opts.memory];
if ~opts.specifyobjectivegradient
    % g from differences: the loop judges it against their own error.
    relative = 0;           % fminunc's steps
    if ~isempty(opts.finitedifferencestepsize)
        relative = max(abs(double(opts.finitedifferencestepsize(:))));
    end
    settings = [settings, 1 + strcmp(opts.finitedifferencetype, 'central'), relative];
end
[x, fval, grad, info, message, err] = lbfgs_driver(run_fun, x0, settings, ...
                                                   @(f, g) checked(f, g, n), observer);
% Every call of fun: the one whose f or g failed too, and CheckGradients'.
calls = info(3) + (~isempty(err) && (info(9) == 1 || info(9) == 2));
if cost > 1
    calls = counter('calls');
else
    calls = calls + counter('calls');
end
if ~isempty(err) && info(3) == 0
    % The error came at x0, where there is no point to keep.
    if info(9) == 1 && cost == 1
        no_gradient(fun, x0, err);
    end
    rethrow(err);
end
if isempty(err) && info(8) == 12     % Termination::kNotFiniteAtX0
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
output = result(info, opts.memory, message);
output.funcCount = calls;
if ~isempty(err)
    if isempty(err.identifier) && isempty(err.message)
        % The checker gave no f and g it was asked for: a fault of ours.
        err = struct('message', 'fun returned an f or g that could not be used.', ...
                     'identifier', 'lbfgs_minimize:badFunction', 'stack', dbstack());
    end
    if ~(info(9) == 3 && info(10) == 2)
        % Not in the 'done' state: the run did not end by itself.
        exitflag = [];
        output.message = sprintf('The run was interrupted by an error: %s', err.message);
    end
    output.error = err;
    kept = struct('x', x, 'fval', fval, 'exitflag', exitflag, 'output', output, 'grad', grad);
    note = sprintf(['\n(lbfgs_minimize: the run is kept, f = %.17g after %d calls of fun; ' ...
                    '[x, fval, exitflag, output, grad] = lbfgs_minimize(''interrupted'') ' ...
                    'returns it.)'], fval, calls);
    error(struct('message', [err.message note], 'identifier', err.identifier, ...
                 'stack', err.stack));
end
% A run that failed inside this one's fun is not this run's to keep.
kept = [];
if strcmp(display, 'iter') || strcmp(display, 'final') || ...
        (strcmp(display, 'notify') && exitflag <= 0)
    fprintf('lbfgs_minimize: %s\n', message);
    if detailed
        fprintf(['lbfgs_minimize: f = %.17g, first-order optimality %.3g, max|g| = %.3g, ' ...
                 '%d iterations, %d calls of fun; OptimalityTolerance (TolFun) = %g, ' ...
                 'FunctionTolerance = %g, StepTolerance = %g.\n'], fval, info(4), ...
                max(abs(grad(:))), info(2), calls, opts.optimalitytolerance, ...
                opts.functiontolerance, opts.steptolerance);
    end
end
end

function [fun, x0, args] = from_problem(problem)
% lbfgs_minimize(problem): fminunc's problem struct.
if ~isscalar(problem) || ~isfield(problem, 'objective') || ~isfield(problem, 'x0')
    error('lbfgs_minimize:badInput', ...
          'A problem struct must be a scalar struct with the fields objective and x0.');
end
if isfield(problem, 'solver') && ~isempty(problem.solver)
    solver = text_of(problem.solver);
    if ~ischar(solver) || ~any(strcmpi(solver, {'fminunc', 'lbfgs_minimize'}))
        error('lbfgs_minimize:badSolver', ...
              'The problem''s solver must be ''fminunc'' or ''lbfgs_minimize''.');
    end
end
fun = problem.objective;
x0 = problem.x0;
args = {};
if isfield(problem, 'options') && ~isempty(problem.options)
    args = {problem.options};
end
end

function fun = function_of(fun)
% fun as a handle; a function name (char or string) as fminunc takes it.
fun = text_of(fun);
if ischar(fun) && isrow(fun)
    if exist(fun, 'file') == 0 && exist(fun, 'builtin') == 0
        error('lbfgs_minimize:badInput', 'There is no function named %s.', fun);
    end
    fun = str2func(fun);
end
if ~isa(fun, 'function_handle')
    error('lbfgs_minimize:badInput', 'fun must be a function handle or a function name.');
end
end

function f = value_of(fun, x, counter, outputs)
% One call of fun for f (with its g too when outputs is 2, for a fun that
% returns both), counted before it is made, so that a call that fails is
% counted too.
counter('calls') = counter('calls') + 1;
if outputs == 2
    [f, g] = fun(x); %#ok<NASGU>
else
    f = fun(x);
end
if ~(isnumeric(f) || islogical(f)) || ~isscalar(f) || ~isreal(f)
    checked(f, zeros(numel(x), 1), numel(x));
end
f = double(full(f));
end

function h = steps(x, opts, scale)
% The difference steps: relative to max(|x|, TypicalX), with x's sign
% (+ at 0), rounded so that x + h is a double.
typical = ones(numel(x), 1);
if ~isempty(opts.typicalx)
    typical = abs(double(opts.typicalx(:)));
end
relative = scale;
if ~isempty(opts.finitedifferencestepsize)
    relative = double(opts.finitedifferencestepsize(:));
end
sgn = sign(x(:));
sgn(sgn == 0) = 1;
h = relative .* sgn .* max(abs(x(:)), typical);
h = (x(:) + h) - x(:);
end

function g = central_differences(fun, x, opts, counter, outputs)
% g by central differences; 2n calls of fun.
h = steps(x, opts, eps^(1 / 3));
g = zeros(numel(x), 1);
for i = 1:numel(x)
    up = x;
    up(i) = x(i) + h(i);
    down = x;
    down(i) = x(i) - h(i);
    g(i) = (value_of(fun, up, counter, outputs) - value_of(fun, down, counter, outputs)) / ...
           (up(i) - down(i));
end
end

function [f, g] = differenced(fun, x, opts, counter)
% [f, g] for a fun that returns f alone: forward differences (n calls
% after f) or central ones (2n).
f = value_of(fun, x, counter, 1);
if strcmp(opts.finitedifferencetype, 'central')
    g = central_differences(fun, x, opts, counter, 1);
    return;
end
h = steps(x, opts, sqrt(eps));
g = zeros(numel(x), 1);
for i = 1:numel(x)
    up = x;
    up(i) = x(i) + h(i);
    g(i) = (value_of(fun, up, counter, 1) - f) / h(i);
end
end

function check_gradient(fun, x0, opts, counter)
% CheckGradients: fun's g at x0 against central differences.
counter('calls') = counter('calls') + 1;
[f, g] = fun(x0);
[f, g] = checked(f, g, numel(x0));
if ~isfinite(f) || ~all(isfinite(g))
    return;         % the run reports it, as notFiniteAtX0
end
fd = central_differences(fun, x0, opts, counter, 2);
% Relative to the larger of the two, and to 1 where both are small.
relative = abs(g - fd) ./ max(1, max(abs(g), abs(fd)));
[worst, i] = max(relative);
if worst > 1e-6
    error('lbfgs_minimize:gradientCheckFailed', ...
          ['CheckGradients: fun''s gradient at x0 differs from central differences: the ' ...
           'worst relative difference is %.3g, at element %d (fun: %.17g, differences: ' ...
           '%.17g); the cut is 1e-6.'], worst, i, g(i), fd(i));
end
end

function output = result(info, m, message)
output = struct('iterations', info(2), 'funcCount', info(3), 'firstorderopt', info(4), ...
                'stepsize', info(5), 'lssteplength', info(6), 'noise', info(11), ...
                'algorithm', sprintf('L-BFGS, memory m = %d, directions from quasidir', m), ...
                'message', message);
end
function run = interrupted_run()
% The run that Ctrl-C stopped, which the module keeps: empty when none.
run = [];
[x, fval, grad, info, message] = lbfgs_driver(1);
if isempty(x)
    return;
end
output = result(info, info(7), message);
output.message = 'The run was interrupted (Ctrl-C).';
output.error = struct('message', 'The run was interrupted (Ctrl-C).', ...
                      'identifier', 'lbfgs_minimize:interrupted', 'stack', dbstack());
run = struct('x', x, 'fval', fval, 'exitflag', [], 'output', output, 'grad', grad);
end

function no_gradient(fun, x0, err)
% fun raised an error with two outputs at x0: if it returns f alone, it is
% a fun without a gradient.
try
    f = fun(x0); %#ok<NASGU>
catch
    return;
end
error('lbfgs_minimize:noGradient', ...
      ['fun must return [f, g], the value and the gradient, or be given with ' ...
       'SpecifyObjectiveGradient false for finite differences; called with two outputs ' ...
       'it raised: %s'], err.message);
end

function [f, g] = checked(f, g, n)
% The loop calls this only for an f or g that it cannot use as it is.
if ~(isnumeric(f) || islogical(f)) || ~isscalar(f) || ~isreal(f)
    error('lbfgs_minimize:badFunction', ...
          'fun must return a real scalar f; it returned a %s of size %s%s.', class(f), ...
          size_text(f), complex_text(f));
end
if ~(isnumeric(g) || islogical(g)) || numel(g) ~= n || ~isreal(g)
    error('lbfgs_minimize:badFunction', ...
          ['fun must return a real gradient g with numel(x) = %d elements; it returned ' ...
           'a %s of size %s%s.'], n, class(g), size_text(g), complex_text(g));
end
f = double(full(f));
g = double(full(g(:)));
end

function text = size_text(v)
text = sprintf('%dx', size(v));
text = text(1:end - 1);
end

function text = complex_text(v)
text = '';
if isnumeric(v) && ~isreal(v)
    text = ', complex';
end
end

function stop = observe(x, g, d, values, state, outfuns, plotfcns, fig, shape, display, ...
                        before, cost)
% Called by the loop at 'init' (state 0), after each iteration (1) and at
% 'done' (2): values = [iteration funccount fval firstorderopt stepsize
% lssteplength], funccount in [f, g] asked for, cost calls of fun each
% after the before made ahead of the run.
values(2) = before + cost * values(2);
if strcmp(display, 'iter')
    if state == 0
        fprintf('%6s %8s %22s %14s %10s\n', 'iter', 'f-count', 'f', 'optimality', 'stepsize');
        fprintf('%6d %8d %22.15e %14.4e\n', 0, values(2), values(3), values(4));
    elseif state == 1
        fprintf('%6d %8d %22.15e %14.4e %10.3e\n', values(1), values(2), values(3), values(4), ...
                values(5));
    end
end
t = [];
if state == 1
    t = values(6);
else
    d = [];
end
optim = struct('iteration', values(1), 'funccount', values(2), 'fval', values(3), ...
               'firstorderopt', values(4), 'stepsize', values(5), ...
               'gradient', reshape(g, shape), 'searchdirection', d, 'lssteplength', t);
% 'init' is followed by 'iter' at iteration 0, so that a history holds x0.
states = {{'init', 'iter'}, {'iter'}, {'done'}};
stop = false;
for s = states{state + 1}
    stop = call_each(outfuns, [], x, optim, s{1}) || stop;
    stop = call_each(plotfcns, fig, x, optim, s{1}) || stop;
end
stop = double(stop);
end

function stop = call_each(fns, fig, x, optim, state)
% Every function is called; any true stop ends the run. A plot function
% draws in the run's figure.
stop = false;
for k = 1:numel(fns)
    if ~isempty(fig)
        if ~ishandle(fig)
            continue;               % the user closed the run's figure
        end
        set(0, 'CurrentFigure', fig);
    end
    stop_k = fns{k}(x, optim, state);
    stop = stop || (~isempty(stop_k) && all(stop_k(:)));
end
end

function opts = parse_options(args, n)
% The options, from a struct or an options object, then name-value pairs
% that override it, as option_table describes them.
table = option_table();
sources = {};
from_object = false;
first = 1;
if ~isempty(args) && isstruct(args{1}) && isscalar(args{1})
    sources{end + 1} = {fieldnames(args{1})', struct2cell(args{1})'};
    first = 2;
elseif ~isempty(args) && isobject(args{1}) && ~isa(args{1}, 'string')
    % optimoptions in MATLAB: its properties, fminunc's defaults included.
    from_object = true;
    names = properties(args{1})';
    values = cell(size(names));
    for k = 1:numel(names)
        values{k} = args{1}.(names{k});
    end
    sources{end + 1} = {names, values};
    first = 2;
elseif ~isempty(args) && isempty(args{1}) && isnumeric(args{1})
    first = 2;      % lbfgs_minimize(fun, x0, []): no options
end
pairs = args(first:end);
if mod(numel(pairs), 2) ~= 0
    error('lbfgs_minimize:badOption', ...
          ['Options must be a struct, an optimoptions object or name-value pairs, or one ' ...
           'of the first two followed by pairs.']);
end
if ~isempty(pairs)
    sources{end + 1} = {pairs(1:2:end), pairs(2:2:end)};
end
opts = struct();
for r = 1:size(table, 1)
    opts.(lower(table{r, 1})) = table{r, 3};
end
ignored = {};
for k = 1:numel(sources)
    [opts, ignored] = apply(opts, ignored, table, sources{k}{:}, from_object && k == 1);
end
if ~isempty(ignored)
    warning('lbfgs_minimize:ignoredOption', 'lbfgs_minimize does not use %s: ignored.', ...
            strjoin(unique(ignored), ', '));
end
if iscell(opts.hessupdate)
    memory = double(opts.hessupdate{2});
    if opts.memory ~= table{strcmp(table(:, 1), 'Memory'), 3} && opts.memory ~= memory
        error('lbfgs_minimize:conflictingOptions', ...
              'HessUpdate {''lbfgs'', %d} and Memory %d were both given.', memory, opts.memory);
    end
    opts.memory = memory;
end
for name = {'typicalx', 'finitedifferencestepsize'}
    v = opts.(name{1});
    if ~isempty(v) && ~isscalar(v) && numel(v) ~= n
        error('lbfgs_minimize:badOption', ...
              '%s must have 1 or numel(x0) = %d elements; it has %d.', name{1}, n, numel(v));
    end
end
budget = opts.maxfunctionevaluations;
if ischar(budget)
    budget = 100 * n;
end
opts.maxfunctionevaluations = double(budget);
opts.maxiterations = double(opts.maxiterations);
opts.memory = double(opts.memory);
opts.optimalitytolerance = double(opts.optimalitytolerance);
opts.functiontolerance = double(opts.functiontolerance);
opts.steptolerance = double(opts.steptolerance);
opts.objectivelimit = double(opts.objectivelimit);
opts.display = lower(opts.display);
if strcmp(opts.display, 'none')
    opts.display = 'off';
end
opts.direction = lower(opts.direction);
opts.finitedifferencetype = lower(opts.finitedifferencetype);
for name = {'outputfcn', 'plotfcn'}
    if isa(opts.(name{1}), 'function_handle')
        opts.(name{1}) = {opts.(name{1})};
    end
end
opts.specifyobjectivegradient = on_of(opts.specifyobjectivegradient);
opts.checkgradients = on_of(opts.checkgradients);
end

function on = on_of(v)
on = (ischar(v) && strcmpi(v, 'on')) || (~ischar(v) && logical(v));
end

function [opts, ignored] = apply(opts, ignored, table, names, values, from_object)
% One source of options: of a name given twice the last counts; two names
% of one option with different values are a conflict.
given = cell(size(table, 1), 1);        % the name each option was set by
lowered = cellfun(@lower_text, names, 'UniformOutput', false);
for k = 1:numel(names)
    name = text_of(names{k});
    value = text_of(values{k});
    if ~ischar(name)
        error('lbfgs_minimize:badOption', 'Option names must be text; name %d is a %s.', ...
              k, class(name));
    end
    if any(strcmp(lower(name), lowered(k + 1:end)))
        continue;           % given again later: that one counts
    end
    if isempty(value) && ~ischar(value)
        continue;           % unset, as optimset leaves most fields
    end
    rows = find(strcmpi(name, table(:, 1)));
    for r = 1:size(table, 1)
        if any(strcmpi(name, table{r, 2}))
            rows(end + 1) = r; %#ok<AGROW>
        end
    end
    if isempty(rows)
        if any(strcmpi(name, ignored_names()))
            if ~from_object
                ignored{end + 1} = name; %#ok<AGROW>
            end
            continue;
        end
        if from_object
            continue;
        end
        error('lbfgs_minimize:unknownOption', 'Unknown option %s.', name);
    end
    for r = rows(:)'
        if ~table{r, 4}(value)
            if from_object
                % The object's own text defaults ('sqrt(eps)', 'bfgs',
                % 'ones(numberOfVariables,1)'): the object checks the rest.
                continue;
            end
            if strcmp(table{r, 1}, 'HessUpdate')
                error('lbfgs_minimize:unsupportedOption', ...
                      ['HessUpdate must be ''lbfgs'' or {''lbfgs'', m}: lbfgs_minimize has ' ...
                       'no other update.']);
            end
            error('lbfgs_minimize:badOption', '%s must be %s.', name, table{r, 5});
        end
        field = lower(table{r, 1});
        if ~isempty(given{r}) && ~isequal(opts.(field), value)
            error('lbfgs_minimize:conflictingOptions', ...
                  '%s and %s are the same option and were given different values.', ...
                  given{r}, name);
        end
        given{r} = name;
        opts.(field) = value;
    end
end
end

function t = lower_text(v)
t = text_of(v);
if ischar(t)
    t = lower(t);
else
    t = '';
end
end

function names = ignored_names()
% optimset's and optimoptions' names that this solver does not use:
% accepted and ignored.
names = {'ActiveConstrTol', 'Algorithm', 'AlwaysHonorConstraints', 'AutoScaling', ...
         'BranchStrategy', 'ComplexStep', 'Diagnostics', 'DiffMaxChange', 'DiffMinChange', ...
         'FunValCheck', 'GoalsExactAchieve', 'GradConstr', 'HessFcn', 'Hessian', 'HessianFcn', ...
         'HessianMultiplyFcn', 'HessMult', 'HessPattern', 'InitBarrierParam', 'InitialHessType', ...
         'InitialHessMatrix', 'InitTrustRegionRadius', 'Jacobian', 'JacobMult', 'JacobPattern', ...
         'LargeScale', 'LevenbergMarquardt', 'LineSearchType', 'MaxNodes', 'MaxPCGIter', ...
         'MaxProjCGIter', 'MaxRLPIter', 'MaxSQPIter', 'MaxTime', 'MeritFunction', 'MinAbsMax', ...
         'NodeDisplayInterval', 'NodeSearchStrategy', 'NonlEqnAlgorithm', 'NoStopIfFlatInfeas', ...
         'PhaseOneTotalScaling', 'PrecondBandWidth', 'Preconditioner', 'RelLineSrchBnd', ...
         'RelLineSrchBndDuration', 'ScaleProblem', 'Simplex', 'SubproblemAlgorithm', 'TolCon', ...
         'TolConSQP', 'TolGradCon', 'TolPCG', 'TolProjCG', 'TolProjCGAbs', 'TolRLPFun', ...
         'TolXInteger', 'UseParallel', 'Updating'};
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
%! ## quasidir, then the size of the gradient after each iteration (the run
%! ## is deterministic, so a run cut off after k iterations shows step k).
%! rosen = @(x) deal (100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, ...
%!                  [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); 200 * (x(2) - x(1)^2)]);
%! [x, fval, exitflag, output] = lbfgs_minimize (rosen, [-1.2; 1], "TolFun", 1e-10)
%! gnorm = zeros (1, output.iterations + 1);
%! for k = 0:output.iterations
%!   [~, ~, ~, cut] = lbfgs_minimize (rosen, [-1.2; 1], "TolFun", 1e-10, "MaxIter", k, ...
%!                                    "Display", "off");
%!   gnorm(k + 1) = cut.firstorderopt;
%! endfor
%! semilogy (0:output.iterations, gnorm, "o-");
%! xlabel ("iteration");
%! ylabel ("max |gradient|");
%! title ("L-BFGS with quasidir on Rosenbrock's function");
%! grid on;
