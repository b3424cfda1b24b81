function varargout = quasidir(varargin)
% QUASIDIR  Multiply a vector by the L-BFGS inverse-Hessian approximation.
%
%   r = quasidir(v, S, Y, gamma) returns r = H*v, where H is the L-BFGS
%   approximation of the inverse Hessian built from the correction pairs in
%   the columns of S and Y and the initial matrix gamma*I, computed by the
%   two-loop recursion.
%
%   Inputs, all real, full double arrays:
%     v      vector of at least n elements; its first n are used, row or column
%     S      n-by-m matrix of steps s_i = x_{i+1} - x_i, one pair per column
%     Y      n-by-m matrix of gradient differences y_i = g_{i+1} - g_i
%     gamma  initial scaling (first element used), usually s'*y / (y'*y)
%            of the newest pair
%   Columns are ordered oldest first: column m is the newest pair. n and m
%   are taken from size(S); S may have m = 0 columns (then r = gamma*v), and
%   with n = 0 the result is zeros(0, 1). The result is always an n-by-1
%   column. Inputs after the fourth are ignored.
%
%   The sign is yours: for a search direction call d = -quasidir(g, S, Y, gamma).
%   Pairs are used as given: a pair with s'*y = 0 gives Inf or NaN, and one
%   with s'*y < 0 is not skipped, so skip such pairs before you store them.
%
%   Reproducible bit for bit: every product and sum is rounded on its own,
%   every inner product is summed in row order, with no fused multiply-add,
%   so r has the same bits on every machine and build: in MATLAB on Windows
%   (module quasidir.mexw64), MATLAB on Linux (quasidir.mexa64) and GNU
%   Octave (quasidir.mex). A NaN in r is NaN in the same places everywhere,
%   though its sign and payload are the machine's. (A BLAS-based m-code
%   two-loop is not reproducible: its sums depend on the CPU and the
%   library.) quasidir_selftest checks this on your machine.
%
%   Errors (error identifiers):
%     quasidir:notEnoughInputs  fewer than 4 inputs
%     quasidir:tooManyOutputs   more than 1 output asked for
%     quasidir:notRealDouble    an input is not a real, full double array
%     quasidir:tooFewElements   v has fewer than n, S or Y fewer than n*m
%                               elements, or gamma is empty while n > 0
%     quasidir:tooLarge         n*(m+1) exceeds 2147483647, or a dimension
%                               of S exceeds the 32-bit range
%     quasidir:outOfMemory      (GNU Octave) no memory for the call's scratch;
%                               MATLAB raises its own out-of-memory error
%     quasidir:noModule         the compiled module is missing: only this
%                               help file was found
%
%   Memory: each call takes 2*n*(m+1) + 3*m doubles of scratch from the host
%   and gives them back. The 3*m pair coefficients are taken even when n = 0:
%   a call with S of size 0-by-m costs 24*m bytes and time in m, although
%   its result is empty (m = 10^8 takes 2.4 GB). In GNU Octave the module keeps the blocks of its
%   last call, at most 1 GiB, so that the next call of the same size takes
%   no fresh memory; a smaller call gives the larger blocks back. To give
%   all of it back, call quasidir with no inputs and no outputs:
%     quasidir
%   or clear the module (clear quasidir). lbfgs_minimize, whose compiled
%   loop takes its own memory for a run, holds none of it. In MATLAB the
%   modules keep nothing between calls, and quasidir with no inputs does
%   nothing; with an output requested it is an error
%   (quasidir:notEnoughInputs) in both.
%
%   Example:
%     S = [1; 0];  Y = [2; 1];          % one pair, s'*y = 2
%     r = quasidir([1; 2], S, Y, 0.5)   % returns [0.125; 0.75]
%     quasidir(Y, S, Y, 0.5)            % secant property: returns S
%
%   See also QUASIDIR_SELFTEST, LBFGS_MINIMIZE.

% This file carries the help. The compiled module beside it, which MATLAB
% and Octave call in its place, is what runs: quasidir.mexw64 (MATLAB on
% Windows), quasidir.mexa64 (MATLAB on Linux) or quasidir.mex (GNU Octave).
% Only when the module is missing does this function run.
error('quasidir:noModule', ['quasidir: the compiled module quasidir.%s is not in %s, ' ...
      'where this help file is. Install the package made for this platform, or, ' ...
      'in a MATLAB zip''s folder, build the module with quasidir_build; then run ' ...
      'quasidir_selftest.'], mexext, fileparts(mfilename('fullpath')));
end

%!test
%! assert (quasidir ([1; 2], [1; 0], [2; 1], 0.5), [0.125; 0.75]);
%! assert (quasidir ([2; 1], [1; 0], [2; 1], 0.5), [1; 0]);
%!error id=quasidir:notEnoughInputs quasidir (1, 2)

%!demo
%! ## On a quadratic with Hessian A = diag ([2 8]), two pairs (s, A*s) along
%! ## the axes pin H to inv (A): the L-BFGS direction is the Newton step.
%! A = diag ([2 8]);
%! S = [1 0; 0 1];                   # oldest first
%! Y = A * S;
%! gamma = (S(:, 2)' * Y(:, 2)) / (Y(:, 2)' * Y(:, 2));
%! g = [1; 1];                       # the gradient at some x
%! d = -quasidir (g, S, Y, gamma)    # the L-BFGS search direction
%! newton = -A \ g                   # the same: [-0.5; -0.125]
