function [x, f, exitflag, output] = mcode_lbfgs(fun, x, product, opts)
% MCODE_LBFGS  A short L-BFGS loop in m-code, for the demo's comparison:
%   the direction d = -product(g, S, Y, gamma) (quasidir, or the m-code
%   two-loop), a backtracking line search on the Armijo condition from the
%   full step, pairs with s'*y > 0 kept, the oldest dropped. It stops with
%   exit flag 1 when max(abs(g)) <= opts.TolFun * max(1, max(abs(x))), 0
%   at opts.MaxIter or opts.MaxFunEvals, -2 when no step decreases f. It
%   calls opts.OutputFcn(x, values, state) as lbfgs_minimize does (values
%   with iteration, funccount, fval and firstorderopt, lbfgs_minimize's
%   first-order optimality max(abs(g)) * max(1, max(abs(x))), so that the
%   demo plots one quantity for both). Its inner products go through the
%   BLAS, so its bits depend on the machine.
m = opts.Memory;
n = numel(x);
[f, g] = fun(x);
calls = 1;
iteration = 0;
S = zeros(n, 0);
Y = zeros(n, 0);
gamma = 1 / max(abs(g));
exitflag = [];
observe(opts, x, iteration, calls, f, g, 'init');
while isempty(exitflag)
    if max(abs(g)) <= opts.TolFun * max(1, max(abs(x)))
        exitflag = 1;
        break;
    elseif iteration >= opts.MaxIter || calls >= opts.MaxFunEvals
        exitflag = 0;
        break;
    end
    if isempty(S)
        d = -gamma * g;
    else
        d = -product(g, S, Y, gamma);
    end
    slope = g' * d;
    if ~(slope < 0)
        S = zeros(n, 0);
        Y = zeros(n, 0);
        d = -g / max(abs(g));
        slope = g' * d;
    end
    t = 1;
    while true
        [ft, gt] = fun(x + t * d);
        calls = calls + 1;
        if ft <= f + 1e-4 * t * slope || calls >= opts.MaxFunEvals
            break;
        end
        t = t / 2;
        if all(x + t * d == x)
            break;
        end
    end
    if ~(ft < f)
        exitflag = -2;
        break;
    end
    s = t * d;
    y = gt - g;
    x = x + s;
    f = ft;
    g = gt;
    iteration = iteration + 1;
    sy = s' * y;
    if sy > 0
        if size(S, 2) == m
            S = S(:, 2:end);
            Y = Y(:, 2:end);
        end
        S = [S, s]; %#ok<AGROW>
        Y = [Y, y]; %#ok<AGROW>
        gamma = sy / (y' * y);
    end
    observe(opts, x, iteration, calls, f, g, 'iter');
end
output = struct('iterations', iteration, 'funcCount', calls);
end

function observe(opts, x, iteration, calls, f, g, state)
values = struct('iteration', iteration, 'funccount', calls, 'fval', f, ...
                'firstorderopt', max(abs(g)) * max(1, max(abs(x))));
opts.OutputFcn(x, values, state);
end
