function rows = option_table()
% OPTION_TABLE  lbfgs_minimize's options, one row each: the name, the older
%   names that mean the same, the default, a check of a value and what the
%   check asks for. The defaults live here only; the help lists the same
%   rows (a test holds them together).
rows = {
    'MaxIterations',          {'MaxIter'},     10000,                   @is_count0, 'an integer >= 0, or Inf'
    'MaxFunctionEvaluations', {'MaxFunEvals'}, '100*numberofvariables', @is_budget, 'an integer >= 1, Inf or ''100*numberofvariables'''
    'OptimalityTolerance',    {'TolFun'},      1e-12,                   @is_tol,    'a non-negative number'
    'FunctionTolerance',      {'TolFun'},      1e-12,                   @is_tol,    'a non-negative number'
    'StepTolerance',          {'TolX'},        1e-12,                   @is_tol,    'a non-negative number'
    'ObjectiveLimit',         {},              -1e20,                   @is_limit,  'a real number'
    'Display',                {},              'final',                 @is_display, '''off'', ''none'', ''iter'', ''iter-detailed'', ''progress'', ''final'', ''final-detailed'', ''notify'' or ''notify-detailed'''
    'OutputFcn',              {},              {},                      @is_outfun, 'a function handle, a function''s name or a cell array of them'
    'SpecifyObjectiveGradient', {'GradObj'},   [],                      @is_onoff,  'true, false, ''on'' or ''off'''
    'Memory',                 {},              10,                      @is_count1, 'an integer >= 1'
    'Direction',              {},              'quasidir',              @is_direction, '''quasidir'' (''mcode'' is retired: quasidir_demo compares quasidir with an m-code two-loop)'
    'HessUpdate',             {'HessianApproximation'}, 'lbfgs',        @is_hessupdate, '''lbfgs'' or {''lbfgs'', m} with m an integer >= 1'
    'FiniteDifferenceType',   {'FinDiffType'}, 'forward',               @is_fdtype, '''forward'' or ''central'''
    'FiniteDifferenceStepSize', {'FinDiffRelStep'}, [],                 @is_positive, 'a positive number or a vector of them, 1 or numel(x0)'
    'TypicalX',               {},              [],                      @is_typical, 'a finite real vector, 1 or numel(x0) elements'
    'CheckGradients',         {'DerivativeCheck'}, false,               @is_onoff,  'true, false, ''on'' or ''off'''
    'PlotFcn',                {'PlotFcns'},    {},                      @is_outfun, 'a function handle, a function''s name or a cell array of them'
    };
end

% The checks of a number test isnumeric, isscalar and isreal themselves:
% they run on every call that gives their option, and a call of a
% function of its own for the three would cost more than the test.
function ok = is_count0(v)
ok = isnumeric(v) && isscalar(v) && isreal(v) && v >= 0 && (v == round(v) || v == Inf);
end

function ok = is_count1(v)
ok = isnumeric(v) && isscalar(v) && isreal(v) && v >= 1 && v == round(v) && v < Inf;
end

function ok = is_budget(v)
ok = (isnumeric(v) && isscalar(v) && isreal(v) && v >= 1 && (v == round(v) || v == Inf)) || ...
     (ischar(v) && strcmpi(v, '100*numberofvariables'));
end

function ok = is_tol(v)
ok = isnumeric(v) && isscalar(v) && isreal(v) && v >= 0;
end

function ok = is_limit(v)
ok = isnumeric(v) && isscalar(v) && isreal(v) && ~isnan(v);
end

function ok = is_display(v)
ok = ischar(v) && any(strcmpi(v, {'off', 'none', 'iter', 'iter-detailed', 'progress', 'final', ...
                                   'final-detailed', 'notify', 'notify-detailed'}));
end

function ok = is_outfun(v)
if isa(v, 'string') && ~isscalar(v)
    v = cellstr(v);
end
ok = is_fcn(v) || (iscell(v) && all(cellfun(@is_fcn, v(:)')));
end

function ok = is_fcn(v)
% A handle, or a name as char or string (a stand-in string class too).
v = text_of(v);
ok = isa(v, 'function_handle') || (ischar(v) && isrow(v) && isvarname(v));
end

function ok = is_onoff(v)
ok = (islogical(v) && isscalar(v)) || ...
     (isnumeric(v) && isscalar(v) && isreal(v) && (v == 0 || v == 1)) || ...
     (ischar(v) && any(strcmpi(v, {'on', 'off'})));
end

function ok = is_hessupdate(v)
ok = (ischar(v) && strcmpi(v, 'lbfgs')) || ...
     (iscell(v) && numel(v) == 2 && ischar(text_of(v{1})) && strcmpi(text_of(v{1}), 'lbfgs') && ...
      is_count1(v{2}));
end

function ok = is_fdtype(v)
ok = ischar(v) && any(strcmpi(v, {'forward', 'central'}));
end

function ok = is_positive(v)
ok = isnumeric(v) && isreal(v) && isvector(v) && all(v > 0 & v < Inf);
end

function ok = is_typical(v)
ok = isnumeric(v) && isreal(v) && isvector(v) && all(isfinite(v));
end

function ok = is_direction(v)
ok = ischar(v) && strcmpi(v, 'quasidir');
end
