% The function by its name, central differences, the iteration table, and
% every output.
options = optimset('FinDiffType', 'central', 'Display', 'iter', 'MaxFunEvals', 3000);
[x, fval, exitflag, output, grad] = lbfgs_minimize('shifted_quartic', [0; 0; 0], options);
fprintf('%s\n', output.message);
fprintf('%d iterations, %d calls, first-order optimality %g, last step %g (t = %g)\n', ...
        output.iterations, output.funcCount, output.firstorderopt, output.stepsize, ...
        output.lssteplength);
fprintf('algorithm: %s\n', output.algorithm);
fprintf('f = %g, largest gradient element %g\n', fval, max(abs(grad)));
