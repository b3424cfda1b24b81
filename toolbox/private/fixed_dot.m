function r = fixed_dot(a, b)
% FIXED_DOT  r = sum over j of a(j)*b(j), summed in row order from +0.0.
%   a, b   in   real double columns of the same length n
%   r      out  real double scalar; +0.0 when n = 0
%   Each product is rounded, then added in order j = 1, ..., n, as the
%   core's inner products are, so r does not depend on the BLAS or on the
%   number of threads.
%
%   The compiled fixed_dot beside this file (fixed_dot.mex in Octave,
%   fixed_dot.mexa64 or fixed_dot.mexw64 in MATLAB) shadows it; it checks
%   its arguments (fixed_dot:inputCount, fixed_dot:notRealDouble,
%   fixed_dot:notColumn, fixed_dot:lengthMismatch). This file is the
%   fallback where no module was built. In Octave, sum is a loop in row
%   order from +0.0, so the fallback gives the same bits; it checks nothing,
%   since its one caller passes columns of equal length. MATLAB's sum may
%   use several threads in an order it does not document, so there the
%   fallback refuses: run quasidir_build.
r = sum(a .* b);
if exist('OCTAVE_VERSION', 'builtin') == 0
    error('fixed_dot:noModule', ['The compiled fixed_dot is missing from %s: ' ...
          'run quasidir_build.'], fileparts(mfilename('fullpath')));
end
end
