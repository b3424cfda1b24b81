function fig = convergence_figure(hist, hist_m, fstar, title_text)
% CONVERGENCE_FIGURE  The demo's plot of two runs, in a new figure out of
%   sight: the first-order optimality and f - f* after each iteration, each
%   on its own axes, for lbfgs_minimize (hist) and the m-code loop with the
%   m-code two-loop (hist_m). A history has a row per iteration from 0,
%   [iteration, f-count, f, first-order optimality], from the run's output
%   function. Both quantities go to zero, so both axes are logarithmic;
%   only positive values have a logarithm: rounding puts the last iterates
%   at or below the reference value, and a gradient may end at zero.
fig = figure('visible', 'off');
quantities = {4, 'first-order optimality', 0; 3, 'f - f*', fstar};
for q = 1:2
    subplot(2, 1, q);
    column = quantities{q, 1};
    mine = log10_of(hist(:, column) - quantities{q, 3});
    theirs = log10_of(hist_m(:, column) - quantities{q, 3});
    plot(hist(:, 1), mine, '-', hist_m(:, 1), theirs, '--', 'LineWidth', 1.5);
    decade_ticks('y', [mine; theirs]);
    ylabel(quantities{q, 2});
    % Beside the axes, not over the curves; in plain text, not TeX.
    legend({'lbfgs_minimize', 'm-code loop and two-loop'}, 'Interpreter', 'none', ...
           'Location', 'eastoutside');
    grid on;
    if q == 1
        title(title_text, 'Interpreter', 'none');
    end
end
xlabel('iteration');
end

function v = log10_of(v)
% log10 of the positive values; NaN, which is not drawn, for the others.
v(~(v > 0)) = NaN;
v = log10(v);
end
