function s = fixed_order_sum(V)
% FIXED_ORDER_SUM  s(i) = the sum of row i of V, in one fixed order, by
%   elementwise additions alone: with h the half of the row length rounded
%   up, column k is added to column k + h (a zero column pads an odd
%   length, which changes no sum), and so on with the first half until one
%   column is left. Unlike sum and matrix products, whose order the host and
%   its BLAS choose, this gives the same bits in MATLAB and Octave, with any
%   BLAS and thread count. Columns are contiguous, so each step is a copy.
if size(V, 2) == 0
    s = zeros(size(V, 1), 1);
    return;
end
while size(V, 2) > 1
    h = ceil(size(V, 2) / 2);
    if 2 * h > size(V, 2)
        V(:, 2 * h) = 0;
    end
    V = V(:, 1:h) + V(:, h + 1:2 * h);
end
s = V;
end
