% Plot functions as handles, an output function by its name, and a function
% of three variables without a gradient.
global history
options = optimset('Display', 'notify');
options.PlotFcns = {@optimplotx, @optimplotstepsize};
options.OutputFcn = 'log_iterations';
[x, fval, exitflag, output] = lbfgs_minimize(@shifted_quartic, [0; 0; 0], options);
fprintf('f went from %g to %g in %d iterations\n', history(1), history(end), ...
        numel(history) - 1);
