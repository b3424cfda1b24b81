function [run_fun, budget, observer, settings] = run_setup(fun, x0, opts, differences, before, ...
                                                          display)
% RUN_SETUP  What lbfgs_minimize hands the loop for a run with
%   differences, with calls of fun ahead of it (before) or with something
%   that observes it: the function the loop calls, its share of the
%   budget (every call of fun within MaxFunctionEvaluations, the one [f, g]
%   at x0 at least), the observer ([] for none) and the settings after the
%   first seven (how g is differenced; [] for fun's own g). With
%   differences the loop calls f = fun(x) and differences f itself, each
%   call counted.
n = numel(x0);
run_fun = fun;
if differences
    finite_differences(x0, opts);
end
budget = opts.maxfunctionevaluations;
if before > 0
    budget = max(1, budget - before);
end
if differences
    % The loop's own floor: f and its differences at x0.
    budget = max(budget, 1 + n * (1 + strcmp(opts.finitedifferencetype, 'central')));
end
observer = [];
if ~isempty(opts.outputfcn) || ~isempty(opts.plotfcn) || any(strcmp(display, {'iter', 'progress'}))
    observer = run_observer(opts, size(x0), display, before);
end
settings = [];
if differences
    % g from differences that the loop makes and judges against their own
    % error: TypicalX and the user's steps (0: the loop's own) by element.
    typical = ones(1, n);
    if ~isempty(opts.typicalx)
        typical = abs(double(opts.typicalx(:)')) .* ones(1, n);
    end
    relative = zeros(1, n);
    if ~isempty(opts.finitedifferencestepsize)
        relative = double(opts.finitedifferencestepsize(:)') .* ones(1, n);
    end
    settings = [1 + strcmp(opts.finitedifferencetype, 'central'), 0, typical, relative];
end
end
