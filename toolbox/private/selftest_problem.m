function [fun, x0] = selftest_problem(name, n)
% SELFTEST_PROBLEM  A problem of quasidir_selftest's whole runs: fun and x0.
%   [fun, x0] = selftest_problem(name, n) gives [f, g] = fun(x) and the
%   starting point, n-by-1, of the problem that the golden file names:
%     'rosenbrock'  the extended Rosenbrock function, n even, from
%                   (-1.2, 1, -1.2, 1, ...)
%     'quadratic'   0.5 * sum(i * x(i)^2), from ones(n, 1)
%   Only elementwise operations and sums in row order (fixed_dot), so f and
%   g have the same bits on every machine and with every BLAS. fun is empty
%   for another name.
fun = [];
x0 = [];
if strcmp(name, 'rosenbrock')
    fun = @rosenbrock;
    x0 = repmat([-1.2; 1], n / 2, 1);
elseif strcmp(name, 'quadratic')
    fun = @quadratic;
    x0 = ones(n, 1);
end
end

function [f, g] = rosenbrock(x)
odd = x(1:2:end);
a = 10 * (x(2:2:end) - odd .* odd);
b = 1 - odd;
f = fixed_dot(a, a) + fixed_dot(b, b);
g = zeros(size(x));
g(1:2:end) = -40 * odd .* a - 2 * b;
g(2:2:end) = 20 * a;
end

function [f, g] = quadratic(x)
g = (1:numel(x))' .* x;
f = 0.5 * fixed_dot(g, x);
end
