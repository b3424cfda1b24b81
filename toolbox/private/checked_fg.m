function [f, g] = checked_fg(f, g, n)
% CHECKED_FG  fun's f and g as the loop takes them: a real double scalar
%   and a real double column of n, from any numeric or logical class, full
%   or sparse; anything else is lbfgs_minimize:badFunction. The loop calls
%   this only for an f or g that it cannot use as it is.
if ~(isnumeric(f) || islogical(f)) || ~isscalar(f) || ~isreal(f)
    error('lbfgs_minimize:badFunction', ...
          'fun must return a real scalar f; it returned a %s of size %s%s.', class(f), ...
          size_text(f), complex_text(f));
end
if ~(isnumeric(g) || islogical(g)) || numel(g) ~= n || ~isreal(g)
    error('lbfgs_minimize:badFunction', ...
          ['fun must return a real gradient g with numel(x) = %d elements; it returned ' ...
           'a %s of size %s%s.'], n, class(g), size_text(g), complex_text(g));
end
f = double(full(f));
g = double(full(g(:)));
end

function text = size_text(v)
text = sprintf('%dx', size(v));
text = text(1:end - 1);
end

function text = complex_text(v)
text = '';
if isnumeric(v) && ~isreal(v)
    text = ', complex';
end
end
