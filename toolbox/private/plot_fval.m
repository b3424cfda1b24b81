function stop = plot_fval(x, optimValues, state) %#ok<INUSL>
% PLOT_FVAL  A plot function of lbfgs_minimize's own, called as
%   stop = f(x, optimValues, state): f at each iteration, for a host without
%   optimplotfval.
stop = false;
if ~strcmp(state, 'iter') || isempty(optimValues.fval)
    return;
end
line_of_run = findobj(gca, 'Tag', 'lbfgs_minimize_plot_fval');
if isempty(line_of_run)
    plot(optimValues.iteration, optimValues.fval, 'o-', 'Tag', 'lbfgs_minimize_plot_fval');
    xlabel('iteration');
    title('Function value');
    return;
end
set(line_of_run, 'XData', [get(line_of_run, 'XData'), optimValues.iteration], ...
    'YData', [get(line_of_run, 'YData'), optimValues.fval]);
end
