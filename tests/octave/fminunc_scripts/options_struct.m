% Rosenbrock's function with its gradient, options as optimoptions names
% them, in a struct.
options = struct('Algorithm', 'quasi-newton', 'SpecifyObjectiveGradient', true, ...
                 'OptimalityTolerance', 1e-10, 'StepTolerance', 1e-12, 'Display', 'iter');
x0 = [-1.9; 2];
[x, fval, exitflag, output] = lbfgs_minimize(@rosenbrock_fg, x0, options);
fprintf('x = [%g, %g] after %d iterations\n', x(1), x(2), output.iterations);
