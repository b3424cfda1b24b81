function f = shifted_quartic(x)
% A smooth function with its minimum 0 at (1, -2, 3), and no gradient.
c = [1; -2; 3];
d = x(:) - c;
f = sum(d.^2) + sum(d.^4) + d(1)^2 * d(2)^2;
end
