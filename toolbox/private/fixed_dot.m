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
%   its arguments and raises, with these identifiers:
%     fixed_dot:inputCount      not 2 inputs
%     fixed_dot:tooManyOutputs  more than 1 output asked for
%     fixed_dot:notRealDouble   an input is not a real, full double array
%     fixed_dot:notColumn       an input is not a column (n-by-1)
%     fixed_dot:lengthMismatch  a and b differ in length
%     quasidir:tooLarge         (GNU Octave) a dimension of an input exceeds
%                               2147483647
%   This file is the fallback where no module was built. In Octave, sum is
%   a loop in row order from +0.0, so the fallback gives the same bits; it
%   checks nothing, since its one caller passes columns of equal length.
%   MATLAB's sum may use several threads in an order it does not document,
%   so there the fallback refuses (fixed_dot:noModule): run quasidir_build.
r = sum(a .* b);
if exist('OCTAVE_VERSION', 'builtin') == 0
    error('fixed_dot:noModule', ['The compiled fixed_dot is missing from %s: ' ...
          'run quasidir_build.'], fileparts(mfilename('fullpath')));
end
end
