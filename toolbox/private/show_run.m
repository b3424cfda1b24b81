function show_run(what, varargin)
% SHOW_RUN  What Display prints.
%   show_run('iter', state, values)  the 'iter' table: its head and
%       iteration 0 at state 0 (init), a line per iteration at state 1;
%       values as the observer has them
%   show_run('final', detailed, message, fval, grad, info, calls, opts)
%       the line that says why the run stopped, and with detailed the
%       measures and tolerances
if strcmp(what, 'iter')
    [state, values] = varargin{:};
    if state == 0
        fprintf('%6s %8s %22s %14s %10s\n', 'iter', 'f-count', 'f', 'optimality', 'stepsize');
        fprintf('%6d %8d %22.15e %14.4e\n', 0, values(2), values(3), values(4));
    elseif state == 1
        fprintf('%6d %8d %22.15e %14.4e %10.3e\n', values(1), values(2), values(3), values(4), ...
                values(5));
    end
    return;
end
[detailed, message, fval, grad, info, calls, opts] = varargin{:};
fprintf('lbfgs_minimize: %s\n', message);
if detailed
    fprintf(['lbfgs_minimize: f = %.17g, first-order optimality %.3g, max|g| = %.3g, ' ...
             '%d iterations, %d calls of fun; OptimalityTolerance (TolFun) = %g, ' ...
             'FunctionTolerance = %g, StepTolerance = %g.\n'], fval, info(4), ...
            max(abs(grad(:))), info(2), calls, opts.optimalitytolerance, ...
            opts.functiontolerance, opts.steptolerance);
end
end
