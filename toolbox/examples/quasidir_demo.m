function quasidir_demo(outdir)
% QUASIDIR_DEMO  L-BFGS with quasidir on two standard problems.
%   quasidir_demo() minimises the extended Rosenbrock function (n = 10,000)
%   and an L2-regularised logistic regression on generated data (20,000
%   samples, 500 features) with lbfgs_minimize, at m = 10, TolFun = 1e-20
%   and TolX = 1e-12, and prints its iteration table. Then it compares
%   three runs: lbfgs_minimize (its loop compiled, directions from
%   quasidir), and a short L-BFGS loop in m-code (mcode_lbfgs, TolFun =
%   1e-10) once with quasidir giving the direction and once with the m-code
%   two-loop. For each it prints the exit flag, iterations, funcCount, run
%   time and the time of its direction computations; then the answer of
%   lbfgs_minimize and its error. It writes a convergence plot per problem
%   to a new temporary folder, whose name it prints: the first-order
%   optimality, max(abs(g)) * max(1, max(abs(x))), and f - f* (f* the
%   reference minimum), each on its own axes, after each iteration of
%   lbfgs_minimize and of the m-code loop with the m-code two-loop, from
%   their output functions in one run each.
%
%   The direction time of a run is the time from the end of each iteration
%   (its output function) to the next call of f: the direction, and the few
%   vector operations of the loop's stopping tests. The run times also hold
%   the calls of f. The m-code loop's inner products, and the m-code
%   two-loop's, go through the BLAS, so their bits depend on the machine.
%   The lbfgs_minimize run is the same on every machine, BLAS and thread
%   count: the logistic f and its gradient sum in a fixed order, not
%   through the BLAS.
%
%   quasidir_demo(outdir) writes the plots to outdir instead.
%
%   It raises quasidir_demo:notConverged if a run ends with an exit flag
%   <= 0, or if its answer is more than 1e-5 from the reference minimiser.
%   The data come from a portable generator through exact operations, so
%   MATLAB and Octave solve the same problem; no random number generator
%   state is used or changed.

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
            Xt = X.';
            fun = @(w) logistic(w, X, Xt, labels, lambda);
            x0 = zeros(size(X, 2), 1);
            xstar = newton_reference(X, Xt, labels, lambda);
            fstar = logistic(xstar, X, Xt, labels, lambda);
            title_text = sprintf('Logistic regression, %d samples, %d features', ...
                                 size(X, 1), size(X, 2));
    end
    opts = struct('Memory', 10, 'TolFun', 1e-20, 'TolX', 1e-12, 'MaxIter', 2000, ...
                  'MaxFunEvals', 5000, 'OutputFcn', @record);

    fprintf('\n== %s, L-BFGS with quasidir (m = %d, TolFun = %g, TolX = %g)\n', ...
            title_text, opts.Memory, opts.TolFun, opts.TolX);
    opts.Display = 'iter';
    record('start');
    [x, fval, exitflag, output] = lbfgs_minimize(fun, x0, opts);
    hist = record('get');

    % The times: the faster of two quiet runs of each, so that neither pays
    % for loading the code.
    opts.Display = 'off';
    timed = @(x) timed_call(fun, x);
    mcode_opts = struct('Memory', opts.Memory, 'TolFun', 1e-10, 'MaxIter', opts.MaxIter, ...
                        'MaxFunEvals', opts.MaxFunEvals, 'OutputFcn', @record);
    runners = {@(f, x) lbfgs_minimize(f, x, opts), ...
               @(f, x) mcode_lbfgs(f, x, @quasidir, mcode_opts), ...
               @(f, x) mcode_lbfgs(f, x, @two_loop_mcode, mcode_opts)};
    run_names = {'quasidir', 'm-code+quasidir', 'm-code+two-loop'};
    flags = zeros(1, 3);
    answers = zeros(1, 3);
    fprintf('\n%s\n', title_text);
    fprintf('  %-16s %4s %10s %9s %9s   %s\n', 'loop+directions', 'flag', 'iterations', ...
            'funcCount', 'run', 'directions: count, time, per direction');
    for r = 1:3
        [t_run, t_dir, count, flag_r, out_r, hist_r, x_r] = fastest_run(runners{r}, timed, x0);
        flags(r) = flag_r;
        answers(r) = norm(x_r - xstar, Inf);
        fprintf('  %-16s %4d %10d %9d %7.3f s   %3d, %7.4f s, %5.0f us\n', run_names{r}, ...
                flag_r, out_r.iterations, out_r.funcCount, t_run, count, t_dir, ...
                1e6 * t_dir / count);
    end
    hist_m = hist_r;
    err = norm(x - xstar, Inf);
    fprintf('  answer: f = %.15e, max |x - x*| = %.3e, exit flag %d\n', fval, err, exitflag);
    fprintf('  x(1:4) = %s\n', mat2str(x(1:4)', 12));

    figure_of_run = convergence_figure(hist, hist_m, fstar, title_text);
    png = fullfile(outdir, [name '.png']);
    print(figure_of_run, png, '-dpng');
    close(figure_of_run);
    fprintf('  plot: %s\n', png);

    if ~(max([err, answers]) <= 1e-5) || any([exitflag, flags] <= 0)
        error('quasidir_demo:notConverged', ['%s did not converge: max |x - x*| = %g, ' ...
              'exit flags %d (quasidir), %d and %d (m-code loop)'], name, ...
              max([err, answers]), flags(1), flags(2), flags(3));
    end
end
end

function stop = record(x, values, state)
% The output function: one row [iteration, f-count, f, first-order
% optimality] per iteration, from iteration 0 (its own 'iter' call). record('start') clears the rows and
% record('get') returns them. Its last act is to start the direction
% clock: the next direction is computed before f is called again.
persistent rows
stop = false;
if nargin == 1
    if strcmp(x, 'start')
        rows = zeros(0, 4);
        direction_clock('reset');
    else
        stop = rows;
    end
    return;
end
if strcmp(state, 'iter')
    rows(end + 1, :) = [values.iteration, values.funccount, values.fval, values.firstorderopt];
    direction_clock('start');
end
end

function [f, g] = timed_call(fun, x)
% fun, with the direction clock stopped first.
direction_clock('stop');
[f, g] = fun(x);
end

function [total, count] = direction_clock(action)
% The time from the end of each iteration (the output function) to the next
% call of f: the direction, and the few vector operations of the stopping
% tests.
persistent started running elapsed calls
switch action
    case 'reset'
        running = false;
        elapsed = 0;
        calls = 0;
    case 'start'
        started = tic;
        running = true;
    case 'stop'
        if running
            elapsed = elapsed + toc(started);
            calls = calls + 1;
            running = false;
        end
end
total = elapsed;
count = calls;
end

function [t, t_dir, count, exitflag, output, hist, x] = fastest_run(runner, fun, x0)
% The faster of two runs, with the direction time and the results of that run.
t = Inf;
for k = 1:2
    record('start');
    started = tic;
    [x_k, ~, flag_k, out_k] = runner(fun, x0);
    t_k = toc(started);
    if t_k < t
        t = t_k;
        [t_dir, count] = direction_clock('get');
        exitflag = flag_k;
        output = out_k;
        hist = record('get');
        x = x_k;
    end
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
% Reproducible data, the same bits in MATLAB and Octave: every value comes
% from the portable generator through exact operations only. Features are
% odd multiples of 2^-13 in (-1, 1), four from each draw's 52 low bits; a
% true weight vector of integers from -7 to 7; a label is the sign of the
% true margin plus uniform noise. The margin is exact in any order of
% summation (integers times multiples of 2^-13, below 2^12), so no label
% depends on the BLAS. Columns scaled by powers of two from 2^-4 to 2^-8
% make the problem ill-conditioned. (features * samples must be a multiple of 4.)
cells = samples * features;
draws = cells / 4;
u = portable_uniform(42, draws + features + samples);
k = abs(u(1:draws)) * 2^53;             % an integer below 2^53
limbs = zeros(draws, 4);
for j = 1:4
    limbs(:, j) = mod(k, 8192);
    k = floor(k / 8192);
end
X = reshape((2 * limbs(:) + 1 - 8192) / 8192, samples, features);
w_true = mod(abs(u(draws + (1:features))) * 2^53, 15) - 7;
noise = 64 * u(draws + features + (1:samples));
labels = 2 * (X * w_true + noise > 0) - 1;
scale = pow2(-(4 + floor(5 * (0:features - 1) / features)));
X = X .* repmat(scale, samples, 1);
end

function [f, g] = logistic(w, X, Xt, labels, lambda)
% Mean logistic loss plus lambda/2 * ||w||^2; Xt = X.'. Every sum has a
% fixed order, not the BLAS's, so the run is the same on every machine:
% X*w and X'*r would give other bits with another kernel or thread count.
% The margin of sample i sums over the features in order, a column at a
% time; the gradient sums blocks of samples by fixed_order_sum, and adds
% the blocks in order.
[N, n] = size(X);
margin = zeros(N, 1);
for j = 1:n
    margin = margin + X(:, j) * w(j);
end
z = labels .* margin;
f = fixed_order_sum((log1p(exp(-abs(z))) + max(-z, 0)).') / N + ...
    lambda / 2 * fixed_order_sum((w .* w).');
r = labels ./ (1 + exp(z));            % labels .* (1 - P(label | x))
g = zeros(n, 1);
for first = 1:1024:N
    k = first:min(first + 1023, N);
    g = g + fixed_order_sum(Xt(:, k) .* r(k).');
end
g = -g / N + lambda * w;
end

function w = newton_reference(X, Xt, labels, lambda)
% The minimiser by Newton's method, to full precision.
w = zeros(size(X, 2), 1);
for k = 1:50
    [~, g] = logistic(w, X, Xt, labels, lambda);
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
