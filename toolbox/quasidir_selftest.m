function ok = quasidir_selftest(vectors_file)
% QUASIDIR_SELFTEST  Check on this machine that quasidir gives the pinned bits.
%   ok = quasidir_selftest() runs every golden vector through the quasidir
%   found on the path and compares the result with the pinned bits, bit for
%   bit (typecast to uint64), so that a zero of the wrong sign is a
%   mismatch. A pinned NaN is matched by any NaN: IEEE 754 leaves the sign
%   and payload of a NaN to the machine, so the promise is that every result
%   that is not NaN has the same bits on every machine, and that a NaN result
%   is NaN in the same places. It prints which file quasidir is, its
%   version, a line per group of cases and a summary, and returns true only
%   when every case gives the pinned bits as an n-by-1 real double. On a
%   mismatch it names the case and the first differing element with both
%   bit patterns, and returns false; a case on which quasidir raises an
%   error, and a file without cases, fail as well.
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
%   See also QUASIDIR.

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

[cases, problem] = read_cases(vectors_file);
if ~isempty(problem)
    fprintf('quasidir self-test: cannot read %s: %s\n', vectors_file, problem);
    return;
end

groups = {};
passed = zeros(0, 1);
counts = zeros(0, 1);
for k = 1:numel(cases)
    c = cases{k};
    g = find(strcmp(groups, c.group));
    if isempty(g)
        groups{end + 1} = c.group; %#ok<AGROW>
        passed(end + 1, 1) = 0; %#ok<AGROW>
        counts(end + 1, 1) = 0; %#ok<AGROW>
        g = numel(groups);
    end
    counts(g) = counts(g) + 1;
    message = check_case(c);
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
if isempty(cases)
    fprintf('quasidir self-test: %s holds no cases\n', vectors_file);
end
ok = sum(passed) == numel(cases) && ~isempty(cases);
fprintf('quasidir self-test: %d of %d cases give the pinned bits\n', sum(passed), numel(cases));
end

function message = check_case(c)
% Empty when quasidir gives c.out, bit for bit except that any NaN matches
% a pinned NaN; otherwise what differs.
message = '';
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
got = typecast(r, 'uint64');
both_nan = isnan(r) & isnan(typecast(c.out, 'double'));
bad = find(got ~= c.out & ~both_nan, 1);
if ~isempty(bad)
    message = sprintf('element %d is %s, expected %s', bad, hex_of(got(bad)), ...
                      hex_of(c.out(bad)));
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
% The cases of a golden-vector file of format 1, each a struct with name,
% group, v, S, Y, gamma (shaped as the file gives them) and out (uint64).
cases = {};
problem = '';
text = fileread(file);
text = regexprep(text, '#[^\n]*', '');
tokens = regexp(text, '\S+', 'match');
if numel(tokens) < 2 || ~strcmp(tokens{1}, 'quasidir-golden-vectors') || ~strcmp(tokens{2}, '1')
    problem = 'not a golden-vector file of format 1';
    return;
end
at = 3;
while at <= numel(tokens)
    if ~strcmp(tokens{at}, 'case') || at + 2 > numel(tokens)
        problem = sprintf('expected a case at token %d', at);
        return;
    end
    c = struct('name', tokens{at + 1}, 'group', tokens{at + 2}, 'v', [], 'S', [], 'Y', [], ...
               'gamma', [], 'out', uint64(zeros(0, 1)));
    at = at + 3;
    while at <= numel(tokens) && ~strcmp(tokens{at}, 'end')
        key = tokens{at};
        if strcmp(key, 'pairs')
            [c.v, c.S, c.Y] = generated_pairs(str2double(tokens{at + 1}), ...
                                              str2double(tokens{at + 2}), str2double(tokens{at + 3}));
            at = at + 4;
        elseif strcmp(key, 'out')
            count = str2double(tokens{at + 1});
            c.out = hex_to_bits(tokens(at + 2:at + 1 + count));
            at = at + 2 + count;
        elseif any(strcmp(key, {'v', 'S', 'Y', 'gamma'}))
            dims = str2double(regexp(tokens{at + 1}, 'x', 'split'));
            count = prod(dims);
            values = typecast(hex_to_bits(tokens(at + 2:at + 1 + count)), 'double');
            c.(key) = reshape(values, dims);
            at = at + 2 + count;
        else
            problem = sprintf('unknown key %s in case %s', key, c.name);
            return;
        end
    end
    at = at + 1;
    cases{end + 1} = c; %#ok<AGROW>
end
end

function bits = hex_to_bits(hex)
% 16 hex digits per cell, as uint64, exactly: two 32-bit halves.
bits = uint64(zeros(numel(hex), 1));
if isempty(hex)
    return;
end
digits = char(hex);
high = uint64(hex2dec(digits(:, 1:8)));
low = uint64(hex2dec(digits(:, 9:16)));
bits = bitor(bitshift(high, 32), low);
end

function [v, S, Y] = generated_pairs(seed, n, m)
% The portable stream of the file's header: x <- mod(48271 x, 2^31 - 1),
% two draws per value, v, then S, then the noise N, and Y = 2 S + N/2.
values = zeros(n + 2 * n * m, 1);
x = seed;
for k = 1:numel(values)
    x = mod(48271 * x, 2147483647);
    a = x;
    x = mod(48271 * x, 2147483647);
    values(k) = 2 * ((mod(a, 2^26) * 2^27 + mod(x, 2^27)) * 2^-53) - 1;
end
v = values(1:n);
S = reshape(values(n + 1:n + n * m), n, m);
Y = 2 * S + 0.5 * reshape(values(n + n * m + 1:end), n, m);
end

%!assert (quasidir_selftest ())
%!error id=quasidir_selftest:badInput quasidir_selftest (42)
%!error id=quasidir_selftest:badInput quasidir_selftest ("no such file.txt")
