function plot_history(tag, iteration, value, log_scale, title_text, y_label)
% PLOT_HISTORY  One point per iteration on one line of the current axes,
%   for the plot functions: the line tagged tag is made at iteration 0, or
%   when the axes have none, and grown after. A log axis shows only
%   positive values; a value that is not is left out.
start = iteration == 0;
if log_scale && ~(value > 0)
    value = [];
    iteration = [];
end
line_of = findobj(gca, 'Type', 'line', 'Tag', tag);
if start || isempty(line_of)
    line_of = plot(iteration, value, 'o-', 'Tag', tag, 'MarkerSize', 4);
    if log_scale
        set(gca, 'YScale', 'log');
    end
    xlabel('Iteration');
    ylabel(y_label);
    grid on;
elseif ~isempty(value)
    line_of = line_of(1);
    set(line_of, 'XData', [get(line_of, 'XData'), iteration], ...
                 'YData', [get(line_of, 'YData'), value]);
end
title(title_text);
end
