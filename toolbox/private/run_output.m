function output = run_output(info, m, message, calls)
% RUN_OUTPUT  lbfgs_minimize's output struct, from the loop's info row,
%   with calls of fun as its funcCount. The algorithm's text is made again
%   only for another m: sprintf costs more than the struct.
persistent memory algorithm
if isempty(memory) || m ~= memory
    algorithm = sprintf('L-BFGS, memory m = %d, directions from quasidir', m);
    memory = m;
end
output = struct('iterations', info(2), 'funcCount', calls, 'firstorderopt', info(4), ...
                'stepsize', info(5), 'lssteplength', info(6), 'noise', info(11), ...
                'algorithm', algorithm, 'message', message);
end
