% The problem struct, with a function that returns f alone.
problem.objective = @shifted_quartic;
problem.x0 = [0; 0; 0];
problem.solver = 'fminunc';
problem.options = optimset('TolX', 1e-10, 'Display', 'off');
[x, fval, exitflag, output] = lbfgs_minimize(problem);
fprintf('%s\n', output.message);
