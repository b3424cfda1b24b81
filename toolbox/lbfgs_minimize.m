function [x, fval, exitflag, output, grad] = lbfgs_minimize(fun, x0, varargin)
% LBFGS_MINIMIZE  Minimise a smooth function with L-BFGS, directions from quasidir.
%
%   x = lbfgs_minimize(fun, x0) starts at x0 and looks for a local minimum of
%   the function that fun computes. [f, g] = fun(x) returns the value f and
%   the gradient g (any shape with numel(x) elements; a sparse g is used as
%   full). x0 may have any shape; x comes back in the shape of x0.
%
%   x = lbfgs_minimize(fun, x0, options) takes options from a struct (from
%   optimset, or a plain one) or, in MATLAB, from optimoptions('fminunc',
%   ...), whose properties are read, its defaults included;
%   x = lbfgs_minimize(fun, x0, 'Name', value, ...) from name-value pairs.
%   Names are matched without regard to case; names and text values may be
%   char arrays or MATLAB strings ("TolFun"). MATLAB's optimset refuses
%   Memory and Direction: pass them in a plain struct or as pairs.
%
%   [x, fval, exitflag, output, grad] = lbfgs_minimize(...) also returns f
%   at x, why the run stopped, a struct that describes the run and the
%   gradient at x (in the shape of x0).
%
%   The stopping tests look at the current point only, never at x0 or at
%   the size of the L-BFGS matrix H alone, so that neither a far start nor
%   a large f(x0) makes a tolerance loose. With fx = max(1, abs(f)) and
%   xx = max(1, max(abs(x))):
%     first-order optimality  max(abs(g)) * xx (max(abs(g)), as fminunc's,
%                             where x is at most 1 in size); not relative
%                             to f, since a large f far from a minimum
%                             would make it loose
%     predicted decrease      pred/2, pred = g'*H*g, trusted only when the
%                             last step was the full quasi-Newton step
%                             (t = 1), which confirms the scale of H
%   Near a minimum means: the last step was the full quasi-Newton step,
%   pred/2 <= sqrt(eps) * fx and the first-order optimality is at most
%   sqrt(eps) * fx. Flags 2, 3 and 5 need it, so that a small H alone (a
%   saddle, a curved valley) does not end a run.
%
%   Options, with older names that mean the same in parentheses (TolFun
%   sets both tolerances that it names; a pair given with different values
%   is an error), and their defaults:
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
%         functions, each called in turn; state is 'init', 'iter' or
%         'done'; optimValues has iteration, funccount, fval, gradient,
%         firstorderopt (max(abs(gradient))), stepsize, searchdirection
%         and lssteplength (the direction and the step along it; empty at
%         'init' and 'done'). A true stop from any of them ends the run
%         (exit flag -1), at 'init' too.
%     SpecifyObjectiveGradient (GradObj)   true
%         accepted and not used: fun must return the gradient
%     Memory   10
%         number of stored pairs m (ours)
%     Direction   'quasidir'
%         'quasidir', or 'mcode' for the same product in plain m-code (its
%         bits depend on the BLAS), for comparison (ours)
%   An empty option is unset. optimset's other names (HessUpdate, for
%   example) and the other properties of an optimoptions object are
%   accepted and ignored; an unknown name, or a value that fails its
%   check, is an error (lbfgs_minimize:unknownOption,
%   lbfgs_minimize:badOption); so is a pair of names that disagree
%   (lbfgs_minimize:conflictingOptions).
%
%   Exit flags, as fminunc's where fminunc has them; 4 and -2 are ours:
%      1  first-order optimality at most OptimalityTolerance
%      2  the step is at most StepTolerance * xx, near a minimum
%      3  the change in f is at most FunctionTolerance * fx, near a minimum
%      4  a local minimum at the precision of the arithmetic: the line
%         search finds no step that decreases f, and the first-order
%         optimality is at most sqrt(eps) * fx, or no trial can be told
%         from f by more than its rounding, or the steps left no longer
%         change x. The run ends at once, without a retry from -g.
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
%   funcCount, firstorderopt (max(abs(g)) at x), stepsize (the length of
%   the last step, sqrt(s'*s)), lssteplength (its t) and algorithm.
%
%   Errors. f or g not finite at x0: lbfgs_minimize:notFiniteAtX0. fun
%   that returns no gradient: lbfgs_minimize:noGradient; an f that is not
%   a real scalar, or a g of the wrong size: lbfgs_minimize:badFunction.
%   numel(x0)*(Memory+1) above 2147483647, the most that quasidir takes:
%   lbfgs_minimize:tooLarge, before fun is called.
%   When fun, an output function or quasidir raises an error during a run,
%   the error is raised again with its own identifier, its message ending
%   with a note, and the run is kept:
%     [x, fval, exitflag, output, grad] = lbfgs_minimize('interrupted')
%   returns the last iterate (the lowest f accepted) with its f and g, and
%   output.error holds the error. exitflag is empty, or the run's flag when
%   the error came from an output function in the 'done' state. The run is
%   kept until the next call of lbfgs_minimize (or clear functions).
%
%   The direction is d = -quasidir(g, S, Y, gamma): S and Y hold the last m
%   pairs s = x_new - x and y = g_new - g, oldest first, and
%   gamma = s'*y / (y'*y) of the newest pair. A pair with s'*y <= 0 is not
%   stored. The first direction, and the direction after the pairs are
%   dropped, is -g / max(abs(g)). The step along d satisfies the strong
%   Wolfe conditions (c1 = 1e-4, c2 = 0.9), found by bracketing and
%   safeguarded cubic interpolation. The pairs are dropped and the steepest
%   descent direction tried when d is not a descent direction, when its
%   predicted decrease is within the rounding of f, or when no step is
%   found along it.
%   A run with Direction 'quasidir' ends by giving back quasidir's scratch.
%
%   Every inner product and norm of the run is summed in a fixed order
%   (fixed_dot), and quasidir's are too, so with an f and g whose own bits
%   do not depend on the machine, a run gives the same iterates on every
%   machine, BLAS and thread count. An f or g that uses matrix products
%   (the BLAS) makes the run depend on the BLAS again.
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
if nargin == 1 && ischar(fun) && strcmp(fun, 'interrupted')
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
if nargin < 2
    error('lbfgs_minimize:badInput', 'lbfgs_minimize needs a function and a starting point.');
end
if ~isa(fun, 'function_handle')
    error('lbfgs_minimize:badInput', 'fun must be a function handle.');
end
if ~isnumeric(x0) || ~isreal(x0) || isempty(x0)
    error('lbfgs_minimize:badInput', 'x0 must be a real, non-empty numeric array.');
end
shape = size(x0);
n = numel(x0);
opts = parse_options(varargin, n);
m = opts.memory;
if strcmp(opts.direction, 'quasidir') && n * (m + 1) > 2147483647
    error('lbfgs_minimize:tooLarge', ...
          ['numel(x0) * (Memory + 1) = %d * %d is more than quasidir takes, 2147483647; ' ...
           'use a smaller Memory.'], n, m + 1);
end
outfuns = opts.outputfcn;
detailed = ~isempty(strfind(opts.display, 'detailed'));
display = strrep(opts.display, '-detailed', '');

x = full(double(x0(:)));
f = NaN;
g = [];
calls = 0;
iteration = 0;
stepsize = 0;
t = 0;
exitflag = [];
message = '';
finished = false;
pooled = false;         % whether quasidir was called, and may hold scratch
try
    [f, g] = first_evaluation(fun, x, shape);
    calls = 1;
    if ~(isfinite(f) && all(isfinite(g)))
        error('lbfgs_minimize:notFiniteAtX0', ...
              'f or its gradient is not finite at x0 (f = %g, %d gradient elements not finite).', ...
              f, sum(~isfinite(g)));
    end
    if strcmp(display, 'iter')
        fprintf('%6s %8s %22s %12s %10s\n', 'iter', 'f-count', 'f', 'max|g|', 'stepsize');
        fprintf('%6d %8d %22.15e %12.4e\n', 0, calls, f, max(abs(g)));
    end
    if call_outfuns(outfuns, x, shape, iteration, calls, f, g, 0, 'init', [], [])
        exitflag = -1;
        message = 'The output function stopped the run.';
    end

    % The pairs, oldest first, in S(:, 1:k) and Y(:, 1:k); S2 and Y2 are
    % the arrays that the next shift writes into (see below).
    S = [];
    Y = [];
    S2 = [];
    Y2 = [];
    [k, gamma] = restart(g);
    s = [];
    fold = f;
    while isempty(exitflag)
        fx = max(1, abs(f));
        xx = max(1, max(abs(x)));
        optimality = max(abs(g)) * xx;
        if k == 0
            d = -gamma * g;
        else
            pooled = strcmp(opts.direction, 'quasidir');
            if k == size(S, 2)
                d = -direction(opts.direction, g, S, Y, gamma);
            else
                d = -direction(opts.direction, g, S(:, 1:k), Y(:, 1:k), gamma);
            end
        end
        fresh = k == 0;
        pred = -fixed_dot(g, d);
        if ~(pred > 0) || (~fresh && pred <= 4 * eps * abs(f))
            % Not a descent direction, or one that predicts no decrease
            % beyond the rounding of f: the pairs may mislead, so drop them.
            [k, gamma, d, pred] = restart(g);
            fresh = true;
        end
        % The full quasi-Newton step was taken last: f confirmed H's scale.
        confirmed = ~fresh && t == 1;
        % Near a minimum by two measures (see the help).
        near = confirmed && pred / 2 <= sqrt(eps) * fx && optimality <= sqrt(eps) * fx;
        if optimality <= opts.optimalitytolerance
            exitflag = 1;
            message = sprintf(['The first-order optimality, %.3g, is at most ' ...
                               'OptimalityTolerance (TolFun) = %g.'], optimality, opts.optimalitytolerance);
        elseif near && ~isempty(s) && max(abs(s)) <= opts.steptolerance * xx
            exitflag = 2;
            message = sprintf(['The step, %.3g, is at most StepTolerance (TolX) = %g relative to x, ' ...
                               'near a minimum.'], max(abs(s)) / xx, opts.steptolerance);
        elseif near && ~isempty(s) && fold - f <= opts.functiontolerance * fx
            exitflag = 3;
            message = sprintf(['The change in f, %.3g, is at most FunctionTolerance (TolFun) = %g ' ...
                               'relative to f, near a minimum.'], (fold - f) / fx, ...
                              opts.functiontolerance);
        elseif near && pred / 2 <= opts.functiontolerance * fx
            exitflag = 5;
            message = sprintf(['The predicted decrease, %.3g, is at most FunctionTolerance (TolFun) = %g ' ...
                               'relative to f.'], pred / 2 / fx, opts.functiontolerance);
        elseif iteration >= opts.maxiterations
            exitflag = 0;
            message = sprintf('The iteration limit, MaxIterations (MaxIter) = %d, was reached.', ...
                              opts.maxiterations);
        elseif calls >= opts.maxfunctionevaluations
            exitflag = 0;
            message = sprintf('The evaluation limit, MaxFunctionEvaluations (MaxFunEvals) = %d, was reached.', ...
                              opts.maxfunctionevaluations);
        end
        if ~isempty(exitflag)
            break;
        end
        p0 = struct('t', 0, 'f', f, 'g', g, 'dg', -pred, 'ok', true);
        [p, used, status] = line_search(@(t) trial(fun, x, shape, t, d), p0, ...
                                        opts.maxfunctionevaluations - calls, @(t) any(x + t * d ~= x));
        calls = calls + used;
        floor = ~strcmp(status, 'ok') && ~strcmp(status, 'budget') && optimality <= sqrt(eps) * fx;
        if ~strcmp(status, 'ok') && ~fresh && ~floor && calls < opts.maxfunctionevaluations
            % No step along the quasi-Newton direction: try once more from -g.
            [k, gamma, d, pred] = restart(g);
            fresh = true;
            p0.dg = -pred;
            [p, used, status] = line_search(@(t) trial(fun, x, shape, t, d), p0, ...
                                            opts.maxfunctionevaluations - calls, @(t) any(x + t * d ~= x));
            calls = calls + used;
        end
        floor = ~strcmp(status, 'ok') && ~strcmp(status, 'budget') && ...
                (optimality <= sqrt(eps) * fx || strcmp(status, 'noise') || strcmp(status, 'still'));
        if floor
            % Nothing measurable is left to gain: the gradient is at the
            % rounding of f and x, or no trial can be told from f.
            exitflag = 4;
            message = sprintf(['A local minimum at the precision of the arithmetic: f cannot ' ...
                               'be decreased by more than its rounding (first-order ' ...
                               'optimality %.3g).'], optimality);
            break;
        end
        if ~strcmp(status, 'ok')
            switch status
                case 'budget'
                    exitflag = 0;
                    message = sprintf(['The evaluation limit, MaxFunctionEvaluations (MaxFunEvals) = %d, ' ...
                                       'was reached in the line search.'], ...
                                      opts.maxfunctionevaluations);
                case 'nonfinite'
                    exitflag = -2;
                    message = 'The line search met only points where f or its gradient is not finite.';
                otherwise
                    exitflag = -2;
                    message = ['The line search found no step that decreases f enough, ' ...
                               'even along -g.'];
            end
            break;
        end
        t = p.t;
        s = t * d;
        y = p.g - g;
        fold = f;
        x = x + s;
        f = p.f;
        g = p.g;
        iteration = iteration + 1;
        stepsize = sqrt(fixed_dot(s, s));
        sy = fixed_dot(s, y);
        if sy > 0
            if isempty(S)
                % No more pairs than iterations are ever kept.
                m = min(m, max(1, min(opts.maxiterations, opts.maxfunctionevaluations)));
                S = zeros(n, m);
                Y = zeros(n, m);
                S2 = zeros(n, m);
                Y2 = zeros(n, m);
            end
            if k < m
                S(:, k + 1) = s;
                Y(:, k + 1) = y;
                k = k + 1;
            else
                % The oldest pair out: the others move one column left into
                % the second pair of arrays, which then take the place of
                % the first. Each is written in place, so nothing is
                % allocated, and quasidir gets whole arrays, which the host
                % passes without a copy.
                S2(:, 1:m - 1) = S(:, 2:m);
                S2(:, m) = s;
                Y2(:, 1:m - 1) = Y(:, 2:m);
                Y2(:, m) = y;
                [S, S2] = deal(S2, S);
                [Y, Y2] = deal(Y2, Y);
            end
            gamma = sy / fixed_dot(y, y);
        end

        if strcmp(display, 'iter')
            fprintf('%6d %8d %22.15e %12.4e %10.3e\n', iteration, calls, f, max(abs(g)), stepsize);
        end
        if f <= opts.objectivelimit
            exitflag = -3;
            message = sprintf('f = %g is at most ObjectiveLimit = %g.', f, opts.objectivelimit);
        end
        if call_outfuns(outfuns, x, shape, iteration, calls, f, g, stepsize, 'iter', d, t) && ...
                isempty(exitflag)
            exitflag = -1;
            message = 'The output function stopped the run.';
        end
    end
    [x, fval, output, grad] = result(x, f, g, shape, iteration, calls, stepsize, t, opts.memory, ...
                                     opts.direction, message);
    finished = true;
    call_outfuns(outfuns, x(:), shape, iteration, calls, f, g, stepsize, 'done', [], []);
    release_scratch(pooled);
catch err
    release_scratch(pooled);
    if isempty(g) || ~all(isfinite(g)) || ~isfinite(f)
        rethrow(err);       % no point to keep: the error came at x0
    end
    if ~finished
        exitflag = [];
        message = sprintf('The run was interrupted by an error: %s', err.message);
    end
    kept = struct();
    [kept.x, kept.fval, kept.output, kept.grad] = result(x, f, g, shape, iteration, calls, ...
                                                         stepsize, t, opts.memory, opts.direction, message);
    kept.exitflag = exitflag;
    kept.output.error = err;
    note = sprintf(['\n(lbfgs_minimize: the run is kept, f = %.17g after %d calls of fun; ' ...
                    '[x, fval, exitflag, output, grad] = lbfgs_minimize(''interrupted'') ' ...
                    'returns it.)'], f, calls);
    error(struct('message', [err.message note], 'identifier', err.identifier, ...
                 'stack', err.stack));
end
if strcmp(display, 'iter') || strcmp(display, 'final') || ...
        (strcmp(display, 'notify') && exitflag <= 0)
    fprintf('lbfgs_minimize: %s\n', message);
    if detailed
        fprintf(['lbfgs_minimize: f = %.17g, first-order optimality %.3g, max|g| = %.3g, ' ...
                 '%d iterations, %d calls of fun; OptimalityTolerance (TolFun) = %g, ' ...
                 'FunctionTolerance = %g, StepTolerance = %g.\n'], fval, ...
                max(abs(g)) * max(1, max(abs(x(:)))), max(abs(g)), ...
                iteration, calls, opts.optimalitytolerance, opts.functiontolerance, ...
                opts.steptolerance);
    end
end
end

function [x, fval, output, grad] = result(x, f, g, shape, iteration, calls, stepsize, t, m, ...
                                          kind, message)
fval = f;
x = reshape(x, shape);
grad = reshape(g, shape);
if strcmp(kind, 'quasidir')
    source = 'quasidir';
else
    source = 'm-code';
end
output = struct('iterations', iteration, 'funcCount', calls, 'firstorderopt', max(abs(g)), ...
                'stepsize', stepsize, 'lssteplength', t, ...
                'algorithm', sprintf('L-BFGS, memory m = %d, directions from %s', m, source), ...
                'message', message);
end

function release_scratch(pooled)
% In Octave the module keeps the scratch of its last call; a run gives it
% back, so that nothing is held once lbfgs_minimize returns. (In MATLAB the
% call does nothing.)
if pooled
    try
        quasidir();
    catch
        % no module on the path: the run's own error says so
    end
end
end

function r = direction(kind, g, S, Y, gamma)
if strcmp(kind, 'quasidir')
    r = quasidir(g, S, Y, gamma);
else
    r = two_loop_mcode(g, S, Y, gamma);
end
end

function [k, gamma, d, pred] = restart(g)
% The pairs dropped: the steepest descent direction, a unit step in max(abs(x)).
k = 0;
gamma = 1 / max(max(abs(g)), realmin);
d = -gamma * g;
pred = -fixed_dot(g, d);
end

function [f, g] = first_evaluation(fun, x, shape)
% The first call of fun, which tells a fun that returns no gradient.
try
    [f, g] = fun(reshape(x, shape));
catch err
    try
        f = fun(reshape(x, shape)); %#ok<NASGU>
    catch
        rethrow(err);
    end
    error('lbfgs_minimize:noGradient', ...
          ['fun must return [f, g], the value and the gradient; called with two outputs ' ...
           'it raised: %s'], err.message);
end
[f, g] = checked(f, g, numel(x));
end

function [f, g] = checked(f, g, n)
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

function p = trial(fun, x, shape, t, d)
% The point at x + t*d: f, g, the slope g'*d and whether f and g are finite.
[f, g] = fun(reshape(x + t * d, shape));
[f, g] = checked(f, g, numel(x));
ok = isfinite(f) && all(isfinite(g));
dg = 0;
if ok
    dg = fixed_dot(g, d);
end
p = struct('t', t, 'f', f, 'g', g, 'dg', dg, 'ok', ok);
end

function stop = call_outfuns(outfuns, x, shape, iteration, calls, f, g, stepsize, state, d, t)
% Every output function is called; any true stop ends the run.
stop = false;
values = struct('iteration', iteration, 'funccount', calls, 'fval', f, ...
                'firstorderopt', max(abs(g)), 'stepsize', stepsize, ...
                'gradient', reshape(g, shape), 'searchdirection', d, 'lssteplength', t);
for k = 1:numel(outfuns)
    stop_k = outfuns{k}(reshape(x, shape), values, state);
    stop = stop || (~isempty(stop_k) && all(stop_k(:)));
end
end

function opts = parse_options(args, n)
% The options, from a struct, an options object or name-value pairs, as
% option_table describes them.
table = option_table();
names = {};
values = {};
from_object = false;
if numel(args) == 1 && isstruct(args{1}) && isscalar(args{1})
    names = fieldnames(args{1})';
    values = struct2cell(args{1})';
elseif numel(args) == 1 && isobject(args{1})
    % optimoptions in MATLAB: its properties, fminunc's defaults included.
    from_object = true;
    names = properties(args{1})';
    values = cell(size(names));
    for k = 1:numel(names)
        values{k} = args{1}.(names{k});
    end
elseif numel(args) == 1 && isempty(args{1}) && isnumeric(args{1})
    % lbfgs_minimize(fun, x0, []): no options
elseif numel(args) ~= 1 && mod(numel(args), 2) == 0
    names = args(1:2:end);
    values = args(2:2:end);
else
    error('lbfgs_minimize:badOption', ...
          'Options must be a struct, an optimoptions object or name-value pairs.');
end
opts = struct();
given = cell(size(table, 1), 1);        % the name each option was set by
for r = 1:size(table, 1)
    opts.(lower(table{r, 1})) = table{r, 3};
end
for k = 1:numel(names)
    name = text_of(names{k});
    value = text_of(values{k});
    if ~ischar(name)
        error('lbfgs_minimize:badOption', 'Option names must be text; name %d is a %s.', ...
              k, class(name));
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
        if from_object || any(strcmpi(name, ignored_names()))
            continue;
        end
        error('lbfgs_minimize:unknownOption', 'Unknown option %s.', name);
    end
    for r = rows(:)'
        if ~table{r, 4}(value)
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
if isa(opts.outputfcn, 'function_handle')
    opts.outputfcn = {opts.outputfcn};
end
end

function names = ignored_names()
% optimset's and optimoptions' names that this solver does not use:
% accepted and ignored.
names = {'ActiveConstrTol', 'Algorithm', 'AlwaysHonorConstraints', 'AutoScaling', ...
         'BranchStrategy', 'CheckGradients', 'ComplexStep', 'DerivativeCheck', ...
         'Diagnostics', 'DiffMaxChange', 'DiffMinChange', 'FinDiffRelStep', 'FinDiffType', ...
         'FiniteDifferenceStepSize', 'FiniteDifferenceType', 'FunValCheck', ...
         'GoalsExactAchieve', 'GradConstr', 'HessFcn', 'Hessian', 'HessianApproximation', ...
         'HessianFcn', 'HessianMultiplyFcn', 'HessMult', 'HessPattern', 'HessUpdate', ...
         'InitBarrierParam', 'InitialHessType', 'InitialHessMatrix', 'InitTrustRegionRadius', ...
         'Jacobian', 'JacobMult', 'JacobPattern', 'LargeScale', 'LevenbergMarquardt', ...
         'LineSearchType', 'MaxNodes', 'MaxPCGIter', 'MaxProjCGIter', 'MaxRLPIter', ...
         'MaxSQPIter', 'MaxTime', 'MeritFunction', 'MinAbsMax', 'NodeDisplayInterval', ...
         'NodeSearchStrategy', 'NonlEqnAlgorithm', 'NoStopIfFlatInfeas', 'OutputFcns', ...
         'PhaseOneTotalScaling', 'PlotFcn', 'PlotFcns', 'PrecondBandWidth', 'Preconditioner', ...
         'RelLineSrchBnd', 'RelLineSrchBndDuration', 'ScaleProblem', 'Simplex', ...
         'SubproblemAlgorithm', 'TolCon', 'TolConSQP', 'TolGradCon', 'TolPCG', 'TolProjCG', ...
         'TolProjCGAbs', 'TolRLPFun', 'TolXInteger', 'TypicalX', 'UseParallel', 'Updating'};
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
