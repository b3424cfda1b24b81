% An output function that ends the run early.
options = optimset('OutputFcn', @stop_when_close, 'GradObj', 'on', 'Display', 'off');
[x, fval, exitflag, output] = lbfgs_minimize(@rosenbrock_fg, [-1.2; 1], options);
fprintf('stopped at iteration %d with f = %g\n', output.iterations, fval);
