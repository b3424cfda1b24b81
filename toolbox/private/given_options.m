function opts = given_options(opts, args, lookup, table, n)
% GIVEN_OPTIONS  parse_options' whole way: options from a struct or an
%   options object, then name-value pairs that override them, onto opts
%   (the defaults); lookup and table as parse_options builds them. Read
%   only by the calls that need it, so that the usual call does not parse
%   it. optimset's names that this solver does not use are added to the
%   lookup once per process.
persistent all_names
if isempty(all_names)
    others = lower(ignored_names());
    all_names = cell2struct([struct2cell(lookup); num2cell(zeros(numel(others), 1)); {-1}], ...
                            [fieldnames(lookup); others(:); {'algorithm'}], 1);
end
lookup = all_names;
sources = {};
from_object = false;
first = 1;
if isstruct(args{1}) && isscalar(args{1})
    sources{end + 1} = {fieldnames(args{1})', struct2cell(args{1})'};
    first = 2;
elseif isobject(args{1}) && ~isa(args{1}, 'string')
    % optimoptions in MATLAB: its properties, fminunc's defaults included.
    from_object = true;
    names = properties(args{1})';
    values = cell(size(names));
    for k = 1:numel(names)
        values{k} = args{1}.(names{k});
    end
    sources{end + 1} = {names, values};
    first = 2;
elseif isempty(args{1}) && isnumeric(args{1})
    first = 2;      % lbfgs_minimize(fun, x0, []): no options
end
pairs = args(first:end);
if mod(numel(pairs), 2) ~= 0
    error('lbfgs_minimize:badOption', ...
          ['Options must be a struct, an optimoptions object or name-value pairs, or one ' ...
           'of the first two followed by pairs.']);
end
if ~isempty(pairs)
    sources{end + 1} = {pairs(1:2:end), pairs(2:2:end)};
end
ignored = {};
for k = 1:numel(sources)
    [opts, ignored] = apply(opts, ignored, lookup, table, sources{k}{:}, from_object && k == 1);
end
if ~isempty(ignored)
    warning('lbfgs_minimize:ignoredOption', 'lbfgs_minimize does not use %s: ignored.', ...
            strjoin(unique(ignored), ', '));
end
if iscell(opts.hessupdate)
    memory = double(opts.hessupdate{2});
    if opts.memory ~= table{strcmp(table(:, 1), 'Memory'), 3} && opts.memory ~= memory
        error('lbfgs_minimize:conflictingOptions', ...
              'HessUpdate {''lbfgs'', %d} and Memory %d were both given.', memory, opts.memory);
    end
    opts.memory = memory;
end
for name = {'TypicalX', 'FiniteDifferenceStepSize'}
    v = opts.(lower(name{1}));
    if ~isempty(v) && ~isscalar(v) && numel(v) ~= n
        error('lbfgs_minimize:badOption', ...
              '%s must have 1 or numel(x0) = %d elements; it has %d.', name{1}, n, numel(v));
    end
end
end

function [opts, ignored] = apply(opts, ignored, lookup, table, names, values, from_object)
% One source of options: of a name given twice the last counts; two names
% of one option with different values are a conflict.
given = cell(size(table, 1), 1);        % the name each option was set by
if iscellstr(names)
    lowered = lower(names);
else
    lowered = cellfun(@lower_text, names, 'UniformOutput', false);
end
for k = 1:numel(names)
    name = names{k};
    if ~ischar(name)
        name = text_of(name);
        if ~ischar(name)
            error('lbfgs_minimize:badOption', 'Option names must be text; name %d is a %s.', ...
                  k, class(name));
        end
    end
    value = values{k};
    if isa(value, 'string')
        value = text_of(value);
    end
    field = lowered{k};
    if k < numel(names) && any(strcmp(field, lowered(k + 1:end)))
        continue;           % given again later: that one counts
    end
    if isempty(value) && ~ischar(value)
        continue;           % unset, as optimset leaves most fields
    end
    try
        rows = lookup.(field);
    catch
        rows = [];          % not a name of ours, or not a field name at all
    end
    if isempty(rows)
        if from_object
            continue;
        end
        error('lbfgs_minimize:unknownOption', 'Unknown option %s.', name);
    end
    if rows(1) == 0
        if ~from_object
            ignored{end + 1} = name; %#ok<AGROW>
        end
        continue;
    end
    if rows(1) < 0
        % Algorithm: fminunc's quasi-Newton method is the one there is.
        if ~(ischar(value) && strcmpi(value, 'quasi-newton'))
            error('lbfgs_minimize:unsupportedOption', ...
                  ['%s must be ''quasi-newton'': lbfgs_minimize has no other algorithm; ' ...
                   'it was given %s.'], name, value_text(value));
        end
        continue;
    end
    for r = rows
        if ~table{r, 4}(value)
            if from_object
                % The object's own text defaults ('sqrt(eps)', 'bfgs',
                % 'ones(numberOfVariables,1)'): the object checks the rest.
                continue;
            end
            if strcmp(table{r, 1}, 'HessUpdate')
                hess_refused(name, value);
            end
            error('lbfgs_minimize:badOption', '%s must be %s.', name, table{r, 5});
        end
        value = stored_as(value, table{r, 6});
        option = table{r, 7};
        if ~isempty(given{r}) && ~isequal(opts.(option), value)
            error('lbfgs_minimize:conflictingOptions', ...
                  '%s and %s are the same option and were given different values.', ...
                  given{r}, name);
        end
        given{r} = name;
        opts.(option) = value;
    end
end
end

function hess_refused(name, value)
if iscell(value) && ~isempty(value) && ischar(text_of(value{1})) && ...
        strcmpi(text_of(value{1}), 'lbfgs')
    if numel(value) ~= 2
        error('lbfgs_minimize:unsupportedOption', ...
              '%s {''lbfgs'', m} has 2 elements; it was given %d.', name, numel(value));
    end
    error('lbfgs_minimize:unsupportedOption', ...
          ['%s {''lbfgs'', m}: m, the number of stored pairs (Memory), must be an ' ...
           'integer >= 1; it was given %s.'], name, value_text(value{2}));
end
error('lbfgs_minimize:unsupportedOption', ...
      ['%s must be ''lbfgs'' or {''lbfgs'', m}: lbfgs_minimize has no other update; it ' ...
       'was given %s.'], name, value_text(value));
end

function text = value_text(v)
v = text_of(v);
if ischar(v)
    text = ['''' v ''''];
elseif isnumeric(v) && isscalar(v) && isreal(v)
    text = sprintf('%g', v);
else
    text = sprintf('a %s', class(v));
end
end

function t = lower_text(v)
t = text_of(v);
if ischar(t)
    t = lower(t);
else
    t = '';
end
end

function names = ignored_names()
% optimset's and optimoptions' names that this solver does not use:
% accepted and ignored.
names = {'ActiveConstrTol', 'AlwaysHonorConstraints', 'AutoScaling', ...
         'BranchStrategy', 'ComplexStep', 'Diagnostics', 'DiffMaxChange', 'DiffMinChange', ...
         'FunValCheck', 'GoalsExactAchieve', 'GradConstr', 'HessFcn', 'Hessian', 'HessianFcn', ...
         'HessianMultiplyFcn', 'HessMult', 'HessPattern', 'InitBarrierParam', 'InitialHessType', ...
         'InitialHessMatrix', 'InitTrustRegionRadius', 'Jacobian', 'JacobMult', 'JacobPattern', ...
         'LargeScale', 'LevenbergMarquardt', 'LineSearchType', 'MaxNodes', 'MaxPCGIter', ...
         'MaxProjCGIter', 'MaxRLPIter', 'MaxSQPIter', 'MaxTime', 'MeritFunction', 'MinAbsMax', ...
         'NodeDisplayInterval', 'NodeSearchStrategy', 'NonlEqnAlgorithm', 'NoStopIfFlatInfeas', ...
         'PhaseOneTotalScaling', 'PrecondBandWidth', 'Preconditioner', 'RelLineSrchBnd', ...
         'RelLineSrchBndDuration', 'ScaleProblem', 'Simplex', 'SubproblemAlgorithm', 'TolCon', ...
         'TolConSQP', 'TolGradCon', 'TolPCG', 'TolProjCG', 'TolProjCGAbs', 'TolRLPFun', ...
         'TolXInteger', 'UseParallel', 'Updating'};
end
