function stop = plot_x(x, optimValues, state) %#ok<INUSD>
% PLOT_X  A plot function of lbfgs_minimize's own, called as
%   stop = f(x, optimValues, state): the current point, one bar per
%   variable, for a host without optimplotx.
stop = false;
if ~strcmp(state, 'iter')
    return;
end
bar(x(:));
xlabel('variable');
title('Current point');
end
