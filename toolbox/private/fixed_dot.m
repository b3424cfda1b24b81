function r = fixed_dot(a, b)
% FIXED_DOT  r = sum over j of a(j)*b(j), summed in row order from +0.0.
%   a, b   in   real double columns of the same length n
%   r      out  real double scalar; +0.0 when n = 0
%   Each product is rounded, then added in order j = 1, ..., n, as the
%   core's inner products are, so r does not depend on the BLAS.
r = sum(a .* b);
end
