% Probe for check_mcode.py --probe: a file may name its own variables like
% Octave-only functions, as MATLAB allows. Never run.
merge = [1 2];                  % MATLAB: a variable of that name
b = merge(1);                   % MATLAB: the variable indexed
rows = size(a, 1);              % MATLAB: another
for k = 1:rows, end             % MATLAB: and used
