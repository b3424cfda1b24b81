function quasidir_demo(outdir)
% QUASIDIR_DEMO  L-BFGS with quasidir on two standard problems.
%   quasidir_demo(outdir) minimises the extended Rosenbrock function (n = 10,000) and an
%   L2-regularised logistic regression on generated data, first with
%   quasidir giving the search direction, then with the same loop using the
%   m-code two-loop. Prints the iteration table, the two times, the answer's
%   error, and writes a convergence plot per problem to outdir (default:
%   the current folder). Errors out if a run does not converge.
%
%   Run from the repository with: make demo

if nargin < 1
    outdir = pwd;
end
prepare_plots(outdir);

problems = {'rosenbrock', 'logistic'};
for p = 1:numel(problems)
    name = problems{p};
    switch name
        case 'rosenbrock'
            n = 10000;
            x0 = repmat([-1.2; 1], n / 2, 1);
            fg = @rosenbrock;
            xstar = ones(n, 1);
            title_text = sprintf('Extended Rosenbrock, n = %d', n);
            opts = struct('memory', 10, 'tol', 1e-9);
        case 'logistic'
            [X, labels] = logistic_data(20000, 500);
            lambda = 1e-4;
            fg = @(w) logistic(w, X, labels, lambda);
            x0 = zeros(size(X, 2), 1);
            xstar = newton_reference(X, labels, lambda);
            title_text = sprintf('Logistic regression, %d samples, %d features', ...
                                 size(X, 1), size(X, 2));
            opts = struct('memory', 10, 'tol', 1e-9);
    end

    fprintf('\n== %s, L-BFGS with quasidir (m = %d)\n', title_text, opts.memory);
    opts.direction = 'quasidir';
    opts.verbose = true;
    [x, hist] = lbfgs_minimize(fg, x0, opts);

    % The times: the faster of two quiet runs of each, so that neither pays
    % for loading the code.
    opts.verbose = false;
    t_module = fastest_run(fg, x0, opts);
    opts.direction = 'mcode';
    [t_mcode, hist_m] = fastest_run(fg, x0, opts);

    err = norm(x - xstar, Inf);
    fprintf('\n%s\n', title_text);
    fprintf('  with quasidir:       %4d iterations, %7.3f s\n', size(hist, 1), t_module);
    fprintf('  with m-code two-loop: %4d iterations, %7.3f s\n', size(hist_m, 1), t_mcode);
    fprintf('  answer: f = %.15e, max |x - x*| = %.3e\n', hist(end, 2), err);
    fprintf('  x(1:4) = %s\n', mat2str(x(1:4)', 12));

    figure('visible', 'off');
    semilogy(hist(:, 1), max(hist(:, 2) - hist(end, 2), eps), '-', ...
             hist(:, 1), hist(:, 3), '-');
    xlabel('iteration');
    legend('f - f_{final}', '||g||');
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

function [t, hist] = fastest_run(fg, x0, opts)
t = Inf;
for k = 1:2
    started = tic;
    [~, hist] = lbfgs_minimize(fg, x0, opts);
    t = min(t, toc(started));
end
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
% labels +1/-1 drawn from the logistic model.
randn('seed', 42);
rand('seed', 43);
% Columns of very different scale make the problem ill-conditioned.
X = randn(samples, features) .* (logspace(0, -1.5, features) / sqrt(features));
w_true = 3 * randn(features, 1);
p = 1 ./ (1 + exp(-X * w_true));
labels = 2 * (rand(samples, 1) < p) - 1;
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
    H = X' * (X .* (p .* (1 - p))) / numel(z) + lambda * eye(numel(w));
    step = H \ g;
    w = w - step;
    if norm(step, Inf) <= 1e-14 * max(1, norm(w, Inf))
        break;
    end
end
end
