function v = text_of(v)
% TEXT_OF  A MATLAB string scalar ("TolFun") as a char array; any other
%   value as it is. isa, not isstring, so that a stand-in string class can
%   test this where the host has no strings.
if isa(v, 'string') && isscalar(v)
    v = char(v);
end
end
