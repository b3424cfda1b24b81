function stop = plot_stepsize(x, optimValues, state) %#ok<INUSL>
% PLOT_STEPSIZE  A plot function of lbfgs_minimize's own, called as
%   stop = f(x, optimValues, state): the length of each step, for a host without
%   optimplotstepsize.
stop = false;
if ~strcmp(state, 'iter') || isempty(optimValues.stepsize)
    return;
end
line_of_run = findobj(gca, 'Tag', 'lbfgs_minimize_plot_stepsize');
if isempty(line_of_run)
    plot(optimValues.iteration, optimValues.stepsize, 'o-', 'Tag', 'lbfgs_minimize_plot_stepsize');
    xlabel('iteration');
    title('Step size');
    return;
end
set(line_of_run, 'XData', [get(line_of_run, 'XData'), optimValues.iteration], ...
    'YData', [get(line_of_run, 'YData'), optimValues.stepsize]);
end
