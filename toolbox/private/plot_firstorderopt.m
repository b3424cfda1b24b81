function stop = plot_firstorderopt(x, optimValues, state) %#ok<INUSL>
% PLOT_FIRSTORDEROPT  A plot function of lbfgs_minimize's own, called as
%   stop = f(x, optimValues, state): the first-order optimality at each iteration, for a host without
%   optimplotfirstorderopt.
stop = false;
if ~strcmp(state, 'iter') || isempty(optimValues.firstorderopt)
    return;
end
line_of_run = findobj(gca, 'Tag', 'lbfgs_minimize_plot_firstorderopt');
if isempty(line_of_run)
    plot(optimValues.iteration, optimValues.firstorderopt, 'o-', 'Tag', 'lbfgs_minimize_plot_firstorderopt');
    xlabel('iteration');
    title('First-order optimality');
    return;
end
set(line_of_run, 'XData', [get(line_of_run, 'XData'), optimValues.iteration], ...
    'YData', [get(line_of_run, 'YData'), optimValues.firstorderopt]);
end
