function [a, b] = fun_gradient(what, varargin)
% FUN_GRADIENT  Whether fun gives a gradient, where the options do not say.
%   gradient = fun_gradient('named', fun)  a named fun's, by nargout (true
%       for 2 or more, false for 1 or 0); [] where nargout is not definite,
%       where the first call with two outputs decides, as it does for an
%       anonymous fun, which lbfgs_minimize does not ask about
%   [calls, gradient] = fun_gradient('check', fun, x0, opts, gradient)
%       CheckGradients before the run: its calls of fun, and whether fun
%       gives a gradient, which its first call decides where nothing else
%       has
%   yes = fun_gradient('refused', err)  whether err is fun's error when it
%       cannot give the second output asked for
if strcmp(what, 'named')
    a = gives_gradient(varargin{1});
elseif strcmp(what, 'check')
    [a, b] = check_first(varargin{:});
else
    a = too_many_outputs(varargin{1});
end
end

function gradient = gives_gradient(fun)
gradient = [];
try
    outputs = nargout(fun);
catch
    return;
end
if outputs >= 0
    gradient = outputs >= 2;
end
end

function [calls, gradient] = check_first(fun, x0, opts, gradient)
n = numel(x0);
if 2 * n + 2 > opts.maxfunctionevaluations
    % The check and the run's own first call would spend more than the budget.
    error('lbfgs_minimize:badOption', ...
          ['CheckGradients and the run''s first point take %d calls of fun, more than ' ...
           'MaxFunctionEvaluations (MaxFunEvals) = %d.'], 2 * n + 2, ...
          opts.maxfunctionevaluations);
end
try
    calls = finite_differences(fun, x0, opts);
catch failure
    [made, failure] = calls_of('read', failure);
    if made > 0 || ~isempty(gradient) || ~too_many_outputs(failure)
        rethrow(failure);
    end
    calls = 1;
    gradient = false;
    return;
end
gradient = true;
end

function yes = too_many_outputs(err)
yes = any(strcmp(err.identifier, {'MATLAB:TooManyOutputs', 'MATLAB:maxlhs', ...
                                  'MATLAB:unassignedOutputs'})) || ...
      ~isempty(strfind(err.message, 'called with too many outputs')) || ...
      ~isempty(strfind(err.message, 'element number 2 undefined in return list'));
end
