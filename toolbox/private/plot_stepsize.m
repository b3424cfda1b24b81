function stop = plot_stepsize(x, optimValues, state) %#ok<INUSL>
% PLOT_STEPSIZE  Plot function: the length of each iteration's step, on a
%   log axis in the current axes; iteration 0, which takes no step, has no
%   point.
%   stop = plot_stepsize(x, optimValues, state), as the PlotFcn option calls
%   it; draws at state 'iter' and never stops the run. lbfgs_minimize calls
%   it for 'optimplotstepsize' where the host has no such function.
stop = false;
if strcmp(state, 'iter')
    step = optimValues.stepsize;
    if optimValues.iteration == 0
        step = NaN;
    end
    plot_history('plot_stepsize', optimValues.iteration, step, true, ...
                 sprintf('Step size: %g', step), 'Step size');
end
end
