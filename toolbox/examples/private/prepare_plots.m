function prepare_plots(outdir)
% PREPARE_PLOTS  Make the folder for the plots, and let Octave draw them
%   without a display (through gnuplot), as in a terminal or under CI.
if ~exist(outdir, 'dir')
    mkdir(outdir);
end
if exist('OCTAVE_VERSION', 'builtin') ~= 0 && isempty(getenv('DISPLAY'))
    warning('off', 'Octave:gnuplot-graphics');
    graphics_toolkit('gnuplot');
end
end
