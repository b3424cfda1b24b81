function ok = quasidir_selftest(vectors_file)
% QUASIDIR_SELFTEST  Check on this machine that quasidir gives the pinned bits.
%
%   ok = quasidir_selftest() runs every golden vector through the quasidir
%   found on the path and compares each result with the pinned bits, bit
%   for bit (typecast to uint64), so that a zero of the wrong sign is a
%   mismatch. A pinned NaN is matched by any NaN: IEEE 754 leaves the sign
%   and payload of a NaN to the machine, so the promise is that every result
%   that is not NaN has the same bits on every machine, and that a NaN result
%   is NaN in the same places. It also runs lbfgs_minimize on the whole runs
%   that the file pins, on problems whose f and g do not depend on the BLAS,
%   and compares the exit flag, funcCount and the bits of x and f.
%
%   It prints which file quasidir is, its version, a line per group of
%   cases and a summary, and returns true only when every case gives the
%   pinned bits (a product as an n-by-1 real double). On a mismatch it names
%   the case and the first differing element with both bit patterns, and
%   returns false; a case on which quasidir or lbfgs_minimize raises an
%   error fails as well.
%
%   The file is checked before any case runs: it states its number of cases
%   and a checksum of its contents, and a file that is truncated, altered,
%   not text, or holds a malformed case is refused in one line, with false.
%   What a file may ask for is bounded before any of it is done, so that no
%   file can make the self-test run long or take much memory:
%     the file        at most 4 MiB, 2^18 tokens and 1000 cases; every
%                     token at most 64 characters
%     an array        every dimension at most 2^18, and at most 2^18
%                     elements with each empty dimension counted as 1 (the
%                     product takes memory for every pair, even with no rows)
%     a product case  at most 2^18 generated values (pairs); all product
%                     cases at most 2^21 values in v, S, Y and gamma,
%                     empty dimensions counted as 1
%     a run           MaxIter, MaxFunEvals and Memory at most 10^4, Memory
%                     times n at most 2^18; all runs at most 2*10^4
%                     function evaluations (MaxFunEvals summed)
%   and a self-test that has run for more than 120 seconds stops, in one
%   line, with false.
%
%   The module is quasidir.mexw64 in MATLAB on Windows, quasidir.mexa64 in
%   MATLAB on Linux and quasidir.mex in GNU Octave (the name that mexext
%   gives). When only the help file quasidir.m is found, the self-test says
%   which module file is missing and returns false.
%
%   ok = quasidir_selftest(vectors_file) reads the cases from another file
%   of the same format (a char array or a string). By default they come
%   from quasidir_golden.txt beside this file, which documents its format
%   in its header.
%
%   It raises an error (identifier quasidir_selftest:badInput) only when it
%   is called with an argument that is not the name of a readable file.
%
%   Example:
%     ok = quasidir_selftest()
%
%   See also QUASIDIR, LBFGS_MINIMIZE.

here = fileparts(mfilename('fullpath'));
if nargin < 1
    vectors_file = fullfile(here, 'quasidir_golden.txt');
elseif is_string_scalar(vectors_file)
    vectors_file = char(vectors_file);
end
if ~ischar(vectors_file) || exist(vectors_file, 'file') ~= 2
    error('quasidir_selftest:badInput', ...
          'quasidir_selftest(vectors_file) needs the name of a readable file.');
end
ok = false;
% Wall time, a stop past the work caps of read_cases: a machine may be slow.
started = tic;
most_seconds = 120;

[cases, problem] = read_cases(vectors_file);
if ~isempty(problem)
    fprintf('quasidir self-test: refused %s: %s\n', vectors_file, problem);
    return;
end

module = which('quasidir');
if isempty(module)
    fprintf('quasidir self-test: no quasidir on the path\n');
    return;
end
[~, ~, ext] = fileparts(module);
if strcmp(ext, '.m')
    % Only the help file: the module is missing, or it is another
    % platform's (a zip for the wrong system). Calling quasidir would fail
    % the same way on every case.
    fprintf(['quasidir self-test: %s is only the help file; the module for this ' ...
             'platform, quasidir.%s, is not beside it\n'], module, mexext);
    return;
end
fprintf('quasidir self-test: %s, version %s\n', module, package_version(here));

groups = {};
passed = zeros(0, 1);
counts = zeros(0, 1);
for k = 1:numel(cases)
    if toc(started) > most_seconds
        fprintf(['quasidir self-test: stopped before case %d of %d: it has run for ' ...
                 'more than %d s\n'], k, numel(cases), most_seconds);
        return;
    end
    c = cases{k};
    g = find(strcmp(groups, c.group));
    if isempty(g)
        groups{end + 1} = c.group; %#ok<AGROW>
        passed(end + 1, 1) = 0; %#ok<AGROW>
        counts(end + 1, 1) = 0; %#ok<AGROW>
        g = numel(groups);
    end
    counts(g) = counts(g) + 1;
    if strcmp(c.kind, 'run')
        message = check_run(c);
    else
        message = check_case(c);
    end
    if isempty(message)
        passed(g) = passed(g) + 1;
    else
        fprintf('  MISMATCH in case %s: %s\n', c.name, message);
    end
end
for g = 1:numel(groups)
    fprintf('  %-14s %2d of %2d cases give the pinned bits\n', [groups{g} ':'], ...
            passed(g), counts(g));
end
ok = sum(passed) == numel(cases);
fprintf('quasidir self-test: %d of %d cases give the pinned bits\n', sum(passed), numel(cases));
end

function message = check_case(c)
% Empty when quasidir gives c.out, bit for bit except that any NaN matches
% a pinned NaN; otherwise what differs.
try
    r = quasidir(c.v, c.S, c.Y, c.gamma);
catch err
    message = sprintf('quasidir raised %s: %s', err.identifier, err.message);
    return;
end
n = numel(c.out);
if ~isa(r, 'double') || ~isreal(r) || ~isequal(size(r), [n 1])
    message = sprintf('the result is %s of size %s, expected a real %d-by-1 double', ...
                      class(r), mat2str(size(r)), n);
    return;
end
message = differ('element', r, c.out);
end

function message = check_run(c)
% Empty when lbfgs_minimize, from the problem's x0 with the pinned options,
% ends with the pinned exit flag, funcCount, x and f; otherwise what differs.
[fun, x0] = selftest_problem(c.problem, c.n);
try
    [x, fval, exitflag, output] = lbfgs_minimize(fun, x0, c.options);
catch err
    message = sprintf('lbfgs_minimize raised %s: %s', err.identifier, err.message);
    return;
end
if ~isequal(exitflag, c.exitflag)
    message = sprintf('exit flag %s, expected %d', mat2str(exitflag), c.exitflag);
elseif ~isequal(output.funcCount, c.funccount)
    message = sprintf('funcCount %s, expected %d', mat2str(output.funcCount), c.funccount);
elseif ~isa(x, 'double') || ~isreal(x) || ~isequal(size(x), size(x0))
    message = sprintf('x is %s of size %s, expected a real %d-by-1 double', ...
                      class(x), mat2str(size(x)), c.n);
elseif ~isa(fval, 'double') || ~isreal(fval) || numel(fval) ~= 1
    message = sprintf('fval is %s of size %s, expected a real scalar double', ...
                      class(fval), mat2str(size(fval)));
else
    message = differ('element of x', x, c.x);
    if isempty(message)
        message = differ('fval', fval, c.fval);
    end
end
end

function message = differ(what, r, pinned)
% The first element of the double array r whose bits differ from pinned
% (uint64), a NaN matching any NaN; empty when there is none.
message = '';
got = typecast(r(:), 'uint64');
both_nan = isnan(r(:)) & isnan(typecast(pinned, 'double'));
bad = find(got ~= pinned & ~both_nan, 1);
if ~isempty(bad)
    if numel(pinned) == 1
        message = sprintf('%s is %s, expected %s', what, hex_of(got(bad)), hex_of(pinned(bad)));
    else
        message = sprintf('%s %d is %s, expected %s', what, bad, hex_of(got(bad)), ...
                          hex_of(pinned(bad)));
    end
end
end

function yes = is_string_scalar(value)
% A MATLAB string such as "my.txt"; isstring is missing in older Octave.
yes = exist('isstring') ~= 0 && isstring(value) && numel(value) == 1; %#ok<EXIST>
end

function text = hex_of(bits)
text = sprintf('%08X%08X', double(bitshift(bits, -32)), double(bitand(bits, uint64(4294967295))));
end

function v = package_version(here)
% The version that Contents.m beside this file gives, as MATLAB's ver reads it.
v = 'unknown';
contents = fullfile(here, 'Contents.m');
if exist(contents, 'file') == 2
    found = regexp(fileread(contents), '% Version (\S+)', 'tokens', 'once');
    if ~isempty(found)
        v = found{1};
    end
end
end

function [cases, problem] = read_cases(file)
% The cases of a golden-vector file of format 2, each a struct with kind
% ('case' or 'run'), name and group; a product case has v, S, Y, gamma
% (shaped as the file gives them) and out (uint64), a run has problem, n,
% options, exitflag, funccount, x and fval (uint64). problem is empty, or
% says in a phrase why the file is refused; nothing in the file can make
% this raise an error or take long: every cap is checked before the work
% or the memory that it bounds is spent.
cases = {};
cap = caps();
fid = fopen(file, 'r');
if fid < 0
    problem = 'it cannot be opened';
    return;
end
bytes = fread(fid, [1, cap.bytes + 1], 'uint8=>double');
fclose(fid);
problem = check_bytes(bytes, cap.bytes);
if ~isempty(problem)
    return;
end
breaks = find(bytes == 10, 2);
% The header's lines are compared whole, or split once they are known to
% be short.
first = strtrim(char(bytes(1:breaks(1) - 1)));
if ~strcmp(first, 'quasidir-golden-vectors 2')
    problem = 'its first line is not "quasidir-golden-vectors 2"';
    return;
end
second = {};
if breaks(2) - breaks(1) <= 64
    second = regexp(char(bytes(breaks(1) + 1:breaks(2) - 1)), '\S+', 'match');
end
if numel(second) ~= 4 || ~strcmp(second{1}, 'cases') || ~is_count(second{2}, cap.cases) ...
        || ~strcmp(second{3}, 'adler32') || isempty(regexp(second{4}, '^[0-9A-F]{8}$', 'once'))
    problem = sprintf(['its second line is not "cases <count> adler32 <8 hex digits>", ' ...
                       'with a count up to %d'], cap.cases);
    return;
end
body = bytes(breaks(2) + 1:end);
body = body(body ~= 13);
if adler32(body) ~= hex2dec(second{4})
    problem = sprintf(['its contents do not give the checksum on its second line, %s ' ...
                       '(the file is truncated or altered)'], second{4});
    return;
end
[tokens, problem] = split_tokens(body, cap);
if ~isempty(problem)
    return;
end
stated = str2double(second{2});
% What the cases read so far take: values of the product cases, function
% evaluations of the runs.
spent = struct('values', 0, 'evaluations', 0);
at = 1;
while at <= numel(tokens) && isempty(problem)
    if numel(cases) == stated
        problem = sprintf('it holds more cases than its second line states, %d', stated);
    elseif strcmp(tokens{at}, 'case')
        [c, at, problem, spent] = read_product(tokens, at, cap, spent);
    elseif strcmp(tokens{at}, 'run')
        [c, at, problem, spent] = read_run(tokens, at, cap, spent);
    else
        problem = sprintf('token %d, %s, is not the start of a case', at, shown(tokens{at}));
    end
    if isempty(problem)
        cases{end + 1} = c; %#ok<AGROW>
    end
end
if isempty(problem) && isempty(cases)
    problem = 'it holds no cases';
elseif isempty(problem) && numel(cases) ~= stated
    problem = sprintf('it holds %d cases; its second line states %s', numel(cases), second{2});
end
if ~isempty(problem)
    cases = {};
end
end

function cap = caps()
% What a golden-vector file may ask for (help quasidir_selftest).
cap = struct('bytes', 4194304, 'tokens', 262144, 'token_length', 64, 'cases', 1000, ...
             'dimension', 262144, 'array', 262144, 'generated', 262144, ...
             'file_values', 2097152, 'iterations', 10000, 'stored', 262144, ...
             'file_evaluations', 20000);
end

function [tokens, problem] = split_tokens(body, cap)
% The whitespace-separated tokens of the body, '#' comments left out. The
% tokens are found with arithmetic on the bytes, and their number and
% lengths checked, before any regexp or conversion sees one of them.
tokens = {};
problem = '';
n = numel(body);
line = cumsum(body == 10) + 1;
hashes = find(body == 35);
comment = false(1, n);
if ~isempty(hashes)
    firsts = hashes([true, diff(line(hashes)) ~= 0]);
    first_hash = inf(1, line(end));
    first_hash(line(firsts)) = firsts;
    comment = (1:n) >= first_hash(line);
end
keep = ~(body == 32 | body == 9 | body == 10 | comment);
starts = find(keep & ~[false, keep(1:end - 1)]);
lengths = find(keep & ~[keep(2:end), false]) - starts + 1;
if numel(starts) > cap.tokens
    problem = sprintf('it holds more than %d tokens', cap.tokens);
    return;
end
long = find(lengths > cap.token_length, 1);
if ~isempty(long)
    problem = sprintf('token %d is longer than %d characters', long, cap.token_length);
    return;
end
tokens = mat2cell(char(body(keep)), 1, lengths);
end

function problem = check_bytes(bytes, most_bytes)
% Why bytes cannot be a golden-vector file before its header is read, or ''.
problem = '';
breaks = find(bytes == 10, 2);
text = bytes == 9 | bytes == 10 | bytes == 13 | (bytes >= 32 & bytes <= 126);
if isempty(bytes)
    problem = 'it is empty';
elseif numel(bytes) > most_bytes
    problem = sprintf('it is larger than %d bytes', most_bytes);
elseif ~all(text)
    problem = sprintf('byte %d is not text (%d)', find(~text, 1), bytes(find(~text, 1)));
elseif numel(breaks) < 2
    problem = 'it has no two-line header';
end
end

function sum_bits = adler32(bytes)
% Adler-32 of the bytes (doubles 0-255): every sum is an integer below 2^53
% for up to 4 MiB, so it is exact in any order.
n = numel(bytes);
a = mod(1 + sum(bytes), 65521);
b = mod(n + sum((n:-1:1) .* bytes), 65521);
sum_bits = b * 65536 + a;
end

function [c, at, problem, spent] = read_product(tokens, at, cap, spent)
% "case <name> <group>", its keys, "end": a product case. spent.values
% grows by the values that the case holds, each empty dimension counted as
% 1, since the product takes its pair coefficients even with no rows.
c = struct('kind', 'case', 'name', '', 'group', '', 'v', [], 'S', [], 'Y', [], ...
           'gamma', [], 'out', []);
[c, at, problem] = read_names(c, tokens, at);
seen = {};
values = 0;
while isempty(problem)
    if at > numel(tokens)
        problem = sprintf('case %s has no end (the file is cut short)', c.name);
        break;
    end
    key = tokens{at};
    if strcmp(key, 'end')
        at = at + 1;
        break;
    end
    if any(strcmp(seen, key))
        problem = sprintf('case %s gives %s twice', c.name, shown(key));
        break;
    end
    seen{end + 1} = key; %#ok<AGROW>
    if strcmp(key, 'pairs')
        if at + 3 > numel(tokens) || ~is_count(tokens{at + 1}, 2147483646) ...
                || str2double(tokens{at + 1}) < 1 || ~is_count(tokens{at + 2}, 2147483647) ...
                || ~is_count(tokens{at + 3}, 2147483647)
            problem = sprintf('case %s: pairs needs a seed from 1 to 2147483646, n and m', c.name);
            break;
        end
        n = str2double(tokens{at + 2});
        m = str2double(tokens{at + 3});
        problem = array_problem(c.name, 'pairs', [n m], cap);
        if ~isempty(problem)
            break;
        end
        if n * (1 + 2 * m) > cap.generated
            problem = sprintf('case %s: pairs %d by %d would generate more than %d values', ...
                              c.name, n, m, cap.generated);
            break;
        end
        [values, problem] = add_values(values, max(n, 1) * (1 + 2 * max(m, 1)), c.name, cap, spent);
        if ~isempty(problem)
            break;
        end
        [c.v, c.S, c.Y] = generated_pairs(str2double(tokens{at + 1}), n, m);
        at = at + 4;
    elseif strcmp(key, 'out')
        [c.out, at, problem] = counted_hex(tokens, at, c.name, key);
    elseif any(strcmp(key, {'v', 'S', 'Y', 'gamma'}))
        % Tokens are at most 64 characters, so this pattern has little to try.
        if at + 1 > numel(tokens) || isempty(regexp(tokens{at + 1}, '^[0-9]{1,9}(x[0-9]{1,9})+$', 'once'))
            problem = sprintf('case %s: %s needs dimensions such as 3x1', c.name, key);
            break;
        end
        dims = str2double(regexp(tokens{at + 1}, 'x', 'split'));
        problem = array_problem(c.name, key, dims, cap);
        if ~isempty(problem)
            break;
        end
        count = prod(dims);
        if count > numel(tokens) - at - 1
            problem = sprintf('case %s: %s has %s elements, more than the file holds', ...
                              c.name, key, tokens{at + 1});
            break;
        end
        [values, problem] = add_values(values, prod(max(dims, 1)), c.name, cap, spent);
        if ~isempty(problem)
            break;
        end
        [bits, problem] = hex_values(tokens(at + 2:at + 1 + count), c.name);
        c.(key) = reshape(typecast(bits, 'double'), dims);
        at = at + 2 + count;
    else
        problem = sprintf('case %s has an unknown key %s', c.name, shown(key));
    end
end
if isempty(problem)
    given = [any(strcmp(seen, 'pairs')), all(ismember({'v', 'S', 'Y'}, seen)), ...
             any(ismember({'v', 'S', 'Y'}, seen))];
    if ~any(strcmp(seen, 'gamma')) || ~any(strcmp(seen, 'out')) ...
            || ~xor(given(1), given(2)) || (given(1) && given(3))
        problem = sprintf('case %s needs gamma, out, and either v, S and Y or pairs', c.name);
    elseif numel(c.out) ~= size(c.S, 1)
        problem = sprintf('case %s pins %d result elements for n = %d', c.name, ...
                          numel(c.out), size(c.S, 1));
    end
end
spent.values = spent.values + values;
end

function problem = array_problem(name, key, dims, cap)
% Why an array of these dimensions is too large for the self-test, or ''.
% Each dimension is bounded, not only their product: an empty array of
% many columns still costs the product a coefficient per column.
problem = '';
if any(dims > cap.dimension)
    problem = sprintf('case %s: %s has a dimension of %d, more than %d', name, key, ...
                      max(dims), cap.dimension);
elseif prod(max(dims, 1)) > cap.array
    problem = sprintf(['case %s: %s spans more than %d elements (an empty dimension ' ...
                       'counted as 1)'], name, key, cap.array);
end
end

function [values, problem] = add_values(values, more, name, cap, spent)
% The values of a case, with more of them, and why that is too many for
% the file, with the cases before it; or ''. A case alone is bounded by
% its arrays' caps: at most four arrays of 2^18.
values = values + more;
problem = '';
if spent.values + values > cap.file_values
    problem = sprintf('case %s: the product cases would hold more than %d values', name, ...
                      cap.file_values);
end
end

function [values, at, problem] = counted_hex(tokens, at, name, key)
% "<key> <count> <hex> ...": the count, checked against what the file still
% holds, then that many hex values; at is left where it was on a problem.
values = [];
if at + 1 > numel(tokens) || ~is_count(tokens{at + 1}, numel(tokens) - at - 1)
    problem = sprintf('case %s: %s needs a count of the hex values that follow', name, key);
    return;
end
count = str2double(tokens{at + 1});
[values, problem] = hex_values(tokens(at + 2:at + 1 + count), name);
at = at + 2 + count;
end

function [c, at, problem, spent] = read_run(tokens, at, cap, spent)
% "run <name> <group>", its keys, "end": a whole run of lbfgs_minimize.
% spent.evaluations grows by its MaxFunEvals: every iteration evaluates
% the function at least once, so this bounds the run's work.
c = struct('kind', 'run', 'name', '', 'group', '', 'problem', '', 'n', 0, ...
           'options', struct('Display', 'off'), 'exitflag', [], 'funccount', [], ...
           'x', [], 'fval', []);
[c, at, problem] = read_names(c, tokens, at);
seen = {};
option_names = {'Memory', 'MaxIter', 'MaxFunEvals', 'TolFun', 'TolX'};
while isempty(problem)
    if at > numel(tokens)
        problem = sprintf('case %s has no end (the file is cut short)', c.name);
        break;
    end
    key = tokens{at};
    if strcmp(key, 'end')
        at = at + 1;
        break;
    end
    is_option = strcmp(key, 'option') && at + 2 <= numel(tokens) ...
        && any(strcmp(tokens{at + 1}, option_names));
    if is_option
        key = tokens{at + 1};
    end
    if any(strcmp(seen, key))
        problem = sprintf('case %s gives %s twice', c.name, shown(key));
        break;
    end
    seen{end + 1} = key; %#ok<AGROW>
    if strcmp(key, 'problem')
        if at + 2 > numel(tokens) || ~any(strcmp(tokens{at + 1}, {'rosenbrock', 'quadratic'})) ...
                || ~is_count(tokens{at + 2}, 1000) || str2double(tokens{at + 2}) < 2 ...
                || mod(str2double(tokens{at + 2}), 2) ~= 0
            problem = sprintf('case %s: problem needs rosenbrock or quadratic and an even n up to 1000', ...
                              c.name);
            break;
        end
        c.problem = tokens{at + 1};
        c.n = str2double(tokens{at + 2});
        at = at + 3;
    elseif is_option
        [bits, problem] = hex_values(tokens(at + 2), c.name);
        value = typecast(bits, 'double');
        if isempty(problem) && (~isfinite(value) || value < 0 || (any(strcmp(key, ...
                {'Memory', 'MaxIter', 'MaxFunEvals'})) && ~(value == round(value) && value >= 1 ...
                && value <= cap.iterations)))
            problem = sprintf('case %s: option %s is out of range', c.name, key);
        end
        c.options.(key) = value;
        at = at + 3;
    elseif any(strcmp(key, {'exitflag', 'funccount'}))
        if at + 1 > numel(tokens) || isempty(regexp(tokens{at + 1}, '^-?[0-9]{1,5}$', 'once'))
            problem = sprintf('case %s: %s needs an integer', c.name, key);
            break;
        end
        c.(key) = str2double(tokens{at + 1});
        at = at + 2;
    elseif strcmp(key, 'x')
        [c.x, at, problem] = counted_hex(tokens, at, c.name, key);
    elseif strcmp(key, 'fval') && at + 1 <= numel(tokens)
        [c.fval, problem] = hex_values(tokens(at + 1), c.name);
        at = at + 2;
    else
        problem = sprintf('case %s has an unknown or incomplete key %s', c.name, shown(key));
    end
end
if isempty(problem)
    needed = {'problem', 'exitflag', 'funccount', 'x', 'fval', 'MaxIter', 'MaxFunEvals'};
    if ~all(ismember(needed, seen))
        problem = sprintf('case %s needs problem, the options MaxIter and MaxFunEvals, %s', ...
                          c.name, 'exitflag, funccount, x and fval');
    elseif numel(c.x) ~= c.n
        problem = sprintf('case %s pins %d elements of x for n = %d', c.name, numel(c.x), c.n);
    elseif isfield(c.options, 'Memory') && c.options.Memory * c.n > cap.stored
        problem = sprintf('case %s: Memory %d for n = %d would store more than %d values', ...
                          c.name, c.options.Memory, c.n, cap.stored);
    elseif spent.evaluations + c.options.MaxFunEvals > cap.file_evaluations
        problem = sprintf('case %s: the runs would take more than %d evaluations (MaxFunEvals)', ...
                          c.name, cap.file_evaluations);
    end
end
if isempty(problem)
    spent.evaluations = spent.evaluations + c.options.MaxFunEvals;
end
end

function [c, at, problem] = read_names(c, tokens, at)
% The name and group after "case" or "run".
problem = '';
if at + 2 > numel(tokens) || isempty(regexp(tokens{at + 1}, '^\w{1,64}$', 'once')) ...
        || isempty(regexp(tokens{at + 2}, '^\w{1,64}$', 'once'))
    problem = sprintf('token %d: %s needs a name and a group of letters, digits and _', at, ...
                      tokens{at});
    return;
end
c.name = tokens{at + 1};
c.group = tokens{at + 2};
at = at + 3;
end

function yes = is_count(token, most)
% A plain decimal integer from 0 to most.
yes = ~isempty(regexp(token, '^[0-9]{1,10}$', 'once')) && str2double(token) <= most;
end

function text = shown(token)
% A token as a message shows it: at most 20 characters.
text = token(1:min(end, 20));
end

function [bits, problem] = hex_values(hex, name)
% 16 hex digits per cell, as a uint64 column, exactly: two 32-bit halves.
% The lengths are checked first, so char() pads nothing.
problem = '';
bits = uint64(zeros(numel(hex), 1));
if isempty(hex)
    return;
end
bad = find(cellfun('length', hex) ~= 16, 1);
if isempty(bad)
    digits = char(hex);
    bad = find(~all(ismember(digits, '0123456789ABCDEF'), 2), 1);
end
if ~isempty(bad)
    problem = sprintf('case %s: %s is not 16 hex digits', name, shown(hex{bad}));
    return;
end
high = uint64(hex2dec(digits(:, 1:8)));
low = uint64(hex2dec(digits(:, 9:16)));
bits = bitor(bitshift(high, 32), low);
end

function [v, S, Y] = generated_pairs(seed, n, m)
% The portable stream of the file's header: x <- mod(48271 x, 2^31 - 1),
% two draws per value, v, then S, then the noise N, and Y = 2 S + N/2.
% The draws go a block at a time: x_{k+j} = mod(48271^j x_k, 2^31 - 1),
% with 48271^j split at 2^16 so that every product is below 2^48, exact.
p = 2147483647;
count = 2 * (n + 2 * n * m);
block = min(count, 4096);
powers = zeros(block, 1);
x = 1;
for j = 1:block
    x = mod(48271 * x, p);
    powers(j) = x;
end
high = floor(powers / 65536);
low = powers - 65536 * high;
draws = zeros(count, 1);
x = seed;
at = 0;
while at < count
    take = min(block, count - at);
    y = mod(mod(high(1:take) * x, p) * 65536 + low(1:take) * x, p);
    draws(at + 1:at + take) = y;
    x = y(take);
    at = at + take;
end
values = 2 * ((mod(draws(1:2:end), 2^26) * 2^27 + mod(draws(2:2:end), 2^27)) * 2^-53) - 1;
v = values(1:n);
S = reshape(values(n + 1:n + n * m), n, m);
Y = 2 * S + 0.5 * reshape(values(n + n * m + 1:end), n, m);
end

%!test
%! output = evalc ("ok = quasidir_selftest ();");
%! if (! ok)
%!   error ("%s", output);
%! endif
%!error id=quasidir_selftest:badInput quasidir_selftest (42)
%!error id=quasidir_selftest:badInput quasidir_selftest ("no such file.txt")
