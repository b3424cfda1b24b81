function octave_bench(outdir)
% OCTAVE_BENCH  quasidir against the m-code two-loop and the step-by-step
%   module, called from Octave, for m = 10 and n = 10^2 ... 10^6. Prints the
%   median call for each, the ratios, and quasidir's fastest call, and plots
%   the medians against n into outdir/octave_bench.png. The fastest and the
%   median call differ mostly by what the host's allocator does with the
%   scratch of each call.
if nargin < 1
    outdir = pwd;
end
% The benchmark uses the toolbox's private helpers: the m-code two-loop and
% the demo's plot set-up.
here = pwd();
root = fileparts(which('lbfgs_minimize'));
cd(fullfile(root, 'private'));
two_loop_mcode = @two_loop_mcode;
cd(fullfile(root, 'examples', 'private'));
prepare = @prepare_plots;
cd(here);
prepare(outdir);
warning('off', 'Octave:negative-data-log-axis');   % the bars' ends on log axes
m = 10;
ns = 10 .^ (2:6);
names = {'quasidir', 'm-code', 'literal module'};
times = zeros(numel(ns), 3);
spread = zeros(numel(ns), 3, 2);    % fastest and slowest call
best = zeros(numel(ns), 1);
for k = 1:numel(ns)
    n = ns(k);
    [v, S, Y, gamma] = optimiser_pairs(n, m, 7);
    [times(k, 1), spread(k, 1, 1), spread(k, 1, 2)] = timed(@() quasidir(v, S, Y, gamma));
    [times(k, 2), spread(k, 2, 1), spread(k, 2, 2)] = timed(@() two_loop_mcode(v, S, Y, gamma));
    [times(k, 3), spread(k, 3, 1), spread(k, 3, 2)] = timed(@() quasidir_literal(v, S, Y, gamma));
    best(k) = spread(k, 1, 1);
end
v0 = zeros(0, 1);
S0 = zeros(0, m);
empty_call = timed(@() quasidir(v0, S0, S0, 1));

fprintf('\nCalls from Octave, m = %d, median call in microseconds\n', m);
fprintf('%9s %12s %12s %15s %14s %16s %17s\n', 'n', names{:}, 'm-code/quasi', ...
        'literal/quasi', 'quasidir fastest');
for k = 1:numel(ns)
    fprintf('%9d %12.1f %12.1f %15.1f %14.2f %16.2f %17.1f\n', ns(k), 1e6 * times(k, :), ...
            times(k, 2) / times(k, 1), times(k, 3) / times(k, 1), 1e6 * best(k));
end
fprintf('a call with n = 0 (host overhead alone): %.1f microseconds\n', 1e6 * empty_call);

figure('visible', 'off');
hold on;
styles = {'o-', 's-', 'd-'};
for r = 1:3
    % The median, with a bar from the fastest to the slowest call.
    errorbar(ns, 1e6 * times(:, r), 1e6 * (times(:, r) - spread(:, r, 1)), ...
             1e6 * (spread(:, r, 2) - times(:, r)), styles{r});
end
set(gca, 'xscale', 'log', 'yscale', 'log', 'xtick', ns, ...
    'xticklabel', arrayfun(@(k) sprintf('10^{%d}', k), log10(ns), 'UniformOutput', false));
xlim([ns(1) / 2, ns(end) * 2]);
xlabel('n (rows)');
ylabel('microseconds per call (median; bars: fastest to slowest)');
legend(names, 'location', 'northwest');
title(sprintf('H*v from Octave, m = %d', m));
grid on;
png = fullfile(outdir, 'octave_bench.png');
print(png, '-dpng');
close;
fprintf('plot: %s\n', png);
end

function [typical, fastest, slowest] = timed(f)
% The median, the fastest and the slowest of calls repeated for at least
% 0.3 s and 7 calls.
elapsed = [];
while sum(elapsed) < 0.3 || numel(elapsed) < 7
    started = tic;
    f();
    elapsed(end + 1) = toc(started); %#ok<AGROW>
end
typical = median(elapsed);
fastest = min(elapsed);
slowest = max(elapsed);
end
