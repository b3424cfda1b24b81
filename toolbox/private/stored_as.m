function v = stored_as(v, kind)
% STORED_AS  An option's value as the run reads it, by kind: 1 a double,
%   2 Display ('none' is 'off'), 3 text in lower case, 4 on or off as
%   logical; 0 as it is.
if kind == 1
    if ~ischar(v)
        v = double(v);
    end
elseif kind == 2
    v = lower(v);
    if strcmp(v, 'none')
        v = 'off';
    end
elseif kind == 3
    v = lower(v);
elseif kind == 4
    v = (ischar(v) && strcmpi(v, 'on')) || (~ischar(v) && logical(v));
end
end

