function stop = stop_when_close(x, optimValues, state)
% An output function that ends the run once f is below 1e-4.
stop = strcmp(state, 'iter') && optimValues.fval < 1e-4;
end
