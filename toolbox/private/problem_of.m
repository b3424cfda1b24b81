function [fun, x0, args] = problem_of(problem, what)
% PROBLEM_OF  lbfgs_minimize's problem where it is not a handle and x0.
%   [fun, x0, args] = problem_of(problem)  fminunc's problem struct: its
%       objective, x0 and options (args, {} or {options})
%   fun = problem_of(fun, 'function')  fun as a handle: a function name,
%       char or string, as fminunc takes it
if nargin == 2
    fun = function_of(problem);
    return;
end
if ~isscalar(problem) || ~isfield(problem, 'objective') || ~isfield(problem, 'x0')
    error('lbfgs_minimize:badInput', ...
          'A problem struct must be a scalar struct with the fields objective and x0.');
end
if isfield(problem, 'solver') && ~isempty(problem.solver)
    solver = text_of(problem.solver);
    if ~ischar(solver) || ~any(strcmpi(solver, {'fminunc', 'lbfgs_minimize'}))
        error('lbfgs_minimize:badSolver', ...
              'The problem''s solver must be ''fminunc'' or ''lbfgs_minimize''.');
    end
end
fun = problem.objective;
x0 = problem.x0;
args = {};
if isfield(problem, 'options') && ~isempty(problem.options)
    args = {problem.options};
end
end

function fun = function_of(fun)
fun = text_of(fun);
if ischar(fun) && isrow(fun)
    if exist(fun, 'file') == 0 && exist(fun, 'builtin') == 0
        error('lbfgs_minimize:badInput', 'There is no function named %s.', fun);
    end
    fun = str2func(fun);
end
if ~isa(fun, 'function_handle')
    error('lbfgs_minimize:badInput', 'fun must be a function handle or a function name.');
end
end
