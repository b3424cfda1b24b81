function quasidir_demo(outdir)
% QUASIDIR_DEMO  L-BFGS with quasidir on two standard problems.
%   quasidir_demo() minimises the extended Rosenbrock function (n = 10,000)
%   and an L2-regularised logistic regression on generated data with
%   lbfgs_minimize, first with quasidir giving the search direction, then
%   with the same loop using the m-code two-loop. It prints the iteration
%   table, the two times and the answer's error, and writes a convergence
%   plot per problem (the gradient's size and f - f*, for both runs) to a
%   new temporary folder, whose name it prints.
%
%   quasidir_demo(outdir) writes the plots to outdir instead.
%
%   It raises quasidir_demo:notConverged if a run does not converge. The
%   random data come from a fixed seed; the caller's random number
%   generator is left as it was.

if nargin < 1
    outdir = tempname();
end
prepare_plots(outdir);

problems = {'rosenbrock', 'logistic'};
for p = 1:numel(problems)
    name = problems{p};
    switch name
        case 'rosenbrock'
            n = 10000;
            x0 = repmat([-1.2; 1], n / 2, 1);
            fun = @rosenbrock;
            xstar = ones(n, 1);
            fstar = 0;
            title_text = sprintf('Extended Rosenbrock, n = %d', n);
        case 'logistic'
            [X, labels] = logistic_data(20000, 500);
            lambda = 1e-4;
            fun = @(w) logistic(w, X, labels, lambda);
            x0 = zeros(size(X, 2), 1);
            xstar = newton_reference(X, labels, lambda);
            fstar = logistic(xstar, X, labels, lambda);
            title_text = sprintf('Logistic regression, %d samples, %d features', ...
                                 size(X, 1), size(X, 2));
    end
    opts = struct('Memory', 10, 'TolFun', 1e-15, 'TolX', 1e-15, 'MaxIter', 2000, ...
                  'MaxFunEvals', 5000, 'OutputFcn', @record);

    fprintf('\n== %s, L-BFGS with quasidir (m = %d)\n', title_text, opts.Memory);
    opts.Display = 'iter';
    record('start');
    [x, fval, exitflag, output] = lbfgs_minimize(fun, x0, opts);
    hist = record('get');

    % The times: the faster of two quiet runs of each, so that neither pays
    % for loading the code.
    opts.Display = 'off';
    t_module = fastest_run(fun, x0, opts);
    opts.Direction = 'mcode';
    [t_mcode, hist_m] = fastest_run(fun, x0, opts);

    err = norm(x - xstar, Inf);
    fprintf('\n%s\n', title_text);
    fprintf('  with quasidir:        %4d iterations, %7.3f s\n', output.iterations, t_module);
    fprintf('  with m-code two-loop: %4d iterations, %7.3f s\n', size(hist_m, 1) - 1, t_mcode);
    fprintf('  answer: f = %.15e, max |x - x*| = %.3e, exit flag %d\n', fval, err, exitflag);
    fprintf('  x(1:4) = %s\n', mat2str(x(1:4)', 12));

    figure('visible', 'off');
    % f - f* only where it is positive: rounding puts the last iterates at
    % or below the reference value.
    gap = hist(:, 3) - fstar;
    gap(gap <= 0) = NaN;
    gap_m = hist_m(:, 3) - fstar;
    gap_m(gap_m <= 0) = NaN;
    semilogy(hist(:, 1), hist(:, 4), '-', hist_m(:, 1), hist_m(:, 4), '--', ...
             hist(:, 1), gap, '-', hist_m(:, 1), gap_m, '--');
    log_axis_ticks('y', [hist(:, 4); hist_m(:, 4); gap; gap_m]);
    xlabel('iteration');
    ylabel('max |gradient|  and  f - f*');
    legend('max |g|, quasidir', 'max |g|, m-code two-loop', 'f - f*, quasidir', ...
           'f - f*, m-code two-loop');
    title(title_text);
    grid on;
    png = fullfile(outdir, [name '.png']);
    print(png, '-dpng');
    close;
    fprintf('  plot: %s\n', png);

    if ~(err <= 1e-5)
        error('quasidir_demo:notConverged', '%s did not converge: max |x - x*| = %g', ...
              name, err);
    end
end
end

function stop = record(x, values, state)
% The output function: one row [iteration, f-count, f, max|g|] per
% iteration, from iteration 0. record('start') clears the rows and
% record('get') returns them.
persistent rows
stop = false;
if nargin == 1
    if strcmp(x, 'start')
        rows = zeros(0, 4);
    else
        stop = rows;
    end
    return;
end
if ~strcmp(state, 'done')
    rows(end + 1, :) = [values.iteration, values.funccount, values.fval, values.firstorderopt];
end
end

function [t, hist] = fastest_run(fun, x0, opts)
t = Inf;
for k = 1:2
    record('start');
    started = tic;
    lbfgs_minimize(fun, x0, opts);
    t = min(t, toc(started));
end
hist = record('get');
end

function [f, g] = rosenbrock(x)
% Extended Rosenbrock: sum over pairs of 100*(x2 - x1^2)^2 + (1 - x1)^2.
x1 = x(1:2:end);
x2 = x(2:2:end);
t = x2 - x1.^2;
f = sum(100 * t.^2 + (1 - x1).^2);
g = zeros(size(x));
g(1:2:end) = -400 * t .* x1 - 2 * (1 - x1);
g(2:2:end) = 200 * t;
end

function [X, labels] = logistic_data(samples, features)
% Reproducible data: features and a true weight vector from a fixed seed,
% labels +1/-1 drawn from the logistic model. The caller's generator state
% is restored afterwards.
saved = rng();
rng(42, 'twister');
% Columns of very different scale make the problem ill-conditioned.
X = randn(samples, features) .* repmat(logspace(0, -1.5, features) / sqrt(features), samples, 1);
w_true = 3 * randn(features, 1);
p = 1 ./ (1 + exp(-X * w_true));
labels = 2 * (rand(samples, 1) < p) - 1;
rng(saved);
end

function [f, g] = logistic(w, X, labels, lambda)
% Mean logistic loss plus lambda/2 * ||w||^2.
z = labels .* (X * w);
f = mean(log1p(exp(-abs(z))) + max(-z, 0)) + lambda / 2 * (w' * w);
sigma = 1 ./ (1 + exp(z));             % = 1 - P(label | x)
g = -(X' * (labels .* sigma)) / numel(z) + lambda * w;
end

function w = newton_reference(X, labels, lambda)
% The minimiser by Newton's method, to full precision.
w = zeros(size(X, 2), 1);
for k = 1:50
    [~, g] = logistic(w, X, labels, lambda);
    z = labels .* (X * w);
    p = 1 ./ (1 + exp(-z));
    H = X' * (X .* repmat(p .* (1 - p), 1, size(X, 2))) / numel(z) + lambda * eye(numel(w));
    step = H \ g;
    w = w - step;
    if norm(step, Inf) <= 1e-14 * max(1, norm(w, Inf))
        break;
    end
end
end
