function state = progress_display(state, phase, optimValues, now)
% PROGRESS_DISPLAY  Display 'progress': one line that is rewritten in place,
%   at most a few times a second, and a final line.
%   state = progress_display(state, phase, optimValues) with phase 'init',
%   'iter' or 'done', as an output function sees them; optimValues has
%   iteration, funccount, fval and firstorderopt. At 'init' state is [] or
%   a struct that sets any of:
%     fid       where to print (1, the command window, by default)
%     mode      'return' (a terminal: '\r' and blanks over the old line),
%               'backspace' (MATLAB's and Octave's desktops: '\b' over it)
%               or 'lines' (a file or a pipe: a line each time); found
%               from the host by default
%     interval  the least time between two lines, in seconds: 0.25, or
%               1 in 'lines' mode, where each line stays
%   'init' prints nothing; 'iter' prints when interval has passed since the
%   last line (iteration 0 always); 'done' always prints, and ends the line.
%   The line gives the iteration, the calls of fun, f, the first-order
%   optimality and the time since 'init'.
%   state = progress_display(state, phase, optimValues, now) takes the
%   clock's reading now, in seconds, instead of tic and toc: a test's
%   clock.
if strcmp(phase, 'init')
    if isempty(state)
        state = struct();
    end
    if ~isfield(state, 'fid')
        state.fid = 1;
    end
    if ~isfield(state, 'mode')
        state.mode = host_mode();
    end
    if ~isfield(state, 'interval')
        state.interval = 0.25 + 0.75 * strcmp(state.mode, 'lines');
    end
    state.timer = [];
    if nargin < 4
        state.timer = tic;
        now = 0;
    end
    state.origin = now;
    state.last = -Inf;      % no line yet: the first 'iter' prints
    state.width = 0;        % the columns of the line on screen
    return;
end
if nargin < 4
    now = toc(state.timer);
end
elapsed = now - state.origin;
done = strcmp(phase, 'done');
if ~done && elapsed - state.last < state.interval
    return;
end
state.last = elapsed;
line = sprintf('iter %d  calls %d  f %.6e  first-order optimality %.2e  %.1f s', ...
               optimValues.iteration, optimValues.funccount, optimValues.fval, ...
               optimValues.firstorderopt, elapsed);
pad = blanks(max(0, state.width - numel(line)));
switch state.mode
    case 'return'
        fprintf(state.fid, '\r%s%s', line, pad);
    case 'backspace'
        fprintf(state.fid, '%s%s%s', repmat(sprintf('\b'), 1, state.width), line, pad);
    otherwise
        fprintf(state.fid, '%s\n', line);
        pad = '';
        line = '';
end
state.width = numel(line) + numel(pad);
if done && state.width > 0
    fprintf(state.fid, '\n');
    state.width = 0;
end
if exist('OCTAVE_VERSION', 'builtin') ~= 0
    feval('fflush', state.fid);      % Octave holds a line without its newline back
end
end

function mode = host_mode()
% How to rewrite the line where this host prints: a desktop's command
% window takes backspaces; a terminal '\r'; a file or a pipe neither.
if exist('OCTAVE_VERSION', 'builtin') ~= 0
    if feval('isguirunning')
        mode = 'backspace';
        return;
    end
    % Where stdout goes, on a system that says (Linux): a terminal or not.
    [target, err] = feval('readlink', '/proc/self/fd/1');
    if err == 0 && isempty(regexp(target, '^/dev/(pts/|tty)', 'once'))
        mode = 'lines';
    else
        mode = 'return';
    end
elseif usejava('desktop')
    mode = 'backspace';
elseif exist('batchStartupOptionUsed') ~= 0 && batchStartupOptionUsed()
    mode = 'lines';
else
    mode = 'return';
end
end
