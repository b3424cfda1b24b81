function observer = run_observer(opts, shape, display, before, varargin)
% RUN_OBSERVER  The loop's observer, which prints the 'iter' lines and
%   calls the output and plot functions.
%   observer = run_observer(opts, shape, display, before)  the observer,
%       [] when there is nothing to observe, so that the loop calls fun
%       alone; before calls of fun were made ahead of the run
%   stop = run_observer(x, g, d, values, state, ...)  what the observer
%       calls, by name, so that a clear inside fun cannot break it
%   OutputFcn and PlotFcn are handles or names (char, string, or a cell
%   of them); optimplotfval, optimplotx, optimplotfirstorderopt and
%   optimplotstepsize are the host's where it has them, else ours.
if nargin > 4
    observer = observe(opts, shape, display, before, varargin{:});
    return;
end
outfuns = functions_of(opts.outputfcn, 'OutputFcn');
plotfcns = functions_of(opts.plotfcn, 'PlotFcn');
observer = [];
if isempty(outfuns) && isempty(plotfcns) && ~any(strcmp(display, {'iter', 'progress'}))
    return;
end
started = [];
if strcmp(display, 'progress')
    started = tic;          % the progress line's clock, in the observer itself
end
figure_of_run = [];
if ~isempty(plotfcns)
    figure_of_run = figure('Name', 'lbfgs_minimize', 'NumberTitle', 'off');
end
observer = @(x, g, d, values, state) run_observer(x, g, d, values, state, outfuns, ...
                                                  plotfcns, figure_of_run, shape, display, ...
                                                  before, started);
end

function fns = functions_of(v, option)
% A cell of handles, from a handle, a name or a cell of either.
if isempty(v)
    fns = {};
    return;
end
if isa(v, 'string')
    v = cellstr(v);
end
if ~iscell(v)
    v = {v};
end
fns = cell(1, numel(v));
for k = 1:numel(v)
    fns{k} = handle_of(text_of(v{k}), option);
end
end

function h = handle_of(v, option)
name = v;
if isa(v, 'function_handle')
    name = func2str(v);
end
ours = {'optimplotfval', @(x, v, s) plot_fval(x, v, s); ...
        'optimplotx', @(x, v, s) plot_x(x, v, s); ...
        'optimplotfirstorderopt', @(x, v, s) plot_firstorderopt(x, v, s); ...
        'optimplotstepsize', @(x, v, s) plot_stepsize(x, v, s)};
row = find(strcmp(name, ours(:, 1)));
if ~isempty(row) && exist(name) == 0 %#ok<EXIST>
    h = ours{row, 2};           % the host has none: ours
    return;
end
if isa(v, 'function_handle')
    h = v;
    return;
end
if exist(name) == 0 %#ok<EXIST>
    error('lbfgs_minimize:badOption', '%s: there is no function named %s.', option, name);
end
h = str2func(name);
end

function stop = observe(x, g, d, values, state, outfuns, plotfcns, fig, shape, display, ...
                        before, started)
% Called by the loop at 'init' (state 0), after each iteration (1) and at
% 'done' (2): values = [iteration funccount fval firstorderopt stepsize
% lssteplength], funccount the loop's calls of fun, after the before made
% ahead of the run.
values(2) = before + values(2);
if strcmp(display, 'iter')
    show_run('iter', state, values);
elseif strcmp(display, 'progress')
    show_progress(state, values, toc(started));
end
t = [];
if state == 1
    t = values(6);
else
    d = [];
end
optim = struct('iteration', values(1), 'funccount', values(2), 'fval', values(3), ...
               'firstorderopt', values(4), 'stepsize', values(5), ...
               'gradient', reshape(g, shape), 'searchdirection', d, 'lssteplength', t);
% 'init' is followed by 'iter' at iteration 0, so that a history holds x0.
states = {{'init', 'iter'}, {'iter'}, {'done'}};
stop = false;
for s = states{state + 1}
    stop = call_each(outfuns, [], x, optim, s{1}) || stop;
    stop = call_each(plotfcns, fig, x, optim, s{1}) || stop;
end
stop = double(stop);
end

function stop = call_each(fns, fig, x, optim, state)
% Every function is called; any true stop ends the run. A plot function
% draws in the run's figure, in axes of its own where there are several.
stop = false;
for k = 1:numel(fns)
    if ~isempty(fig)
        if ~ishandle(fig)
            continue;               % the user closed the run's figure
        end
        set(0, 'CurrentFigure', fig);
        if numel(fns) > 1
            subplot(numel(fns), 1, k);
        end
    end
    stop_k = fns{k}(x, optim, state);
    stop = stop || (~isempty(stop_k) && all(stop_k(:)));
end
end

function show_progress(state, values, now)
% Display 'progress'. Its state lives here between the loop's calls; a
% clear inside fun only forgets when the last line was printed, so the
% next line comes at once, and the clock is the observer's own.
persistent progress
optim = struct('iteration', values(1), 'funccount', values(2), 'fval', values(3), ...
               'firstorderopt', values(4));
if state == 0 || isempty(progress)
    progress = progress_display([], 'init', optim, 0);
end
phases = {'iter', 'iter', 'done'};
progress = progress_display(progress, phases{state + 1}, optim, now);
if state == 2
    progress = [];
end
end
