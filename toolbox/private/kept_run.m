function run = kept_run(what, varargin)
% KEPT_RUN  The run that lbfgs_minimize('interrupted') returns.
%   run = kept_run('interrupted', counting)  the run that Ctrl-C stopped,
%       which the loop's module keeps: [] when there is none, or when it
%       stopped before fun had given f and g at x0, where there is no
%       point to keep; counting (the calls of fun made ahead of the run,
%       or [] when a clear or a run inside fun lost it) is added to the
%       loop's own calls
%   run = kept_run('error', x, fval, exitflag, output, grad)  the run that
%       an error of fun or of an output function ended
%   kept_run('none')  the error when nothing is kept
if strcmp(what, 'none')
    error('lbfgs_minimize:noInterruptedRun', ...
          ['No run of lbfgs_minimize is kept: none has ended in an error since the last ' ...
           'run, or the one that did ended before fun had given f and g at x0.']);
end
if strcmp(what, 'error')
    [x, fval, exitflag, output, grad] = varargin{:};
    run = struct('x', x, 'fval', fval, 'exitflag', exitflag, 'output', output, 'grad', grad);
    return;
end
run = [];
[x, fval, grad, info, message] = lbfgs_driver(1);
if isempty(x)
    return;
end
% The call of fun that Ctrl-C left (info(9) 1) counts too, as every call
% does, differences' calls included.
inside = info(9) == 1;
calls = info(3) + inside;
if ~isempty(varargin) && ~isempty(varargin{1})
    calls = varargin{1} + info(3) + inside;
end
output = run_output(info, info(7), message, calls);
output.message = 'The run was interrupted (Ctrl-C).';
output.error = struct('message', 'The run was interrupted (Ctrl-C).', ...
                      'identifier', 'lbfgs_minimize:interrupted', 'stack', dbstack());
run = struct('x', x, 'fval', fval, 'exitflag', [], 'output', output, 'grad', grad);
end
