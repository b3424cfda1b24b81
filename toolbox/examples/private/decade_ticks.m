function decade_ticks(axis_name, exponents)
% DECADE_TICKS  Ticks at the powers of ten over the whole range of data
%   plotted as their log10 on the axis axis_name ('x' or 'y'): exponents
%   are those logarithms. The axis spans the data's decades, with a tick,
%   labelled 10^k, on every one of them or every few. Plotting the
%   logarithm on a linear axis, not the data on a log one, keeps the ticks
%   down to the smallest value: some toolkits (gnuplot's) drop ticks below
%   about 1e-15.
exponents = exponents(isfinite(exponents));
if isempty(exponents)
    return;
end
low = floor(min(exponents));
high = max(ceil(max(exponents)), low + 1);
step = max(1, ceil((high - low) / 10));
low = high - step * ceil((high - low) / step);
powers = low:step:high;
labels = cell(size(powers));
for k = 1:numel(powers)
    labels{k} = sprintf('10^{%d}', powers(k));
end
set(gca, [axis_name 'lim'], [low high], [axis_name 'tick'], powers, ...
    [axis_name 'ticklabel'], labels);
end
