#!/bin/sh
# A valgrind that cannot run Octave on this CPU: it dies of SIGILL, as
# valgrind does on an instruction that it does not know.
echo "vex amd64->IR: unhandled instruction bytes: 0xF 0x1 0xF9" >&2
kill -ILL $$
