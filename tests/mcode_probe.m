% Probe for check_mcode.py --probe: one construct per line. Lines marked
% Octave-only must be flagged; lines marked MATLAB must not. Never run.
% Names of Octave-only functions used as variables are in
% mcode_probe_variables.m, since a variable's name counts for its whole file.
n = size(a)(1);                 % Octave-only: chained indexing
b = [a b](1);                   % Octave-only: a concatenation indexed
fflush(1);                      % Octave-only: fflush
puts('text');                   % Octave-only: puts
fputs(1, 'text');               % Octave-only: fputs
fdisp(1, a);                    % Octave-only: fdisp
b = a ** 2;                     % Octave-only: power
b = a .** 2;                    % Octave-only: element-wise power
do                              % Octave-only: do
until (k > 3)                   % Octave-only: until
n = columns(a);                 % Octave-only: columns
n = rows(a);                    % Octave-only: rows
n = numfields(s);               % Octave-only: numfields
print_usage();                  % Octave-only: print_usage
b = ifelse(a > 0, 1, 2);        % Octave-only: ifelse
unwind_protect                  % Octave-only: unwind_protect
unwind_protect_cleanup          % Octave-only: its cleanup
end_unwind_protect              % Octave-only: its end
if ~a, b = 1; endif             % Octave-only: endif
for k = 1:3, end                % MATLAB: plain end
b = !a;                         % Octave-only: ! for not
b = a != 1;                     % Octave-only: !=
b = a; # comment                % Octave-only: # comment
printf('%d\n', 1);              % Octave-only: printf
k++;                            % Octave-only: increment
k--;                            % Octave-only: decrement
k += 1;                         % Octave-only: compound assignment
k -= 1;                         % Octave-only: compound assignment
k *= 2;                         % Octave-only: compound assignment
k /= 2;                         % Octave-only: compound assignment
b = merge(a > 0, 1, 2);         % Octave-only: merge
function r = f(a, b = 2)        % Octave-only: default argument
function [r, t] = g(a, b)       % MATLAB: no default argument
b = "text";                     % Octave-only: double quotes
fprintf(stderr, 'x');           % Octave-only: stderr
b = c{1}(2);                    % MATLAB: a cell's content indexed
b = s.rows(2);                  % MATLAB: a field named like the function
b = a' * a;                     % MATLAB: transpose
b = 'it''s ! # "';              % MATLAB: all inside a string
fprintf(1, '%d\n', a ^ 2);      % MATLAB: power, file id 1
b = [a(1) (2)];                 % MATLAB: two elements
%!assert (size (a)(1), 1)
%!test x++;
