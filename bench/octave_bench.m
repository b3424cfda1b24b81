function octave_bench(outdir)
% OCTAVE_BENCH  quasidir called from Octave, against its floor and against
%   the m-code two-loop, for m = 1, 10, 50 and n = 10 ... 10^6.
%   The floor is what a call cannot avoid: an empty MEX call with the same
%   four inputs that returns an n-by-1 double (empty_call), the core alone
%   on scratch that stays warm, and memset of the scratch bytes in warm
%   memory (both timed inside core_time). Prints the median call of each in
%   microseconds as a Markdown table, with the module over the floor, the
%   minor page faults per module call (minor_faults, from getrusage), the
%   m-code over the module and the literal module over the module, and
%   plots the module over the floor and the m-code over the module against
%   n into outdir/octave_bench.png.
%   The probes and the literal module are in build/bench-octave.
if nargin < 1
    outdir = pwd;
end
% The demo's private helpers: the m-code two-loop and the plot set-up. A
% handle made inside a private folder stays valid outside it.
here = pwd();
root = fileparts(which('lbfgs_minimize'));
cd(fullfile(root, 'examples', 'private'));
two_loop_mcode = @two_loop_mcode;
prepare = @prepare_plots;
cd(here);
prepare(outdir);

ms = [1 10 50];
ns = 10 .^ (1:6);
% Columns: empty call, core, memset, floor, module, faults per module call,
% m-code, literal module; seconds.
rows = zeros(numel(ms) * numel(ns), 8);
shapes = zeros(size(rows, 1), 2);
row = 0;
for m = ms
    for n = ns
        row = row + 1;
        [v, S, Y, gamma] = optimiser_pairs(n, m, 7);
        [core, zeroing] = core_time(v, S, Y, gamma);
        calls = {@() empty_call(v, S, Y, gamma), @() quasidir(v, S, Y, gamma), ...
                 @() two_loop_mcode(v, S, Y, gamma), @() quasidir_literal(v, S, Y, gamma)};
        [t, faults] = interleaved(calls, 2);
        rows(row, :) = [t(1), core, zeroing, t(1) + core + zeroing, t(2), faults, t(3), t(4)];
        shapes(row, :) = [n, m];
    end
end

fprintf('\nCalls from Octave, median call in microseconds\n\n');
fprintf(['| n | m | empty call | core | memset | floor | module | module/floor | ', ...
         'faults/call | m-code | m-code/module | literal/module |\n']);
fprintf('|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n');
for k = 1:size(rows, 1)
    r = rows(k, :);
    fprintf('| %s | %d | %s | %s | %s | %s | %s | %.2f | %.1f | %s | %.1f | %.2f |\n', ...
            grouped(shapes(k, 1)), shapes(k, 2), us(r(1)), us(r(2)), us(r(3)), us(r(4)), ...
            us(r(5)), r(5) / r(4), r(6), us(r(7)), r(7) / r(5), r(8) / r(5));
end

figure('visible', 'off', 'position', [0, 0, 1000, 440]);
ratios = {rows(:, 5) ./ rows(:, 4), rows(:, 7) ./ rows(:, 5)};
labels = {'quasidir / floor', 'm-code two-loop / quasidir'};
styles = {'s-', 'o-', 'd-'};
for p = 1:2
    subplot(1, 2, p);
    hold on;
    for j = 1:numel(ms)
        pick = shapes(:, 2) == ms(j);
        plot(ns, ratios{p}(pick), styles{j});
    end
    set(gca, 'xscale', 'log', 'xtick', ns, 'fontsize', 9, 'xticklabel', ...
        arrayfun(@(k) sprintf('10^%d', k), log10(ns), 'UniformOutput', false));
    if p == 2
        set(gca, 'yscale', 'log');
    end
    xlim([ns(1) / 2, ns(end) * 2]);
    xlabel('n (rows)');
    ylabel(labels{p});
    grid on;
end
legend(arrayfun(@(m) sprintf('m = %d', m), ms, 'UniformOutput', false), 'location', 'northeast');
legend('boxoff');
png = fullfile(outdir, 'octave_bench.png');
print(png, '-dpng', '-S1000,440');
close;
fprintf('\nplot: %s\n', png);
end

function [typical, faults] = interleaved(calls, counted)
% The median seconds per call of each function in calls, in steady state:
% the functions take turns in rounds, after a warm-up round, and each turn
% is an untimed call and then a timed batch of calls of at least about
% 2 ms, so that no function pays for the caches another one left.
% faults: the median minor page faults per call of calls{counted}.
calls{counted}();
started = tic;
calls{counted}();
batch = max(1, ceil(2e-3 / toc(started)));
rounds = 7;
per = zeros(rounds, numel(calls));
faulted = zeros(rounds, 1);
for r = 0:rounds
    for j = 1:numel(calls)
        f = calls{j};
        f();
        before = minor_faults();
        started = tic;
        for k = 1:batch
            f();
        end
        elapsed = toc(started);
        after = minor_faults();
        if r > 0
            per(r, j) = elapsed / batch;
            if j == counted
                faulted(r) = (after - before) / batch;
            end
        end
    end
end
typical = median(per, 1);
faults = median(faulted);
end

function s = us(seconds)
% Microseconds, with three significant digits or more.
x = 1e6 * seconds;
if x < 10
    s = sprintf('%.2f', x);
elseif x < 100
    s = sprintf('%.1f', x);
else
    s = grouped(round(x));
end
end

function s = grouped(x)
% An integer with thousands separators.
s = sprintf('%d', x);
for k = numel(s) - 3:-3:1
    s = [s(1:k), ',', s(k + 1:end)];
end
end
