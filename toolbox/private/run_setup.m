function [run_fun, budget, observer, settings] = run_setup(fun, x0, opts, differences, before, ...
                                                          display, cost)
% RUN_SETUP  What lbfgs_minimize hands the loop for a run with
%   differences, with calls of fun ahead of it (before) or with something
%   that observes it: the function the loop calls, its share of the
%   budget (every call of fun within MaxFunctionEvaluations, the one [f, g]
%   at x0 at least), the observer ([] for none) and the settings after the
%   first seven (how g is differenced; [] for fun's own g). cost: calls of
%   fun per [f, g] that the loop asks for.
run_fun = fun;
if differences
    finite_differences(x0, opts);
    run_fun = @(x) finite_differences(fun, x, opts, 0);
end
budget = opts.maxfunctionevaluations;
if cost > 1 || before > 0
    budget = max(1, floor((budget - before) / cost));
end
observer = [];
if ~isempty(opts.outputfcn) || ~isempty(opts.plotfcn) || any(strcmp(display, {'iter', 'progress'}))
    observer = run_observer(opts, size(x0), display, before, cost);
end
settings = [];
if differences
    % g from differences: the loop judges it against their own error.
    relative = 0;           % fminunc's steps
    if ~isempty(opts.finitedifferencestepsize)
        relative = max(abs(double(opts.finitedifferencestepsize(:))));
    end
    settings = [1 + strcmp(opts.finitedifferencetype, 'central'), relative];
end
end
