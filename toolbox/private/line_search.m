function [p, used, status, trials] = line_search(phi, p0, budget, moves)
% LINE_SEARCH  A step along a descent direction that meets the strong Wolfe
%   conditions f(t) <= f(0) + c1*t*f'(0) and |f'(t)| <= c2*|f'(0)|, with
%   c1 = 1e-4 and c2 = 0.9, by bracketing (t = 1, 2, 4, ...) and safeguarded
%   cubic interpolation.
%   phi      in   p = phi(t): the point at step t, a struct with fields t, f,
%                 g, dg (the slope f'(t)) and ok (f and g are finite)
%   p0       in   the point at t = 0, fields as above, p0.dg < 0
%   budget   in   most calls of phi; at most 30 are made
%   moves    in   moves(t) is false once the step t no longer changes x
%   p        out  the point taken; p0 when status is not 'ok'
%   used     out  calls of phi made
%   status   out  'ok'; 'noise' when f and the slope's prediction were both
%                 within the rounding of f(0); 'still' when the steps left
%                 to try no longer change x; 'budget' when the budget ran
%                 out; 'nonfinite' when no trial was finite; 'failed'
%   trials   out  the steps tried, in order
c1 = 1e-4;
c2 = 0.9;
most = min(budget, 30);
used = 0;
trials = zeros(1, 0);
status = 'failed';
seen_finite = false;
best = p0;
prev = p0;
lo = [];
hi = [];
t = 1;
while used < most
    if ~moves(t)
        status = 'still';
        break;
    end
    p = phi(t);
    used = used + 1;
    trials(end + 1) = t; %#ok<AGROW>
    if ~p.ok
        % Too far: come back towards the last good point.
        t = prev.t + (t - prev.t) / 4;
        continue;
    end
    seen_finite = true;
    if p.f < best.f
        best = p;
    end
    if at_noise(p, p0)
        status = 'noise';
        break;
    end
    if p.f > p0.f + c1 * t * p0.dg || p.f >= p0.f || (prev.t > 0 && p.f >= prev.f)
        lo = prev;
        hi = p;
        break;
    end
    if abs(p.dg) <= -c2 * p0.dg
        status = 'ok';
        return;
    end
    if p.dg >= 0
        lo = p;
        hi = prev;
        break;
    end
    prev = p;
    t = 2 * t;
end
% The minimiser lies between lo, the lower point of the bracket, and hi.
while ~isempty(lo) && used < most
    if abs(hi.t - lo.t) <= eps * max(1, abs(lo.t))
        break;
    end
    t = cubic_step(lo.t, lo.f, lo.dg, hi.t, hi.f, hi.dg);
    if ~moves(t)
        status = 'still';
        break;
    end
    p = phi(t);
    used = used + 1;
    trials(end + 1) = t; %#ok<AGROW>
    if ~p.ok
        hi = struct('t', t, 'f', Inf, 'g', [], 'dg', 0, 'ok', false);
        continue;
    end
    seen_finite = true;
    if p.f < best.f
        best = p;
    end
    if at_noise(p, p0)
        status = 'noise';
        break;
    end
    if p.f > p0.f + c1 * t * p0.dg || p.f >= p0.f || p.f >= lo.f
        hi = p;
    else
        if abs(p.dg) <= -c2 * p0.dg
            status = 'ok';
            return;
        end
        if p.dg * (hi.t - lo.t) >= 0
            hi = lo;
        end
        lo = p;
    end
end
% No Wolfe point: the lowest point found, if it decreases f enough.
if best.t > 0 && best.f <= p0.f + c1 * best.t * p0.dg
    p = best;
    status = 'ok';
    return;
end
p = p0;
if ~seen_finite && used > 0
    status = 'nonfinite';
elseif strcmp(status, 'noise') || strcmp(status, 'still')
    return;
elseif used >= budget
    status = 'budget';
end
end

function yes = at_noise(p, p0)
% The change in f, and the change that the slope predicts, are both within
% the rounding of f(0).
noise = 4 * eps * abs(p0.f);
yes = abs(p.f - p0.f) <= noise && abs(p.t * p0.dg) <= noise;
end
