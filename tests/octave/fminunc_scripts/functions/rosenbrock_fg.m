function [f, g] = rosenbrock_fg(x)
% Rosenbrock's function, and its gradient when it is asked for.
f = 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
if nargout > 1
    g = [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1));
         200 * (x(2) - x(1)^2)];
end
end
