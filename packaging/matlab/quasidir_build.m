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
% or in Octave the adapter in its place. Names in src/: each mex call
% below runs in a folder of its own and names files by relative paths, so
% that no path with a space reaches a command line (Octave's mex leaves
% its output and object paths unquoted there).
sources = {'two_loop.cpp', 'quasidir_mex.cpp'};
% private/fixed_dot: inner products in the core's order; private/lbfgs_driver:
% lbfgs_minimize's loop.
fixed_dot_sources = {'fixed_dot.cpp', 'fixed_dot_mex.cpp'};
driver_sources = {'minimize.cpp', 'line_search.cpp', 'two_loop.cpp', 'lbfgs_driver_mex.cpp'};
matlab_entry = 'matlab_entry.cpp';
octave_entry = 'octave_adapter.cpp';
gnu_flags = '-std=c++17 -ffp-contract=off';
if exist('OCTAVE_VERSION', 'builtin') ~= 0
    % Octave's mex takes its flags from the environment, and leaves its
    % object files in the current folder: build in a folder of its own,
    % each source to an object there, then each module from the objects.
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
        copyfile(fullfile(src, 'octave_exports.map'), 'octave_exports.map');
        flags{end + 1} = '-Wl,--version-script=octave_exports.map';
    end
    every = unique([sources, fixed_dot_sources, driver_sources, {octave_entry}]);
    for k = 1:numel(every)
        mex('-c', ['-I' src], fullfile(src, every{k}));
    end
    modules = {'quasidir', '', sources; 'fixed_dot', 'private', fixed_dot_sources; ...
               'lbfgs_driver', 'private', driver_sources};
    for k = 1:size(modules, 1)
        objects = strrep([modules{k, 3}, {octave_entry}], '.cpp', '.o');
        built = [modules{k, 1} '.mex'];
        mex('-o', modules{k, 1}, flags{:}, objects{:});
        copyfile(built, fullfile(here, modules{k, 2}, built), 'f');
    end
else
    if is_msvc()
        warning('quasidir_build:untestedCompiler', ...
                ['Building with Microsoft Visual C++ (/std:c++17 /fp:precise) has not ' ...
                 'been tested. Run quasidir_selftest on the module.']);
        flags = 'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise';
    else
        flags = ['CXXFLAGS=$CXXFLAGS ' gnu_flags];
    end
    back = cd(src);
    cleanup = onCleanup(@() cd(back));
    mex('-compatibleArrayDims', '-outdir', '..', '-output', 'quasidir', flags, '-I.', ...
        sources{:}, matlab_entry);
    mex('-compatibleArrayDims', '-outdir', fullfile('..', 'private'), '-output', 'fixed_dot', ...
        flags, '-I.', fixed_dot_sources{:}, matlab_entry);
    mex('-compatibleArrayDims', '-outdir', fullfile('..', 'private'), '-output', ...
        'lbfgs_driver', flags, '-I.', driver_sources{:}, matlab_entry);
    clear('cleanup');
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
