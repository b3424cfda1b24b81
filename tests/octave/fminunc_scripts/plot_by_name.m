% Plot functions by name, as the documentation of optimset writes them.
options = optimset('PlotFcns', {'optimplotfval', 'optimplotfirstorderopt'}, 'Display', 'off');
[x, fval, exitflag] = lbfgs_minimize(@rosenbrock_fg, [-1.2; 1], options);
disp(x)
