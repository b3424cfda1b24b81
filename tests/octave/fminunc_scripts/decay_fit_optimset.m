% Fit a*exp(-k*t) + c to data, with the gradient, through optimset's names.
t = (0:0.25:5)';
y = 3 * exp(-0.7 * t) + 0.5;
fun = @(p) decay_fit(p, t, y);
options = optimset('GradObj', 'on', 'TolFun', 1e-12, 'TolX', 1e-12, 'MaxIter', 2000, ...
                   'MaxFunEvals', 5000, 'Display', 'final');
p0 = [1; 1; 0];
[p, resnorm, exitflag, output] = lbfgs_minimize(fun, p0, options);
fprintf('a = %.6f, k = %.6f, c = %.6f, sum of squares %g\n', p(1), p(2), p(3), resnorm);
