## A stand-in for an optimoptions ('fminunc') object where the host has
## none: an object whose properties carry fminunc's names and defaults, as
## MATLAB's object shows them; the constructor takes name-value pairs.
classdef fminunc_options
  properties
    Algorithm = "quasi-newton";
    CheckGradients = false;
    Display = "final";
    FiniteDifferenceStepSize = "sqrt(eps)";
    FiniteDifferenceType = "forward";
    FunctionTolerance = 1e-6;
    HessianApproximation = "bfgs";
    MaxFunctionEvaluations = "100*numberOfVariables";
    MaxIterations = 400;
    ObjectiveLimit = -1e20;
    OptimalityTolerance = 1e-6;
    OutputFcn = [];
    PlotFcn = [];
    SpecifyObjectiveGradient = false;
    StepTolerance = 1e-6;
    TypicalX = "ones(numberOfVariables,1)";
    UseParallel = false;
  endproperties
  methods
    function obj = fminunc_options (varargin)
      for k = 1:2:numel (varargin)
        obj.(varargin{k}) = varargin{k + 1};
      endfor
    endfunction
  endmethods
endclassdef
