# Conventional entry points around the CMake presets.
#   make        build everything
#   make test   install what is missing, build, run every suite and variant
#   make bench  run the benchmark
#   make fuzz   fuzz the gateway for FUZZ_SECONDS (default 300)
#   make demo   run the L-BFGS example in Octave
JOBS ?= $(shell nproc)
VARIANTS := gcc-O0 gcc-O3-native clang-O0 clang-O3-native asan

FUZZ_SECONDS ?= 300

OCTAVE := octave-cli --no-gui --norc --no-history

.PHONY: all native windows deps test test-native test-windows test-variants bench fuzz demo \
        octave-package windows-package clean

all: native windows

deps:
	scripts/install-deps

native:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# build/windows/quasidir.mexw64, cross-built with MinGW-w64
windows:
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

test: deps
	$(MAKE) all
	$(MAKE) test-native
	$(MAKE) test-windows
	$(MAKE) test-variants

test-native:
	ctest --preset default -j $(JOBS)

# Under Wine, in a prefix inside build/windows.
test-windows:
	ctest --preset windows -j $(JOBS)

# The whole suite again under each compiler and optimisation level, and
# with the sanitizers.
test-variants:
	set -e; for v in $(VARIANTS); do \
	    cmake --preset $$v; \
	    cmake --build --preset $$v -j $(JOBS); \
	    ctest --preset $$v -j $(JOBS); \
	done

# The C++ benchmark, then the same product timed from Octave.
bench: native
	build/bench/quasidir_bench --benchmark_repetitions=10 --benchmark_min_time=0.05 \
	    --benchmark_enable_random_interleaving=true
	$(OCTAVE) --eval "addpath('build/octave', 'build/bench-octave', 'examples', 'bench'); \
	    octave_bench('build/bench')"

# L-BFGS in Octave on extended Rosenbrock and a logistic regression; plots
# go to build/demo.
demo: deps
	$(MAKE) native
	$(OCTAVE) --eval "addpath('build/octave', 'examples'); quasidir_demo('build/demo')"

# build/quasidir-<version>.tar.gz, for Octave's pkg install
octave-package: native

# build/quasidir-<version>-win64.zip, for MATLAB on Windows
windows-package: windows

# A longer fuzzing run of the gateway than the one in the test suite.
fuzz:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS) --target quasidir_fuzz
	mkdir -p build/fuzz-corpus
	build/variants/asan/tests/quasidir_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=build/fuzz- build/fuzz-corpus

clean:
	rm -rf build
