function stop = plot_x(x, optimValues, state) %#ok<INUSL>
% PLOT_X  Plot function: the current point, a bar per variable, in the
%   current axes.
%   stop = plot_x(x, optimValues, state), as the PlotFcn option calls it;
%   draws at state 'iter' and never stops the run. lbfgs_minimize calls it
%   for 'optimplotx' where the host has no such function.
stop = false;
if ~strcmp(state, 'iter')
    return;
end
bars = findobj(gca, 'Tag', 'plot_x');
if optimValues.iteration == 0 || isempty(bars)
    bar(x(:), 'Tag', 'plot_x');
    xlabel(sprintf('Number of variables: %d', numel(x)));
    ylabel('Current point');
else
    set(bars(1), 'YData', x(:)');
end
title(sprintf('Current point, iteration %d', optimValues.iteration));
end
