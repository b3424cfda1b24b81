#!/usr/bin/env bash
# Installs the Octave package into a fresh temporary prefix with pkg install,
# loads it, and calls quasidir and its help from the installed package.
# Usage: check_package.sh <octave-cli> <package.tar.gz>
set -euo pipefail
octave=$1
tarball=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$octave" --no-gui --norc --no-history --eval "
  pkg prefix '$work/share' '$work/lib';
  pkg local_list '$work/octave_packages';
  pkg install '$tarball';
  pkg load quasidir;
  where = which ('quasidir');
  printf ('quasidir is %s\n', where);
  assert (strcmp (where(end-3:end), '.mex'));
  r = quasidir ([1; 2], [1; 0], [2; 1], 0.5);
  assert (typecast (r, 'uint64'), uint64 ([0x3FC0000000000000; 0x3FE8000000000000]));
  text = evalc ('help quasidir');
  assert (! isempty (strfind (text, 'r = quasidir(v, S, Y, gamma)')));
  assert (exist ('lbfgs_minimize') == 2);
  try
    quasidir (1, 2);
    error ('no error raised');
  catch err
    assert (err.identifier, 'quasidir:notEnoughInputs');
  end_try_catch
  printf ('1 passed, 0 failed\n');
"
