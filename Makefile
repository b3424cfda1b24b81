# Conventional entry points around the CMake presets (CMakePresets.json).
#   make          build everything: the default build, the Windows module, the AArch64 build
#   make test     install what is missing, build, run every suite and variant
#   make native   the Octave module alone (no MATLAB modules, no Wine)
#   make test-<preset>   one preset's build and suites: test-default, test-native, ...
#   make octave-package, windows-package, linux-package   the packages, in build/
#   make release  the three packages and SHA256SUMS in build/release/, each self-tested
#   make bench    the C++ and the Octave benchmarks; tables to docs/benchmark-results.md
#   make demo     the L-BFGS example in Octave
#   make fuzz     fuzz the gateway, the Octave adapter and the self-test's reader of golden
#                 files, for FUZZ_SECONDS each (default 300)
#   make golden   rewrite toolbox/quasidir_golden.txt from its generators
JOBS ?= $(shell nproc)
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)

# The configure presets that make targets of their own: each is configured
# and built, in build/, build/native (the Octave module and its tests, on
# Octave and a compiler only), build/windows (quasidir.mexw64, cross-built
# with MinGW-w64) and build/aarch64 (the core, the gateway and their suites
# for 64-bit ARM Linux).
PRESETS := default native windows aarch64

# The build variants are the configure presets that inherit "variant".
VARIANTS := $(shell python3 -c 'import json; \
    print(" ".join(p["name"] for p in json.load(open("CMakePresets.json"))["configurePresets"] \
                   if p.get("inherits") == "variant"))')

FUZZ_SECONDS ?= 300
# Debian's Python, which has python3-scipy; a python3 earlier on PATH may not.
BENCH_PYTHON ?= /usr/bin/python3
OCTAVE_RUN := scripts/octave-run

.PHONY: all $(PRESETS) $(addprefix test-,$(PRESETS)) deps deps-demo test test-variants \
        bench fuzz demo golden octave-package windows-package linux-package release clean

all: default windows aarch64

deps:
	scripts/install-deps

deps-demo:
	scripts/install-deps demo

# Each of PRESETS: configured, then built. A cross build whose compiler or
# tools this machine lacks (scripts/cross-tools) is skipped with a message,
# and so are its suites.
$(PRESETS):
	@status=0; missing=$$(scripts/cross-tools $@) || status=$$?; \
	if [ $$status = 0 ]; then \
	    set -x; cmake --preset $@ && cmake --build --preset $@; \
	elif [ $$status = 1 ]; then \
	    echo "SKIPPED: the $@ build: no $$missing on this machine"; \
	else \
	    exit $$status; \
	fi

test: deps
	$(MAKE) all
	$(MAKE) test-default
	$(MAKE) test-windows
	$(MAKE) test-aarch64
	$(MAKE) test-variants

# test-<preset>: the preset's build, then its suites; Windows under Wine,
# in a prefix inside build/windows, AArch64 under qemu-aarch64 (each
# skipped with a message where its emulator cannot run here).
$(addprefix test-,$(PRESETS)): test-%: %
	scripts/run-suites $*

# The whole suite again under each compiler and optimisation level, and
# with the sanitizers.
test-variants:
	set -e; for v in $(VARIANTS); do cmake --workflow --preset $$v; done

# The C++ benchmark, the core beside the C and C++ L-BFGS libraries where
# they are installed, the core of each compiler and flags at four placements
# (bench/bench_placement.cpp), the same product timed from Octave, lbfgs_minimize
# against fminunc on the standard test problems, and the false claims of
# convergence of each solver (bench/false_claims.m), the time to the
# answer against L-BFGS-B on large problems, and the solvers' own time per
# call of f and lbfgs_minimize's page faults per iteration
# (bench/own_time.m), and the fixed cost of a call at n = 2 against
# L-BFGS-B's, with the first call in a fresh Octave against a warm one
# (bench/fixed_cost.m), and the peak memory of a run at n = 10^6 beside
# L-BFGS-B's (bench/peak_memory.py), with one BLAS thread.
# SciPy comes from Debian's python3-scipy (scripts/install-deps bench), so
# the system interpreter runs the peer.
BENCH_PROBLEMS := $(CURDIR)/build/bench/problems
BENCH_CLAIMS := $(CURDIR)/build/bench/false_claims
# Runs of each solver per problem in the time-to-answer table
# (build/bench/time_to_answer.md).
ANSWER_ROUNDS ?= 5
BENCH_PATH := '$(CURDIR)/build/octave', '$(CURDIR)/bench', '$(CURDIR)/tests/support', \
    '$(CURDIR)/toolbox/examples/private'
# BENCH_BEFORE: the folder of another build's Octave toolbox and modules
# (build/native/octave of an older commit, say): its lbfgs_minimize is timed
# beside this one's, as "before", in the own-time and time-to-answer tables.
BENCH_BEFORE ?=
BENCH_BEFORE_PATH := '$(BENCH_BEFORE)', '$(CURDIR)/bench', '$(CURDIR)/tests/support', \
    '$(CURDIR)/toolbox/examples/private'
ifeq ($(BENCH_BEFORE),)
OWN_TIME_LABELS := {'this build'}
OWN_TIME_DIRS := {'$(CURDIR)/build/octave'}
else
OWN_TIME_LABELS := {'before', 'after'}
OWN_TIME_DIRS := {'$(BENCH_BEFORE)', '$(CURDIR)/build/octave'}
endif
bench: default
	scripts/install-deps bench
	rm -f build/bench/*.md build/bench/*.txt
	uptime > build/bench/load.start
	build/bench/quasidir_bench --benchmark_enable_random_interleaving=true | tee build/bench/cxx_sweep.txt
	build/bench/quasidir_minimize_bench build/bench/minimize_core.md
	if [ -x build/bench/quasidir_peers_bench ]; then \
	    build/bench/quasidir_peers_bench build/bench/peers.md; \
	else echo "bench: no libLBFGS, NLopt or Ceres found; the peers' benchmark is skipped"; fi
	build/bench/quasidir_endings_bench build/bench/endings.md build/bench/endings_runs.log
	build/bench/quasidir_endings_stress_bench build/bench/endings_stress.md build/bench/endings_stress_runs.log
	build/bench/bench_placement build/bench/placement.md
	$(OCTAVE_RUN) "addpath('$(CURDIR)/build/octave', '$(CURDIR)/build/bench-octave', '$(CURDIR)/bench', '$(CURDIR)/tests/support'); \
	    octave_bench('build/bench')"
	$(OCTAVE_RUN) "addpath($(BENCH_PATH)); export_problems('$(BENCH_PROBLEMS)')"
	$(BENCH_PYTHON) bench/compare_lbfgsb.py $(BENCH_PROBLEMS) > $(BENCH_PROBLEMS)/lbfgsb.jsonl
	$(OCTAVE_RUN) "addpath($(BENCH_PATH)); compare_fminunc('$(BENCH_PROBLEMS)')" \
	    | tee build/bench/minimisers.txt
	$(OCTAVE_RUN) "addpath($(BENCH_PATH)); export_problems('$(BENCH_CLAIMS)', false_claim_problems())"
	cd bench && $(BENCH_PYTHON) false_claims_lbfgsb.py $(BENCH_CLAIMS) > $(BENCH_CLAIMS)/false_claims_lbfgsb.jsonl
	$(OCTAVE_RUN) "addpath($(BENCH_PATH)); false_claims('$(BENCH_CLAIMS)')" \
	    | tee build/bench/false_claims.txt
	env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
	    $(BENCH_PYTHON) bench/time_to_answer.py $(CURDIR)/$(OCTAVE_RUN) "$(BENCH_PATH)" \
	    $(CURDIR)/build/bench/answer $(ANSWER_ROUNDS) build/bench/time_to_answer.md
	if [ -n "$(BENCH_BEFORE)" ]; then \
	    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
	    $(BENCH_PYTHON) bench/time_to_answer.py $(CURDIR)/$(OCTAVE_RUN) "$(BENCH_BEFORE_PATH)" \
	    $(CURDIR)/build/bench/answer_before $(ANSWER_ROUNDS) build/bench/time_to_answer_before.md; fi
	cd bench && env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
	    $(BENCH_PYTHON) fixed_cost_lbfgsb.py > $(CURDIR)/build/bench/fixed_cost_lbfgsb.jsonl
	env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
	    $(OCTAVE_RUN) "addpath('$(CURDIR)/build/octave', '$(CURDIR)/bench', '$(CURDIR)/tests/support'); \
	    fixed_cost('build/bench/fixed_cost.md', 'build/bench/fixed_cost_lbfgsb.jsonl')"
	cd bench && env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
	    $(BENCH_PYTHON) own_time_lbfgsb.py 2 10 100 1000 10000 > $(CURDIR)/build/bench/own_time_lbfgsb.jsonl
	env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
	    $(OCTAVE_RUN) "addpath('$(CURDIR)/bench', '$(CURDIR)/tests/support'); \
	    own_time('build/bench/own_time.md', 'build/bench/own_time_lbfgsb.jsonl', \
	    $(OWN_TIME_LABELS), $(OWN_TIME_DIRS), '$(CURDIR)/build/bench-octave')"
	cd bench && env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
	    $(BENCH_PYTHON) peak_memory.py "$(CURDIR)/$(OCTAVE_RUN)" \
	    "'$(CURDIR)/build/octave', '$(CURDIR)/bench', '$(CURDIR)/tests/support'" \
	    "$(CURDIR)/build/bench/peak_memory.md"
	scripts/bench-report build/bench docs/benchmark-results.md

# L-BFGS in Octave on extended Rosenbrock and a logistic regression; plots
# go to build/demo.
demo: deps-demo
	$(MAKE) native
	$(OCTAVE_RUN) "addpath('$(CURDIR)/build/native/octave', '$(CURDIR)/build/native/octave/examples'); quasidir_demo('build/demo')"

# toolbox/quasidir_golden.txt from its generators: the product cases from
# the C++ core, the whole runs from lbfgs_minimize with the Octave module.
# A test fails while the committed file differs from what they write.
golden: default
	$(OCTAVE_RUN) "addpath('$(CURDIR)/tests/vectors'); \
	    make_golden_runs('$(CURDIR)/build/octave', '$(CURDIR)/build/golden_runs.txt')"
	build/tests/make_golden_vectors toolbox/quasidir_golden.txt build/golden_runs.txt
	cmake --build --preset default

# build/quasidir-<version>.tar.gz, for Octave's pkg install: the native
# build writes it, on Octave and a compiler alone.
octave-package: native

# build/quasidir-<version>-win64.zip, for MATLAB on Windows
windows-package: windows

# build/quasidir-<version>-glnxa64.zip, for MATLAB on Linux
linux-package: default

# build/release/: the three packages, SHA256SUMS, and each package's
# self-test run once from the unpacked package.
VERSION := $(shell sed -n 's/^project.quasidir VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
release: default windows
	scripts/release build $(VERSION)

# Longer fuzzing runs than the ones in the test suite: the gateway on the
# stand-in host, then the Octave adapter with its pool, then the self-test
# on mutated golden files sealed with a valid header (FUZZ_SEED picks the
# mutations; a file that breaks it is left in build/fuzz-selftest/).
FUZZ_SEED ?= 1
FUZZ_FLAGS = -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -print_final_stats=1
fuzz: native
	cmake --preset asan
	cmake --build --preset asan --target quasidir_fuzz quasidir_fuzz_adapter
	mkdir -p build/fuzz-corpus build/fuzz-adapter-corpus
	python3 tests/fuzz_seeds.py build/fuzz-seeds
	python3 tests/fuzz_seeds.py --adapter build/fuzz-adapter-seeds
	build/variants/asan/tests/quasidir_fuzz $(FUZZ_FLAGS) -artifact_prefix=build/fuzz- \
	    build/fuzz-corpus build/fuzz-seeds
	build/variants/asan/tests/quasidir_fuzz_adapter $(FUZZ_FLAGS) \
	    -artifact_prefix=build/fuzz-adapter- build/fuzz-adapter-corpus build/fuzz-adapter-seeds
	mkdir -p build/fuzz-selftest
	cd build/fuzz-selftest && $(CURDIR)/tests/octave/fuzz_selftest.sh $(CURDIR)/$(OCTAVE_RUN) \
	    $(CURDIR)/build/native/octave $(FUZZ_SEED) Inf $(FUZZ_SECONDS)

clean:
	rm -rf build
