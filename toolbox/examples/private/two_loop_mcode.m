function r = two_loop_mcode(v, S, Y, gamma)
% TWO_LOOP_MCODE  The two-loop recursion in plain m-code, as it is usually
%   written: r = H*v for the L-BFGS pairs in the columns of S and Y (oldest
%   first) and H0 = gamma*I. Its inner products go through BLAS, so its
%   bits depend on the machine and the library; quasidir's do not.
m = size(S, 2);
rho = zeros(m, 1);
alpha = zeros(m, 1);
q = v(:);
for i = m:-1:1
    rho(i) = 1 / (Y(:, i)' * S(:, i));
    alpha(i) = rho(i) * (S(:, i)' * q);
    q = q - alpha(i) * Y(:, i);
end
r = gamma * q;
for i = 1:m
    beta = rho(i) * (Y(:, i)' * r);
    r = r + (alpha(i) - beta) * S(:, i);
end
end
