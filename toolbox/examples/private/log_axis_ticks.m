function log_axis_ticks(axis_name, values)
% LOG_AXIS_TICKS  Ticks at the powers of ten that values span on a log axis
%   ('x' or 'y'), labelled 10^k without zero-padded exponents.
values = values(isfinite(values) & values > 0);
if isempty(values)
    return;
end
low = floor(log10(min(values)));
high = ceil(log10(max(values)));
step = max(1, ceil((high - low) / 8));
powers = low:step:high;
labels = cell(size(powers));
for k = 1:numel(powers)
    labels{k} = sprintf('10^{%d}', powers(k));
end
set(gca, [axis_name 'tick'], 10 .^ powers, [axis_name 'ticklabel'], labels);
end
