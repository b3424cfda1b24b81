function [t, f, g] = wolfe_line_search(fg, x, f0, g0, d)
% WOLFE_LINE_SEARCH  A step t along d that satisfies the strong Wolfe
%   conditions f(x + t*d) <= f0 + c1*t*g0'*d and |g'*d| <= c2*|g0'*d|,
%   by bracketing and cubic interpolation (Nocedal and Wright, Alg. 3.5-3.6).
c1 = 1e-4;
c2 = 0.9;
dg0 = g0' * d;
t_prev = 0;
f_prev = f0;
dg_prev = dg0;
t = 1;
for i = 1:60
    [f, g] = fg(x + t * d);
    dg = g' * d;
    if f > f0 + c1 * t * dg0 || (i > 1 && f >= f_prev)
        [t, f, g] = zoom(fg, x, d, f0, dg0, t_prev, f_prev, dg_prev, t, f, dg, c1, c2);
        return;
    end
    if abs(dg) <= -c2 * dg0
        return;
    end
    if dg >= 0
        [t, f, g] = zoom(fg, x, d, f0, dg0, t, f, dg, t_prev, f_prev, dg_prev, c1, c2);
        return;
    end
    t_prev = t;
    f_prev = f;
    dg_prev = dg;
    t = 2 * t;
end
end

function [t, f, g] = zoom(fg, x, d, f0, dg0, lo, flo, dglo, hi, fhi, dghi, c1, c2)
for i = 1:60
    t = cubic_step(lo, flo, dglo, hi, fhi, dghi);
    [f, g] = fg(x + t * d);
    dg = g' * d;
    if f > f0 + c1 * t * dg0 || f >= flo
        hi = t;
        fhi = f;
        dghi = dg;
    else
        if abs(dg) <= -c2 * dg0
            return;
        end
        if dg * (hi - lo) >= 0
            hi = lo;
            fhi = flo;
            dghi = dglo;
        end
        lo = t;
        flo = f;
        dglo = dg;
    end
    if abs(hi - lo) <= eps * max(1, abs(lo))
        break;
    end
end
% The interval has collapsed: take the best point found.
t = lo;
[f, g] = fg(x + t * d);
end

function t = cubic_step(a, fa, da, b, fb, db)
% Minimiser of the cubic through (a, fa, da) and (b, fb, db), kept inside
% the interval; bisection when the cubic is of no use.
d1 = da + db - 3 * (fa - fb) / (a - b);
disc = d1^2 - da * db;
t = (a + b) / 2;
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
