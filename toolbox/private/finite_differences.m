function calls = finite_differences(fun, x, opts)
% FINITE_DIFFERENCES  lbfgs_minimize's differences ahead of the run (the
%   run's own differences are the compiled loop's), by the number of inputs:
%   calls = finite_differences(fun, x0, opts)  CheckGradients before the
%       run: the calls of fun that it made
%   finite_differences(x0, opts)  refuses options whose steps at x0 are 0
%   An error of call j of the check carries j (calls_of reads it).
if nargin == 3
    calls = check_gradient(fun, x, opts);
else
    forward_steps(fun, x);
end
end

function forward_steps(x0, opts)
scale = sqrt(eps);
if strcmp(opts.finitedifferencetype, 'central')
    scale = eps^(1 / 3);
end
zero_steps(x0, opts, scale);
end

function f = value_of(fun, x, counter, outputs)
% One call of fun for f (with its g too when outputs is 2, for a fun that
% returns both), after counter calls of this batch, so that a call that
% fails is counted too.
try
    if outputs == 2
        [f, g] = fun(x); %#ok<NASGU>
    else
        f = fun(x);
    end
    if ~(isnumeric(f) || islogical(f)) || ~isscalar(f) || ~isreal(f)
        checked_fg(f, zeros(numel(x), 1), numel(x));
    end
catch err
    rethrow(calls_of('tag', err, counter + 1));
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
    g(i) = (value_of(fun, up, counter + 2 * i - 2, outputs) - ...
            value_of(fun, down, counter + 2 * i - 1, outputs)) / (up(i) - down(i));
end
end

function calls = check_gradient(fun, x0, opts)
% CheckGradients: fun's g at x0 against central differences.
calls = 1;
[f, g] = fun(x0);
[f, g] = checked_fg(f, g, numel(x0));
if ~isfinite(f) || ~all(isfinite(g))
    return;         % the run reports it, as notFiniteAtX0
end
zero_steps(x0, opts, eps^(1 / 3));
fd = central_differences(fun, x0, opts, 1, 2);
calls = 1 + 2 * numel(x0);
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

function zero_steps(x0, opts, scale)
% A step that does not move x(i) gives no difference at all: refused by
% the options that make it.
h = steps(x0, opts, scale);
i = find(h == 0, 1);
if ~isempty(i)
    error('lbfgs_minimize:badOption', ...
          ['The difference step for x0(%d) = %g is 0: FiniteDifferenceStepSize (%g) * ' ...
           'max(|x0(%d)|, |TypicalX(%d)|) does not change x0(%d). Give a larger ' ...
           'FiniteDifferenceStepSize or a nonzero TypicalX.'], i, x0(i), ...
          element(opts.finitedifferencestepsize, i, scale), i, i, i);
end
end

function v = element(values, i, default)
v = default;
if isscalar(values)
    v = values;
elseif ~isempty(values)
    v = values(i);
end
end
