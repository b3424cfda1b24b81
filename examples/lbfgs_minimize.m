function [x, hist] = lbfgs_minimize(fg, x, opts)
% LBFGS_MINIMIZE  Minimise a smooth function with L-BFGS, using quasidir.
%   [x, hist] = lbfgs_minimize(fg, x0, opts) minimises f from x0, where
%   [f, g] = fg(x) returns the value and the gradient (a column vector).
%
%   opts fields (all optional):
%     memory     number of stored pairs m                     (10)
%     tol        stop when norm(g) <= tol                     (1e-8)
%     maxit      most iterations                              (2000)
%     direction  'quasidir' (the module) or 'mcode'           ('quasidir')
%     verbose    print the iteration table                    (true)
%
%   hist has one row per iteration: [iteration, f, norm(g), step, seconds].
%
%   The search direction is d = -H*g, H the L-BFGS inverse-Hessian
%   approximation: quasidir multiplies whatever vector it gets, so the
%   minus sign is ours. A pair whose curvature s'*y is not positive is
%   skipped, and H0 = gamma*I with gamma = s'*y / (y'*y) of the newest pair.

if nargin < 3, opts = struct(); end
m = option(opts, 'memory', 10);
tol = option(opts, 'tol', 1e-8);
maxit = option(opts, 'maxit', 2000);
direction = option(opts, 'direction', 'quasidir');
verbose = option(opts, 'verbose', true);

n = numel(x);
S = zeros(n, 0);            % pairs, oldest first, as quasidir expects
Y = zeros(n, 0);
[f, g] = fg(x);
gamma = 1 / max(norm(g), eps);   % first step of length one
hist = zeros(0, 5);
started = tic;
if verbose
    fprintf('%6s %22s %12s %10s %9s\n', 'iter', 'f', '||g||', 'step', 'time/s');
    fprintf('%6d %22.15e %12.4e %10s %9.3f\n', 0, f, norm(g), '', 0);
end

for k = 1:maxit
    if strcmp(direction, 'quasidir')
        d = -quasidir(g, S, Y, gamma);
    else
        d = -two_loop_mcode(g, S, Y, gamma);
    end
    if g' * d >= 0          % not a descent direction: start again from -g
        S = zeros(n, 0);
        Y = zeros(n, 0);
        d = -gamma * g;
    end

    [t, fnew, gnew] = wolfe_line_search(fg, x, f, g, d);
    if t == 0               % rounding noise: no step reduces f any more
        if verbose
            fprintf('stopped: the line search found no decrease\n');
        end
        break;
    end
    s = t * d;
    y = gnew - g;
    x = x + s;
    f = fnew;
    g = gnew;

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

    hist(end + 1, :) = [k, f, norm(g), t, toc(started)]; %#ok<AGROW>
    if verbose
        fprintf('%6d %22.15e %12.4e %10.3e %9.3f\n', hist(end, :));
    end
    if norm(g) <= tol
        break;
    end
end
end

function value = option(opts, name, default)
if isfield(opts, name)
    value = opts.(name);
else
    value = default;
end
end
