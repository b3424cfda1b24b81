function [kept, failure] = failed_run(err, x, fval, exitflag, output, grad, info, calls)
% FAILED_RUN  A run that an error of fun or of an output function ended:
%   the run to keep for lbfgs_minimize('interrupted') and the error to
%   raise, err's with a note of the kept run. output is the run's, made
%   as for a run that ended by itself.
if isempty(err.identifier) && isempty(err.message)
    % The checker gave no f and g it was asked for: a fault of ours.
    err = struct('message', 'fun returned an f or g that could not be used.', ...
                 'identifier', 'lbfgs_minimize:badFunction', 'stack', dbstack(1));
end
if ~(info(9) == 3 && info(10) == 2)
    % Not in the 'done' state: the run did not end by itself.
    exitflag = [];
    output.message = sprintf('The run was interrupted by an error: %s', err.message);
end
output.error = err;
kept = kept_run('error', x, fval, exitflag, output, grad);
note = sprintf(['\n(lbfgs_minimize: the run is kept, f = %.17g after %d calls of fun; ' ...
                '[x, fval, exitflag, output, grad] = lbfgs_minimize(''interrupted'') ' ...
                'returns it.)'], fval, calls);
failure = struct('message', [err.message note], 'identifier', err.identifier, ...
                 'stack', err.stack);
end
