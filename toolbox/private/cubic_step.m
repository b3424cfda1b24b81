function t = cubic_step(a, fa, da, b, fb, db)
% CUBIC_STEP  The minimiser of the cubic through (a, fa) and (b, fb) with
%   slopes da and db there, if it lies at least a tenth of the interval
%   from both ends; otherwise (or when the cubic has no minimiser, or fb is
%   not finite) the midpoint, so that each step cuts the bracket.
t = (a + b) / 2;
if ~isfinite(fb)
    return;
end
d1 = da + db - 3 * (fa - fb) / (a - b);
disc = d1^2 - da * db;
if disc >= 0
    d2 = sign(b - a) * sqrt(disc);
    c = b - (b - a) * (db + d2 - d1) / (db - da + 2 * d2);
    lo = min(a, b);
    hi = max(a, b);
    margin = 0.1 * (hi - lo);
    if isfinite(c) && c >= lo + margin && c <= hi - margin
        t = c;
    end
end
end
