## A stand-in for MATLAB's string scalar where the host has none: char ()
## gives its text, as MATLAB's does.
classdef string
  properties
    text = "";
  endproperties
  methods
    function obj = string (text)
      obj.text = text;
    endfunction
    function text = char (obj)
      text = obj.text;
    endfunction
  endmethods
endclassdef
