function u = portable_uniform(seed, count)
% PORTABLE_UNIFORM  count doubles in (-1, 1), the same bits in every host
%   and language: splitmix64 from seed (an integer from 0 to 2^53), each
%   output's top 53 bits scaled by 2^-53, negated when its lowest bit is
%   set. The test library's C++ generator gives the same sequence. The
%   64-bit words are held as four 16-bit limbs in doubles, because integer
%   types saturate in m-code instead of wrapping; every intermediate is an
%   integer below 2^53, so each step is exact.
golden = limbs_of([40503 31161 32586 31765]);   % 0x9E3779B97F4A7C15, high limb first
mix1 = limbs_of([48984 18285 7396 58809]);    % 0xBF58476D1CE4E5B9
mix2 = limbs_of([38096 18875 4913 4587]);      % 0x94D049BB133111EB
start = zeros(1, 4);
rest = seed;
for j = 1:4
    start(j) = mod(rest, 65536);
    rest = floor(rest / 65536);
end
u = zeros(count, 1);
chunk = 2^18;               % bounds the memory of the limb arrays
for first = 1:chunk:count
    k = (first:min(count, first + chunk - 1))';
    % The k-th state is seed + k * golden (mod 2^64); k < 2^32.
    z = carry(repmat(start, numel(k), 1) + k * golden);
    z = bitxor(z, shift_right(z, 30));
    z = times_mod(z, mix1);
    z = bitxor(z, shift_right(z, 27));
    z = times_mod(z, mix2);
    z = bitxor(z, shift_right(z, 31));
    top = floor(z(:, 1) / 2048) + z(:, 2) * 32 + z(:, 3) * 2^21 + z(:, 4) * 2^37;
    v = top * 2^-53;
    odd = mod(z(:, 1), 2) == 1;
    v(odd) = -v(odd);
    u(k) = v;
end
end

function L = limbs_of(high_first)
L = high_first(end:-1:1);
end

function z = carry(z)
% Limbs back to 0..65535, the carry out of the top limb dropped (mod 2^64).
for j = 1:3
    c = floor(z(:, j) / 65536);
    z(:, j) = z(:, j) - c * 65536;
    z(:, j + 1) = z(:, j + 1) + c;
end
z(:, 4) = mod(z(:, 4), 65536);
end

function r = shift_right(z, bits)
q = floor(bits / 16);
p = bits - 16 * q;
r = zeros(size(z));
for j = 1:4 - q
    low = floor(z(:, j + q) / 2^p);
    high = 0;
    if j + q + 1 <= 4
        high = mod(z(:, j + q + 1), 2^p) * 2^(16 - p);
    end
    r(:, j) = low + high;
end
end

function r = times_mod(z, c)
% z * c mod 2^64: each partial product is below 2^32, each column sum below 2^35.
r = zeros(size(z));
for j = 1:4
    for a = 1:j
        r(:, j) = r(:, j) + z(:, a) * c(j - a + 1);
    end
    if j < 4
        h = floor(r(:, j) / 65536);
        r(:, j) = r(:, j) - h * 65536;
        r(:, j + 1) = r(:, j + 1) + h;
    end
end
r(:, 4) = mod(r(:, 4), 65536);
end
