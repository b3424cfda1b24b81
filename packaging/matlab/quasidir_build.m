function quasidir_build()
% QUASIDIR_BUILD  Build the quasidir module from the sources in src/.
%   quasidir_build() compiles the sources in the src folder beside this
%   file with the mex command of the host that runs it, and writes the
%   module beside this file as quasidir.<mexext>: quasidir.mexw64 in MATLAB
%   on Windows, quasidir.mexa64 in MATLAB on Linux, quasidir.mexmaca64 in
%   MATLAB on Apple silicon, quasidir.mex in GNU Octave. It replaces a
%   module of that name. It also writes private/fixed_dot.<mexext>, the
%   in-order inner products, and private/lbfgs_driver.<mexext>, the loop of
%   lbfgs_minimize. Then run quasidir_selftest on what it built.
%
%   Flags: the sources need C++17, and no fused multiply-add may be formed.
%     GCC or Clang (Linux, macOS, MinGW-w64 on Windows):
%       -std=c++17 -ffp-contract=off
%     Microsoft Visual C++ (untested: no MSVC on the machine that builds
%     and tests the packages):
%       /std:c++17 /fp:precise
%   In MATLAB it passes -compatibleArrayDims, since the gateway calls the
%   32-bit dimension functions (mxGetDimensions_700,
%   mxCreateNumericArray_700) by name, and compiles src/matlab_entry.cpp,
%   MATLAB's entry. In GNU Octave it compiles src/octave_adapter.cpp in its
%   place, which provides those two functions on Octave's own API, and
%   scratch memory that stays warm between calls. The sources
%   include no MATLAB header, and they refuse to compile with -ffast-math
%   or /fp:fast, which would change the bits.
%
%   Example:
%     quasidir_build
%     ok = quasidir_selftest()
%
%   See also QUASIDIR, QUASIDIR_SELFTEST.

here = fileparts(mfilename('fullpath'));
src = fullfile(here, 'src');
% The core and the gateway, with one host's entry: MATLAB's mexFunction,
% or in Octave the adapter in its place.
sources = {fullfile(src, 'two_loop.cpp'), fullfile(src, 'quasidir_mex.cpp')};
% private/fixed_dot: inner products in the core's order; private/lbfgs_driver:
% lbfgs_minimize's loop.
fixed_dot_sources = {fullfile(src, 'fixed_dot.cpp'), fullfile(src, 'fixed_dot_mex.cpp')};
driver_sources = {fullfile(src, 'minimize.cpp'), fullfile(src, 'line_search.cpp'), ...
                  fullfile(src, 'two_loop.cpp'), fullfile(src, 'lbfgs_driver_mex.cpp')};
matlab_entry = fullfile(src, 'matlab_entry.cpp');
octave_entry = fullfile(src, 'octave_adapter.cpp');
gnu_flags = '-std=c++17 -ffp-contract=off';
if exist('OCTAVE_VERSION', 'builtin') ~= 0
    % Octave's mex takes its flags from the environment, and leaves its
    % object files in the current folder: build in a folder of its own.
    old_flags = getenv('CXXFLAGS');
    setenv('CXXFLAGS', [strtrim(mkoctfile('-p', 'CXXFLAGS')) ' ' gnu_flags]);
    work = tempname();
    mkdir(work);
    back = cd(work);
    cleanup = onCleanup(@() restore(back, work, old_flags));
    % On ELF systems the module exports mexFunction alone, so that its
    % mxCalloc and mxFree calls reach the adapter's own.
    flags = {};
    if isunix() && ~ismac()
        flags{end + 1} = ['-Wl,--version-script=' fullfile(src, 'octave_exports.map')];
    end
    mex('-o', fullfile(here, 'quasidir'), ['-I' src], flags{:}, sources{:}, octave_entry);
    mex('-o', fullfile(here, 'private', 'fixed_dot'), ['-I' src], flags{:}, ...
        fixed_dot_sources{:}, octave_entry);
    mex('-o', fullfile(here, 'private', 'lbfgs_driver'), ['-I' src], flags{:}, ...
        driver_sources{:}, octave_entry);
else
    if is_msvc()
        warning('quasidir_build:untestedCompiler', ...
                ['Building with Microsoft Visual C++ (/std:c++17 /fp:precise) has not ' ...
                 'been tested. Run quasidir_selftest on the module.']);
        flags = 'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise';
    else
        flags = ['CXXFLAGS=$CXXFLAGS ' gnu_flags];
    end
    mex('-compatibleArrayDims', '-outdir', here, '-output', 'quasidir', flags, ...
        ['-I' src], sources{:}, matlab_entry);
    mex('-compatibleArrayDims', '-outdir', fullfile(here, 'private'), '-output', 'fixed_dot', ...
        flags, ['-I' src], fixed_dot_sources{:}, matlab_entry);
    mex('-compatibleArrayDims', '-outdir', fullfile(here, 'private'), '-output', ...
        'lbfgs_driver', flags, ['-I' src], driver_sources{:}, matlab_entry);
end
% A quasidir called before the build left the help file in the path
% cache; without a rehash the self-test that follows would still find it.
clear('quasidir', 'fixed_dot', 'lbfgs_driver');
rehash();
fprintf('quasidir_build: built %s, %s and %s\n', fullfile(here, ['quasidir.' mexext]), ...
        fullfile(here, 'private', ['fixed_dot.' mexext]), ...
        fullfile(here, 'private', ['lbfgs_driver.' mexext]));
end

function yes = is_msvc()
% Whether MATLAB's mex is set up for Microsoft Visual C++.
yes = false;
try
    compiler = mex.getCompilerConfigurations('C++', 'Selected');
    yes = ~isempty(compiler) && ~isempty(strfind(compiler(1).Manufacturer, 'Microsoft'));
catch
    % No compiler configuration to ask: take it for GCC or Clang.
end
end

function restore(back, work, old_flags)
cd(back);
rmdir(work, 's');
if isempty(old_flags)
    unsetenv('CXXFLAGS');
else
    setenv('CXXFLAGS', old_flags);
end
end
