function [x, fval, exitflag, output] = lbfgs_minimize(fun, x0, varargin)
% LBFGS_MINIMIZE  Minimise a smooth function with L-BFGS, directions from quasidir.
%   x = lbfgs_minimize(fun, x0) starts at x0 and looks for a local minimum of
%   the function that fun computes. [f, g] = fun(x) returns the value f and
%   the gradient g (any shape with numel(x) elements). x0 may have any
%   shape; x comes back in the shape of x0.
%
%   x = lbfgs_minimize(fun, x0, options) takes options from a struct;
%   x = lbfgs_minimize(fun, x0, 'Name', value, ...) from name-value pairs.
%   Names are matched without regard to case, in struct fields too; names
%   and text values may be char arrays or MATLAB strings ("TolFun"). MATLAB's
%   optimset refuses Memory and Direction: pass them in a plain struct
%   (struct('Memory', 5)) or as name-value pairs.
%
%   [x, fval, exitflag, output] = lbfgs_minimize(...) also returns f at x,
%   why the run stopped, and a struct that describes the run.
%
%   The tests are relative, so that scaling f or a large gradient at x0
%   does not stop a run early. pred = g'*H*g, with H the L-BFGS
%   inverse-Hessian estimate, predicts about twice the decrease of f that
%   is left; F0 - f is the decrease so far.
%
%   Options and their defaults (where they differ from fminunc's, it says so):
%     MaxIter      10000 (fminunc: 400)  most iterations
%     MaxFunEvals  100*numel(x0)       most calls of fun: a hard budget,
%                                      output.funcCount never exceeds it
%     TolFun       1e-20 (fminunc: 1e-6)  exit flag 1 when
%                                      pred <= TolFun * (F0 - f); exit flag 3
%                                      when the last change in f is at most
%                                      TolFun * (F0 - f)
%     TolX         1e-12 (fminunc: 1e-6)  exit flag 2 when the step
%                                      max(abs(s)) <= TolX * max(1, max(abs(x)))
%     Display      'notify'            'off', 'iter' (a line per iteration;
%                                      its stepsize column is output.stepsize),
%                                      'final' (the reason for stopping) or
%                                      'notify' (the reason, when the run
%                                      did not converge)
%     OutputFcn    []                  stop = outfun(x, optimValues, state),
%                                      or a cell array of such functions;
%                                      state is 'init', 'iter' or 'done',
%                                      and optimValues has the fields
%                                      iteration, funccount, fval, gradient,
%                                      firstorderopt (max(abs(gradient))),
%                                      stepsize, searchdirection and
%                                      lssteplength (the direction and the
%                                      step along it; empty at 'init' and
%                                      'done'). A true stop ends the run
%                                      (exit flag -1), at 'init' too.
%     Memory       10                  number of stored pairs m (ours)
%     Direction    'quasidir'          'quasidir', or 'mcode' for the same
%                                      product in plain m-code (its bits
%                                      depend on the BLAS), for comparison (ours)
%   An empty option is unset. Other standard optimset names (GradObj, for
%   example) are accepted and ignored; an unknown name, or a value of the
%   wrong type, is an error (lbfgs_minimize:unknownOption,
%   lbfgs_minimize:badOption).
%
%   Exit flags, as fminunc's where fminunc has them. Flags 2 and 3 also need
%   pred <= eps * (F0 - f), so that no flag from 1 to 4 is given far from a
%   local minimum:
%      1  the predicted decrease is small: pred <= TolFun * (F0 - f)
%      2  the step is small (TolX)
%      3  f changed little: f_old - f <= TolFun * (F0 - f)
%      4  (ours) a local minimum at the precision of the arithmetic: f cannot
%         be decreased by more than its rounding (pred <= 4*eps*abs(f), or a
%         line search near a minimum whose trials cannot be told from f).
%         The run ends at once, without a retry.
%      0  MaxIter or MaxFunEvals was reached
%     -1  an output function stopped the run
%     -2  the line search found no acceptable step away from a minimum, even
%         from the steepest descent direction with the stored pairs dropped
%     -3  f or g is not finite at x0, or the line search met only
%         points where they are not finite
%   output.message says why in a sentence; Display 'notify' prints it when
%   exitflag <= 0. output also has iterations, funcCount, firstorderopt
%   (max(abs(g)) at x), stepsize (the length of the last step, norm(s)) and
%   algorithm.
%
%   The direction is d = -quasidir(g, S, Y, gamma): S and Y hold the last m
%   pairs s = x_new - x and y = g_new - g, oldest first, and
%   gamma = s'*y / (y'*y) of the newest pair. A pair with s'*y <= 0 is not
%   stored. The first direction is -g / max(abs(g)). The step along d
%   satisfies the strong Wolfe conditions (c1 = 1e-4, c2 = 0.9), found by
%   bracketing and safeguarded cubic interpolation. If d is not a descent
%   direction, or no step is found along it, the pairs are dropped and the
%   steepest descent direction is tried once more, unless the run is at the
%   rounding floor (exit flag 4).
%
%   Example:
%     rosen = @(x) deal(100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, ...
%                       [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); ...
%                        200 * (x(2) - x(1)^2)]);
%     [x, fval, exitflag] = lbfgs_minimize(rosen, [-1.2 1])
%
%   See also QUASIDIR, OPTIMSET, FMINUNC.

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
outfuns = opts.outputfcn;

x = double(x0(:));
budget = opts.maxfunevals;
[f, g, ok] = evaluate(fun, x, shape);
calls = 1;
g0norm = max(abs(g));
S = zeros(n, 0);            % pairs, oldest first, as quasidir expects
Y = zeros(n, 0);
gamma = 1 / max(g0norm, realmin);
iteration = 0;
stepsize = 0;
exitflag = [];
if ~ok
    exitflag = -3;
    message = 'f or its gradient is not finite at x0.';
end
if strcmp(opts.display, 'iter')
    fprintf('%6s %8s %22s %12s %10s\n', 'iter', 'f-count', 'f', 'max|g|', 'stepsize');
    fprintf('%6d %8d %22.15e %12.4e\n', 0, calls, f, g0norm);
end
if isempty(exitflag) && call_outfuns(outfuns, x, shape, iteration, calls, f, g, 0, 'init', [], [])
    exitflag = -1;
    message = 'The output function stopped the run.';
end
if isempty(exitflag) && g0norm == 0
    exitflag = 1;
    message = 'The gradient is zero at x0.';
end

F0 = f;                     % the decreases are measured from f(x0)
s = [];
fold = f;
while isempty(exitflag)
    d = -direction(opts.direction, g, S, Y, gamma);
    fresh = isempty(S);
    if ~(fixed_dot(g, d) < 0)        % not a descent direction: start again from -g
        [S, Y, d, gamma] = restart(g);
        fresh = true;
    end
    % pred = g'*H*g estimates twice the decrease that is left, whatever the
    % scale of f or x; it is tested only once pairs give H a scale.
    pred = -fixed_dot(g, d);
    gone = F0 - f;
    near = ~fresh && pred <= eps * gone;
    if ~fresh && pred <= opts.tolfun * gone
        exitflag = 1;
        message = sprintf(['The predicted decrease g''*H*g = %.3g is at most TolFun = %g ' ...
                           'times the decrease so far, %.3g.'], pred, opts.tolfun, gone);
    elseif near && ~isempty(s) && max(abs(s)) <= opts.tolx * max(1, max(abs(x)))
        exitflag = 2;
        message = sprintf('The step is smaller than TolX = %g, relative to x.', opts.tolx);
    elseif near && ~isempty(s) && fold - f <= opts.tolfun * gone
        exitflag = 3;
        message = sprintf(['The change in f, %.3g, is at most TolFun = %g times the ' ...
                           'decrease so far, %.3g.'], fold - f, opts.tolfun, gone);
    elseif pred <= 4 * eps * abs(f)
        exitflag = 4;
        message = floor_message(pred);
    elseif iteration >= opts.maxiter
        exitflag = 0;
        message = sprintf('The iteration limit, MaxIter = %d, was reached.', opts.maxiter);
    elseif calls >= budget
        exitflag = 0;
        message = sprintf('The evaluation limit, MaxFunEvals = %d, was reached.', budget);
    end
    if ~isempty(exitflag)
        break;
    end
    [t, fnew, gnew, used, status] = line_search(fun, x, shape, f, g, d, budget - calls);
    calls = calls + used;
    if strcmp(status, 'failed') && pred <= sqrt(eps) * gone
        % Nothing measurable is left to gain near a minimum: a retry from
        % the steepest descent direction would only spend calls.
        exitflag = 4;
        message = floor_message(pred);
        break;
    end
    if strcmp(status, 'failed') && ~fresh && calls < budget
        % Away from a minimum: drop the pairs and try once more from -g.
        [S, Y, d, gamma] = restart(g);
        [t, fnew, gnew, used, status] = line_search(fun, x, shape, f, g, d, budget - calls);
        calls = calls + used;
    end
    if t == 0
        if strcmp(status, 'budget')
            exitflag = 0;
            message = sprintf(['The evaluation limit, MaxFunEvals = %d, was reached ' ...
                               'in the line search.'], budget);
        elseif strcmp(status, 'nonfinite')
            exitflag = -3;
            message = 'The line search met only points where f or its gradient is not finite.';
        else
            exitflag = -2;
            message = 'The line search found no step that decreases f enough.';
        end
        break;
    end
    s = t * d;
    y = gnew - g;
    fold = f;
    x = x + s;
    f = fnew;
    g = gnew;
    iteration = iteration + 1;
    stepsize = sqrt(fixed_dot(s, s));

    sy = fixed_dot(s, y);
    if sy > 0
        if size(S, 2) >= opts.memory
            S = S(:, end - opts.memory + 2:end);
            Y = Y(:, end - opts.memory + 2:end);
        end
        S = [S, s]; %#ok<AGROW>
        Y = [Y, y]; %#ok<AGROW>
        gamma = sy / fixed_dot(y, y);
    end

    if strcmp(opts.display, 'iter')
        fprintf('%6d %8d %22.15e %12.4e %10.3e\n', iteration, calls, f, max(abs(g)), stepsize);
    end
    if call_outfuns(outfuns, x, shape, iteration, calls, f, g, stepsize, 'iter', d, t)
        exitflag = -1;
        message = 'The output function stopped the run.';
    end
end

fval = f;
x = reshape(x, shape);
if strcmp(opts.direction, 'quasidir')
    source = 'quasidir';
else
    source = 'm-code';
end
output = struct('iterations', iteration, 'funcCount', calls, 'firstorderopt', max(abs(g)), ...
                'stepsize', stepsize, ...
                'algorithm', sprintf('L-BFGS, memory m = %d, directions from %s', ...
                                     opts.memory, source), ...
                'message', message);
call_outfuns(outfuns, x(:), shape, iteration, calls, f, g, stepsize, 'done', [], []);
if strcmp(opts.display, 'iter') || strcmp(opts.display, 'final') || ...
        (strcmp(opts.display, 'notify') && exitflag <= 0)
    fprintf('lbfgs_minimize: %s\n', message);
end
end

function r = direction(kind, g, S, Y, gamma)
if strcmp(kind, 'quasidir')
    r = quasidir(g, S, Y, gamma);
else
    r = two_loop_mcode(g, S, Y, gamma);
end
end

function [S, Y, d, gamma] = restart(g)
n = numel(g);
S = zeros(n, 0);
Y = zeros(n, 0);
gamma = 1 / max(max(abs(g)), realmin);
d = -gamma * g;
end

function [f, g, ok] = evaluate(fun, x, shape)
[f, g] = fun(reshape(x, shape));
if ~isscalar(f) || numel(g) ~= numel(x)
    error('lbfgs_minimize:badFunction', ...
          'fun must return a scalar f and a gradient with numel(x) = %d elements.', numel(x));
end
f = double(f);
g = double(g(:));
ok = isfinite(f) && isreal(f) && all(isfinite(g)) && isreal(g);
end

function stop = call_outfuns(outfuns, x, shape, iteration, calls, f, g, stepsize, state, d, t)
stop = false;
values = struct('iteration', iteration, 'funccount', calls, 'fval', f, ...
                'firstorderopt', max(abs(g)), 'stepsize', stepsize, ...
                'gradient', reshape(g, shape), 'searchdirection', d, 'lssteplength', t);
for k = 1:numel(outfuns)
    stop = outfuns{k}(reshape(x, shape), values, state) || stop;
end
end

function message = floor_message(pred)
message = sprintf(['A local minimum at the precision of the arithmetic: f cannot be ' ...
                   'decreased by more than its rounding (predicted decrease %.3g).'], pred);
end

function [t, f, g, used, status] = line_search(fun, x, shape, f0, g0, d, budget)
% A step t along d that satisfies the strong Wolfe conditions, from at most
% budget calls of fun. t = 0 when none is found; status then says why:
% 'budget', 'nonfinite' or 'failed'.
c1 = 1e-4;
c2 = 0.9;
most = min(budget, 30);
dg0 = fixed_dot(g0, d);
t_prev = 0;
f_prev = f0;
dg_prev = dg0;
t = 1;
used = 0;
status = 'failed';
seen_finite = false;
best = struct('t', 0, 'f', f0, 'g', g0);
bracket = [];
while used < most
    if all(x + t * d == x)
        break;              % the step no longer moves x
    end
    [f, g, dg, ok, best] = trial(fun, x, shape, t, d, best);
    used = used + 1;
    if ~ok
        % Too far: come back towards the last good point.
        t = t_prev + (t - t_prev) / 4;
        continue;
    end
    seen_finite = true;
    if at_noise(f, f0, t, dg0)
        break;              % f cannot be told from f0: the rounding floor
    end
    if f > f0 + c1 * t * dg0 || f >= f0 || (used > 1 && f >= f_prev)
        bracket = [t_prev, f_prev, dg_prev, t, f, dg];
        break;
    end
    if abs(dg) <= -c2 * dg0
        status = 'ok';
        return;
    end
    if dg >= 0
        bracket = [t, f, dg, t_prev, f_prev, dg_prev];
        break;
    end
    t_prev = t;
    f_prev = f;
    dg_prev = dg;
    t = 2 * t;
end
while ~isempty(bracket) && used < most
    lo = bracket(1); flo = bracket(2); dglo = bracket(3);
    hi = bracket(4); fhi = bracket(5); dghi = bracket(6);
    if abs(hi - lo) <= eps * max(1, abs(lo))
        break;
    end
    t = cubic_step(lo, flo, dglo, hi, fhi, dghi);
    [f, g, dg, ok, best] = trial(fun, x, shape, t, d, best);
    used = used + 1;
    if ~ok
        bracket = [lo, flo, dglo, t, Inf, 0];
        continue;
    end
    seen_finite = true;
    if at_noise(f, f0, t, dg0)
        break;
    end
    if f > f0 + c1 * t * dg0 || f >= f0 || f >= flo
        bracket = [lo, flo, dglo, t, f, dg];
    else
        if abs(dg) <= -c2 * dg0
            status = 'ok';
            return;
        end
        if dg * (hi - lo) >= 0
            bracket = [t, f, dg, lo, flo, dglo];
        else
            bracket = [t, f, dg, hi, fhi, dghi];
        end
    end
end
% No Wolfe point: the best point found, if it decreases f enough.
t = best.t;
f = best.f;
g = best.g;
if t > 0 && f <= f0 + c1 * t * dg0
    status = 'ok';
    return;
end
t = 0;
f = f0;
g = g0;
if used >= budget
    status = 'budget';
elseif ~seen_finite
    status = 'nonfinite';
end
end

function yes = at_noise(f, f0, t, dg0)
% The change in f, and the change that the slope predicts, are both within
% the rounding of f0.
noise = 4 * eps * abs(f0);
yes = abs(f - f0) <= noise && abs(t * dg0) <= noise;
end

function [f, g, dg, ok, best] = trial(fun, x, shape, t, d, best)
% f, g and the slope g'*d at x + t*d; best keeps the lowest finite f seen.
[f, g, ok] = evaluate(fun, x + t * d, shape);
dg = 0;
if ok
    dg = fixed_dot(g, d);
    if f < best.f
        best = struct('t', t, 'f', f, 'g', g);
    end
end
end

function t = cubic_step(a, fa, da, b, fb, db)
% Minimiser of the cubic through (a, fa, da) and (b, fb, db), kept at least
% a tenth of the interval from its ends; bisection when the cubic is of no use.
t = (a + b) / 2;
if ~isfinite(fb)
    return;
end
d1 = da + db - 3 * (fa - fb) / (a - b);
disc = d1^2 - da * db;
if disc >= 0
    d2 = sign(b - a) * sqrt(disc);
    c = b - (b - a) * (db + d2 - d1) / (db - da + 2 * d2);
    lo = min(a, b);
    hi = max(a, b);
    margin = 0.1 * (hi - lo);
    if isfinite(c) && c >= lo + margin && c <= hi - margin
        t = c;
    end
end
end

function opts = parse_options(args, n)
% The options, from an optimset struct or name-value pairs.
opts = struct('maxiter', 10000, 'maxfunevals', 100 * n, 'tolfun', 1e-20, 'tolx', 1e-12, ...
              'display', 'notify', 'outputfcn', {{}}, 'memory', 10, 'direction', 'quasidir');
names = {};
values = {};
if numel(args) == 1 && isstruct(args{1})
    fields = fieldnames(args{1});
    for k = 1:numel(fields)
        names{end + 1} = fields{k}; %#ok<AGROW>
        values{end + 1} = args{1}.(fields{k}); %#ok<AGROW>
    end
elseif numel(args) == 1 && isempty(args{1})
    % lbfgs_minimize(fun, x0, []): no options
elseif mod(numel(args), 2) == 0
    names = args(1:2:end);
    values = args(2:2:end);
else
    error('lbfgs_minimize:badOption', 'Options must be an optimset struct or name-value pairs.');
end
for k = 1:numel(names)
    names{k} = text_of(names{k});
    values{k} = text_of(values{k});
    if ~ischar(names{k})
        error('lbfgs_minimize:badOption', 'Option names must be strings.');
    end
    name = lower(names{k});
    value = values{k};
    if isempty(value) && ~ischar(value)
        continue;           % unset, as optimset leaves most fields
    end
    switch name
        case {'maxiter', 'maxfunevals', 'memory'}
            least = double(~strcmp(name, 'maxiter'));   % MaxIter may be 0
            if ~(isnumeric(value) && isscalar(value) && isreal(value) && value >= least && ...
                 (value == round(value) || value == Inf))
                error('lbfgs_minimize:badOption', '%s must be an integer of at least %d.', ...
                      names{k}, least);
            end
            opts.(name) = double(value);
        case {'tolfun', 'tolx'}
            if ~(isnumeric(value) && isscalar(value) && isreal(value) && value >= 0)
                error('lbfgs_minimize:badOption', '%s must be a non-negative number.', names{k});
            end
            opts.(name) = double(value);
        case 'display'
            if ~ischar(value) || ~any(strcmpi(value, {'off', 'none', 'iter', 'final', 'notify'}))
                error('lbfgs_minimize:badOption', ...
                      'Display must be ''off'', ''iter'', ''final'' or ''notify''.');
            end
            opts.display = lower(value);
            if strcmp(opts.display, 'none')
                opts.display = 'off';
            end
        case 'outputfcn'
            if isa(value, 'function_handle')
                value = {value};
            end
            if ~iscell(value) || ~all(cellfun(@(h) isa(h, 'function_handle'), value))
                error('lbfgs_minimize:badOption', ...
                      'OutputFcn must be a function handle or a cell array of them.');
            end
            opts.outputfcn = value;
        case 'direction'
            if ~ischar(value) || ~any(strcmpi(value, {'quasidir', 'mcode'}))
                error('lbfgs_minimize:badOption', 'Direction must be ''quasidir'' or ''mcode''.');
            end
            opts.direction = lower(value);
        otherwise
            if ~any(strcmp(name, standard_names()))
                error('lbfgs_minimize:unknownOption', 'Unknown option %s.', names{k});
            end
    end
end
if strcmp(opts.display, 'none')
    opts.display = 'off';
end
end

function v = text_of(v)
% A MATLAB string ("TolFun") as a char array; anything else as it is.
if exist('isstring') ~= 0 && isstring(v) && isscalar(v) %#ok<EXIST>
    v = char(v);
end
end

function names = standard_names()
% optimset's names that this solver does not use: accepted and ignored.
names = lower({'ActiveConstrTol', 'Algorithm', 'AlwaysHonorConstraints', 'AutoScaling', ...
               'BranchStrategy', 'ComplexStep', 'DerivativeCheck', 'Diagnostics', ...
               'DiffMaxChange', 'DiffMinChange', 'FinDiffRelStep', 'FinDiffType', ...
               'FunValCheck', 'GoalsExactAchieve', 'GradConstr', 'GradObj', 'HessFcn', ...
               'Hessian', 'HessMult', 'HessPattern', 'HessUpdate', 'InitBarrierParam', ...
               'InitialHessType', 'InitialHessMatrix', 'InitTrustRegionRadius', 'Jacobian', ...
               'JacobMult', 'JacobPattern', 'LargeScale', 'LevenbergMarquardt', ...
               'LineSearchType', 'MaxNodes', 'MaxPCGIter', 'MaxProjCGIter', 'MaxRLPIter', ...
               'MaxSQPIter', 'MaxTime', 'MeritFunction', 'MinAbsMax', 'NodeDisplayInterval', ...
               'NodeSearchStrategy', 'NonlEqnAlgorithm', 'NoStopIfFlatInfeas', ...
               'ObjectiveLimit', 'OutputFcns', 'PhaseOneTotalScaling', 'PlotFcns', ...
               'PrecondBandWidth', 'Preconditioner', 'RelLineSrchBnd', ...
               'RelLineSrchBndDuration', 'ScaleProblem', 'Simplex', 'SubproblemAlgorithm', ...
               'TolCon', 'TolConSQP', 'TolGradCon', 'TolPCG', 'TolProjCG', 'TolProjCGAbs', ...
               'TolRLPFun', 'TolXInteger', 'TypicalX', 'UseParallel', 'Updating'});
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
%!error <Unknown option> lbfgs_minimize (@(x) deal (x'*x, 2*x), 1, "MaxIterations", 3)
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
%! [x, fval, exitflag, output] = lbfgs_minimize (rosen, [-1.2; 1], "TolFun", 1e-10, ...
%!                                               "Display", "final")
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
