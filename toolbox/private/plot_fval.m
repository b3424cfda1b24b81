function stop = plot_fval(x, optimValues, state) %#ok<INUSL>
% PLOT_FVAL  Plot function: f at each iteration, in the current axes.
%   stop = plot_fval(x, optimValues, state), as the PlotFcn option calls
%   it; draws at state 'iter' and never stops the run. lbfgs_minimize
%   calls it for 'optimplotfval' where the host has no such function.
stop = false;
if strcmp(state, 'iter')
    plot_history('plot_fval', optimValues.iteration, optimValues.fval, false, ...
                 sprintf('Current function value: %g', optimValues.fval), 'Function value');
end
end
