function [calls, err] = calls_of(what, err, calls)
% CALLS_OF  The count of calls of fun that an error of a batch of
%   differences carries, in a first stack entry of its own, since no state
%   may outlive a call (a clear inside fun would lose it):
%     err = calls_of('tag', err, calls)   the error, tagged with calls
%     [calls, err] = calls_of('read', err)  the count (0 untagged) and the
%                                           error without its tag
tag = 'lbfgs_minimize>calls of fun';
if strcmp(what, 'tag')
    stack = err.stack(:);
    if isempty(stack)
        stack = dbstack();
        stack = stack(1);
    end
    mark = stack(1);
    mark.name = tag;
    mark.line = calls;
    if ~isempty(stack) && strcmp(stack(1).name, tag)
        stack = stack(2:end);     % one batch inside another: the inner count
    end
    calls = struct('message', err.message, 'identifier', err.identifier, ...
                   'stack', [mark; stack]);
    return;
end
calls = 0;
stack = err.stack;
if ~isempty(stack) && strcmp(stack(1).name, tag)
    calls = stack(1).line;
    err = struct('message', err.message, 'identifier', err.identifier, ...
                 'stack', stack(2:end));
end
end
