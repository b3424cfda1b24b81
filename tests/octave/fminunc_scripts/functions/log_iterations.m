function stop = log_iterations(x, optimValues, state)
% An output function that keeps f of every iteration in the global history.
global history
stop = false;
switch state
    case 'init'
        history = [];
    case 'iter'
        history(end + 1) = optimValues.fval;
end
end
