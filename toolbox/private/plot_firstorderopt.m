function stop = plot_firstorderopt(x, optimValues, state) %#ok<INUSL>
% PLOT_FIRSTORDEROPT  Plot function: the first-order optimality at each
%   iteration, on a log axis in the current axes.
%   stop = plot_firstorderopt(x, optimValues, state), as the PlotFcn option
%   calls it; draws at state 'iter' and never stops the run. lbfgs_minimize
%   calls it for 'optimplotfirstorderopt' where the host has no such
%   function.
stop = false;
if strcmp(state, 'iter')
    plot_history('plot_firstorderopt', optimValues.iteration, optimValues.firstorderopt, true, ...
                 sprintf('First-order optimality: %g', optimValues.firstorderopt), ...
                 'First-order optimality');
end
end
