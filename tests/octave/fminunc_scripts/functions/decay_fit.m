function [f, g] = decay_fit(p, t, y)
% The sum of squares of a decay model a*exp(-k*t) + c against data y, and
% its gradient in p = [a; k; c].
e = exp(-p(2) * t);
r = p(1) * e + p(3) - y;
f = sum(r.^2);
if nargout > 1
    g = 2 * [sum(r .* e); -p(1) * sum(r .* t .* e); sum(r)];
end
end
