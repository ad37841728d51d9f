# The three commands of the README. Each runs the set-up first (it installs nothing when
# everything is already there).
#   make                      build the bundle in build/bundle/
#   make test                 build, then run the whole suite with ctest
#   make run                  build, then run the bundle
#   SANITIZE=address|thread   the same in build-asan/ or build-tsan/
#   make fuzz                 build the fuzz targets with clang in build-fuzz/ and run each
#                             for FUZZ_SECONDS (default 60), or FUZZ_RUNS executions if sooner

SANITIZE ?=
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),address)
BUILD_DIR := build-asan
else ifeq ($(SANITIZE),thread)
BUILD_DIR := build-tsan
else ifeq ($(SANITIZE),)
BUILD_DIR := build
else
$(error SANITIZE must be address, thread or empty)
endif

CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?=
FUZZ_DIR := build-fuzz

.PHONY: all build setup test run bench fuzz clean

all: build

setup:
	@scripts/setup

$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD_DIR) -DFERROWIND_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS)

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	scripts/run-tests $(BUILD_DIR)

run: build
	scripts/run-bundle $(BUILD_DIR)

bench: build
	scripts/run-benchmarks $(BUILD_DIR)
	scripts/bench-host $(BUILD_DIR)
	bench/frame_jitter/frame-jitter $(BUILD_DIR)

# The fuzzing build uses its own compiler (clang, for libFuzzer), which the set-up installs
# only for this target.
fuzz:
	@scripts/setup --fuzz
	@[ -f $(FUZZ_DIR)/CMakeCache.txt ] || cmake -S . -B $(FUZZ_DIR) -DFERROWIND_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) --target fuzz_targets -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_RUNS=$(FUZZ_RUNS) scripts/run-fuzzers $(FUZZ_DIR)

clean:
	rm -rf build build-asan build-tsan build-fuzz
