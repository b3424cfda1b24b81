% A function of two variables with no gradient, and the default options.
fun = @(x) 3*x(1)^2 + 2*x(1)*x(2) + x(2)^2 - 4*x(1) + 5*x(2);
x0 = [1, 1];
[x, fval, exitflag, output] = lbfgs_minimize(fun, x0)
