function opts = parse_options(args, n)
% PARSE_OPTIONS  lbfgs_minimize's options, from a struct or an options
%   object, then name-value pairs that override it, as option_table
%   describes them. opts has one field per option, in lower case.
%   The defaults and a name lookup are built once per process; a call
%   with no options copies the defaults, and one of the usual few checks
%   them here. Any other call goes through given_options, which is read
%   only by the calls that need it. A clear inside fun only makes the
%   next call build them again.
persistent defaults lookup table quick unseen
if isempty(defaults)
    [defaults, lookup, table, quick] = built();
    unseen = zeros(1, size(table, 1));
end
opts = defaults;
if ~isempty(args)
    % The usual call: name-value pairs, each an option's own name (a row
    % of char) whose value passes its check, each option once. Anything
    % else, from the defaults again, the whole way. A name that quick has
    % not ends the fast path by the error of its look-up, and a second
    % name for an option by its count, after the loop: a test of each
    % pair for those costs more than the rest of its check.
    fast = mod(numel(args), 2) == 0;
    seen = unseen;
    for k = 1:2:numel(args) * fast
        name = args{k};
        value = args{k + 1};
        if ~ischar(name) || ~isrow(name) || (isempty(value) && ~ischar(value))
            fast = false;
            break;
        end
        try
            rows = quick.(lower(name));
        catch
            fast = false;
            break;
        end
        seen(rows) = seen(rows) + 1;
        for r = rows
            fast = table{r, 4}(value);
            if ~fast
                break;
            end
            kind = table{r, 6};
            if kind ~= 1 || ~isa(value, 'double')
                value = stored_as(value, kind);     % a double is stored as it is
            end
            opts.(table{r, 7}) = value;
        end
        if ~fast
            break;
        end
    end
    if ~fast || any(seen > 1)
        opts = given_options(defaults, args, lookup, table, n);
    end
end
budget = opts.maxfunctionevaluations;
if ischar(budget)
    opts.maxfunctionevaluations = 100 * n;
end
end

function [defaults, lookup, table, quick] = built()
% The defaults by field, and for every name of ours in lower case the
% rows it sets (given_options adds optimset's names that are accepted and
% ignored). A sixth column of table says how a value is stored, so that
% it is stored once, as it is set. quick has the names whose rows are
% each stored by a rule of stored_as and checked by the row alone: the
% fast path's.
table = option_table();
stored = {'MaxIterations', 1; 'MaxFunctionEvaluations', 1; 'OptimalityTolerance', 1; ...
          'FunctionTolerance', 1; 'StepTolerance', 1; 'ObjectiveLimit', 1; 'Memory', 1; ...
          'Display', 2; 'Direction', 3; 'FiniteDifferenceType', 3; ...
          'SpecifyObjectiveGradient', 4; 'CheckGradients', 4};
table(:, 6) = {0};
for k = 1:size(stored, 1)
    table{strcmp(table(:, 1), stored{k, 1}), 6} = stored{k, 2};
end
table(:, 7) = lower(table(:, 1));
defaults = cell2struct(table(:, 3)', table(:, 7)', 2);
% One row each for the names, then the older names; a name of a row
% stored as it is (kind 0) is not the fast path's.
lookup = cell2struct(num2cell(1:size(table, 1))', table(:, 7), 1);
for r = 1:size(table, 1)
    for name = lower(reshape(table{r, 2}, 1, []))
        if isfield(lookup, name{1})
            lookup.(name{1}) = [lookup.(name{1}), r];
        else
            lookup.(name{1}) = r;
        end
    end
end
plain = [table{:, 6}] == 0;
older = table(plain, 2);
quick = rmfield(lookup, [table(plain, 7); lower([older{:}])']);
end
